#pragma once

#include "db/database_provider.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariantList>

// The statement shapes every table access uses: each issues exactly one statement with bound
// values on the storage thread and converts the rows there.
namespace DaoSupport {

template <typename Record>
QFuture<QList<Record>> selectAll(DatabaseProvider& db, const QString& sql,
                                 const QVariantList& arguments = {}) {
    return db.run<QList<Record>>(
        DatabaseProvider::Access::Read, sql, [sql, arguments](QSqlDatabase& connection) {
            QList<Record> records;
            const auto rows = DatabaseProvider::insertSelectQuery(connection, sql, arguments);
            records.reserve(rows.size());
            for (const QVariantMap& row : rows)
                records.append(Record::fromDatabaseJson(row));
            return records;
        });
}

// Hands the matching records to `take` one at a time on the storage thread, then calls `done`
// in the same job (not when a row fails): for a result built from many records, a file's text,
// without holding them all.
template <typename Record>
QFuture<void> forEach(DatabaseProvider& db, const QString& sql,
                      std::function<void(const Record&)> take, std::function<void()> done,
                      const QVariantList& arguments = {}) {
    return db.run<void>(DatabaseProvider::Access::Read, sql,
                        [sql, arguments, take, done](QSqlDatabase& connection) {
                            QSqlQuery& query = DatabaseProvider::exec(connection, sql, arguments);
                            DatabaseProvider::forEachRow(query, [&](const QVariantMap& row) {
                                take(Record::fromDatabaseJson(row));
                            });
                            if (done)
                                done();
                        });
}

// The first matching record, or the empty record when nothing matches.
template <typename Record>
QFuture<Record> selectFirstOrEmpty(DatabaseProvider& db, const QString& sql,
                                   const QVariantList& arguments) {
    return db.run<Record>(
        DatabaseProvider::Access::Read, sql, [sql, arguments](QSqlDatabase& connection) {
            const auto rows = DatabaseProvider::insertSelectQuery(connection, sql, arguments);
            QList<Record> records;
            for (const QVariantMap& row : rows)
                records.append(Record::fromDatabaseJson(row));
            return records.isEmpty() ? Record{} : records.first();
        });
}

// INSERT: yields the new row's row id.
inline QFuture<qint64> insert(DatabaseProvider& db, const QString& sql,
                              const QVariantList& arguments) {
    return db.run<qint64>(
        DatabaseProvider::Access::Write, sql, [sql, arguments](QSqlDatabase& connection) {
            return DatabaseProvider::exec(connection, sql, arguments).lastInsertId().toLongLong();
        });
}

// UPDATE or DELETE: yields the number of rows changed.
inline QFuture<int> change(DatabaseProvider& db, const QString& sql,
                           const QVariantList& arguments) {
    return db.run<int>(
        DatabaseProvider::Access::Write, sql, [sql, arguments](QSqlDatabase& connection) {
            return DatabaseProvider::exec(connection, sql, arguments).numRowsAffected();
        });
}

// Inserts a record's row map; the keys are the program's own column names.
inline QFuture<qint64> insertRow(DatabaseProvider& db, const QString& table,
                                 const QVariantMap& row) {
    const QStringList columns = row.keys();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    return insert(db,
                  QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")),
                           placeholders.join(QStringLiteral(", "))),
                  row.values());
}

// Inserts a record's row map with the table's largest sort key plus one (1 in an empty table),
// reading the maximum and inserting in one transaction that holds the write lock throughout, so
// that another program adding at the same time cannot take the same key. Yields the row id.
inline QFuture<qint64> insertRowOnTop(DatabaseProvider& db, const QString& table, QVariantMap row) {
    const QStringList columns = row.keys();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")),
                                 placeholders.join(QStringLiteral(", ")));
    return db.run<qint64>(DatabaseProvider::Access::AtomicWrite, sql,
                          [sql, table, row](QSqlDatabase& connection) mutable {
                              row.insert(QStringLiteral("itemSort"),
                                         DatabaseProvider::getMaxSort(connection, table) + 1);
                              return DatabaseProvider::exec(connection, sql, row.values())
                                  .lastInsertId()
                                  .toLongLong();
                          });
}

// Rewrites every column of the rows where `condition` (with `?` placeholders) holds.
inline QFuture<int> updateRow(DatabaseProvider& db, const QString& table, const QVariantMap& row,
                              const QString& condition, const QVariantList& conditionArguments) {
    QStringList assignments;
    for (const QString& column : row.keys())
        assignments.append(column + QStringLiteral(" = ?"));
    return change(db,
                  QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(table, assignments.join(QStringLiteral(", ")), condition),
                  row.values() + conditionArguments);
}

inline QFuture<qint64> maxSort(DatabaseProvider& db, const QString& table) {
    return db.run<qint64>(DatabaseProvider::Access::Read,
                          QStringLiteral("SELECT max (itemSort) from ") + table,
                          [table](QSqlDatabase& connection) {
                              return DatabaseProvider::getMaxSort(connection, table);
                          });
}

} // namespace DaoSupport
