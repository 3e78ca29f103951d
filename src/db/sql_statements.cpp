#include "db/sql_statements.h"

#include <QSqlError>

#include <memory>
#include <unordered_map>

namespace {

// One connection per storage thread, so the cache is per thread. The table operations repeat a
// handful of statements thousands of times, and preparing dominates a single-row write.
thread_local std::unordered_map<QString, std::unique_ptr<QSqlQuery>> t_statements;

} // namespace

namespace SqlStatements {

QSqlQuery& exec(QSqlDatabase& db, const QString& sql, const QVariantList& arguments) {
    auto cached = t_statements.find(sql);
    if (cached == t_statements.end()) {
        auto prepared = std::make_unique<QSqlQuery>(db);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql))
            throw StorageError(sql + QStringLiteral(" -- ") + errorText(prepared->lastError()), {},
                               causeOf(prepared->lastError()));
        cached = t_statements.emplace(sql, std::move(prepared)).first;
    }
    QSqlQuery& query = *cached->second;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QVariant& argument = arguments.at(i);
        // Qt binds a null QString (a default-constructed one) as SQL NULL; a text the program
        // writes is a text even when empty, and a NULL would make the row unreadable.
        if (argument.typeId() == QMetaType::QString && argument.toString().isNull())
            query.bindValue(int(i), QStringLiteral(""));
        else
            query.bindValue(int(i), argument);
    }
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throw StorageError(sql + QStringLiteral(" -- ") + errorText(error), {}, causeOf(error));
    }
    return query;
}

void releaseAll() {
    for (auto& [sql, statement] : t_statements) {
        if (statement->isActive())
            statement->finish();
    }
}

void forgetAll() {
    t_statements.clear();
}

QString errorText(const QSqlError& error) {
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

StorageError::Cause causeOf(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return StorageError::Cause::Other;
    switch (code) {
    case 8: // SQLITE_READONLY
        return StorageError::Cause::ReadOnly;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return StorageError::Cause::Busy;
    default:
        return StorageError::Cause::Other;
    }
}

} // namespace SqlStatements
