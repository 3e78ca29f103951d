/*
 * Runs SQL for the storage thread through two per-thread caches keyed by statement text: Qt
 * queries for exec() and raw SQLite statements for Cursor. A text is prepared at its first use and
 * afterwards only bound and run again, so a result has to be read before the same text runs anew.
 * Failures on both paths become a StorageError with a cause and a primary result code, from which
 * the user's message can be chosen. releaseAll() ends open results but keeps the statements, while
 * forgetAll() destroys them and has to run before the connection closes.
 */
#include "db/sql_statements.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <memory>
#include <unordered_map>

namespace {

// One connection per storage thread, so the cache is per thread. The table operations repeat a
// handful of statements thousands of times, and preparing dominates a single-row write.
thread_local std::unordered_map<QString, std::unique_ptr<QSqlQuery>> t_statements;

// The connection is kept beside its statement so that Cursor notices a statement prepared on
// another handle and replaces it.
struct RawStatement {
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
};
// The cursors' statements, beside the driver's: prepared on the same connection.
thread_local std::unordered_map<QString, RawStatement> t_rawStatements;

sqlite3* handleOf(QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the sqlite3* itself, so its data is a pointer to that pointer.
    return *static_cast<sqlite3* const*>(handle.constData());
}

StorageError::Cause causeOfCode(int code) {
    // Extended codes carry the primary code in their low byte: 517, SQLITE_BUSY_SNAPSHOT, is 2 *
    // 256 + 5, so it masks to 5 and counts as Busy.
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return StorageError::Cause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StorageError::Cause::Busy;
    default:
        return StorageError::Cause::Other;
    }
}

[[noreturn]] void fail(sqlite3* connection, const QString& sql, int code) {
    // SQLite's message belongs to the latest call on the connection, so this has to run before
    // another call replaces it.
    const char* message = connection ? sqlite3_errmsg(connection) : nullptr;
    throw StorageError(sql + QStringLiteral(" -- ") +
                           (message ? QString::fromUtf8(message) : QStringLiteral("unknown error")),
                       {}, causeOfCode(code), code & 0xff);
}

void bind(sqlite3* connection, sqlite3_stmt* statement, const QString& sql, int position,
          const QVariant& argument) {
    int code = SQLITE_OK;
    // A null variant of string type does not become NULL here: it goes on to the default case and
    // is bound as text.
    if (argument.isNull() && argument.typeId() != QMetaType::QString) {
        code = sqlite3_bind_null(statement, position);
    } else {
        switch (argument.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            code = sqlite3_bind_int64(statement, position, argument.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            code = sqlite3_bind_double(statement, position, argument.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = argument.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; `bytes` is gone at the
            // end of this case, before the statement is stepped.
            code = sqlite3_bind_blob64(statement, position, bytes.constData(),
                                       sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // A null QString is the empty text, as exec() binds it.
            const QByteArray text = argument.toString().toUtf8();
            code = sqlite3_bind_text64(statement, position, text.constData(),
                                       sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (code != SQLITE_OK)
        fail(connection, sql, code);
}

} // namespace

namespace SqlStatements {

QSqlQuery& exec(QSqlDatabase& db, const QString& sql, const QVariantList& arguments) {
    auto cached = t_statements.find(sql);
    if (cached == t_statements.end()) {
        auto prepared = std::make_unique<QSqlQuery>(db);
        // Qt need not keep rows already read, and callers can only walk forward through the
        // result.
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql))
            throw StorageError(sql + QStringLiteral(" -- ") + errorText(prepared->lastError()), {},
                               causeOf(prepared->lastError()),
                               primaryCodeOf(prepared->lastError()));
        // Stored only after a successful prepare, so a text that failed is prepared again next
        // time. The key leaves out the connection: the query stays tied to the `db` of its first
        // use until forgetAll().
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
        // Copied first, since finish() can clear the query's error.
        const QSqlError error = query.lastError();
        query.finish();
        throw StorageError(sql + QStringLiteral(" -- ") + errorText(error), {}, causeOf(error),
                           primaryCodeOf(error));
    }
    return query;
}

Cursor::Cursor(QSqlDatabase& db, const QString& sql, const QVariantList& arguments)
    : m_sql(sql) {
    sqlite3* connection = handleOf(db);
    if (!connection)
        throw StorageError(sql + QStringLiteral(" -- the connection is not open"));
    // A new text gets an empty entry here. Its null connection differs from the open one, which
    // leads into the prepare below, and finalizing its null statement does nothing.
    RawStatement& cached = t_rawStatements[sql];
    if (cached.connection != connection) {
        sqlite3_finalize(cached.statement);
        cached = {};
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v3(connection, text.constData(), int(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK) {
            sqlite3_finalize(statement);
            // Takes out the entry again, so that no null statement stays in the cache for
            // releaseAll() or a later cursor.
            t_rawStatements.erase(sql);
            fail(connection, sql, code);
        }
        cached = {connection, statement};
    }
    m_statement = cached.statement;
    // Clears what the last run left: without this, a parameter that `arguments` does not reach
    // would keep its old value instead of being NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    try {
        // SQLite numbers parameters from 1, the list from 0, hence the shift by one.
        for (qsizetype i = 0; i < arguments.size(); ++i)
            bind(connection, m_statement, sql, int(i) + 1, arguments.at(i));
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the reset is done
        // here.
        sqlite3_reset(m_statement);
        throw;
    }
}

Cursor::~Cursor() {
    // A statement left stepping keeps its read snapshot open.
    sqlite3_reset(m_statement);
}

// Compares names exactly, case included, and returns the first match. It walks all columns, so
// look a position up once before the row loop.
int Cursor::columnOf(const QString& name) const {
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        if (name == QString::fromUtf8(sqlite3_column_name(m_statement, i)))
            return i;
    }
    return -1;
}

// Stop at the first false: stepping a finished statement again would restart the query from its
// first row.
bool Cursor::next() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    sqlite3* connection = sqlite3_db_handle(m_statement);
    // Copied before the reset, as SQLite may reuse the message's memory in a later call.
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    sqlite3_reset(m_statement);
    const int failure = sqlite3_extended_errcode(connection);
    throw StorageError(m_sql + QStringLiteral(" -- ") + message, {}, causeOfCode(failure),
                       failure & 0xff);
}

// Valid only after next() returned true. The type follows the value stored in this row, not the
// column's declaration, so it can differ between rows. Blobs and texts are copied and outlive the
// next step.
QVariant Cursor::value(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return QVariant(
            QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
    }
    }
}

// The statements stay prepared. A Cursor still being read would start over at its first row.
void releaseAll() {
    for (auto& [sql, statement] : t_statements) {
        if (statement->isActive())
            statement->finish();
    }
    for (auto& [sql, raw] : t_rawStatements)
        sqlite3_reset(raw.statement);
}

// References from exec() dangle after this, and a live Cursor would reset a finalized statement in
// its destructor, so both must be out of use first.
void forgetAll() {
    t_statements.clear();
    for (auto& [sql, raw] : t_rawStatements)
        sqlite3_finalize(raw.statement);
    t_rawStatements.clear();
}

QString errorText(const QSqlError& error) {
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

int primaryCodeOf(const QSqlError& error) {
    bool ok = false;
    // The driver gives the code as text: "517" becomes 5, while an empty text fails to convert and
    // gives 0.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok ? code : 0;
}

StorageError::Cause causeOf(const QSqlError& error) {
    // Has to agree with causeOfCode(), which does the same for cursors; a missing code, 0, ends as
    // Other.
    switch (primaryCodeOf(error)) {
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
