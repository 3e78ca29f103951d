#pragma once

#include "db/database_provider.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

#include <utility>

// The statement shapes every table access uses: each issues exactly one statement with bound
// values on the storage thread and converts the rows there.
namespace DaoSupport {

// On the storage thread: the executed query's rows as maps keyed by column name.
QList<QVariantMap> rows(QSqlQuery& query);
// Hands the executed query's rows to `take` one at a time, as rows() would list them.
void forEachRow(QSqlQuery& query, const std::function<void(const QVariantMap&)>& take);
// Runs `sql` with `arguments` and returns its rows.
QList<QVariantMap> selectRows(QSqlDatabase& db, const QString& sql,
                              const QVariantList& arguments = {});
// The largest sort key of `table` ("songs" or "playlists"; any other name throws), 0 when empty.
qint64 maxSortOf(QSqlDatabase& db, const QString& table);

template <typename Record>
QFuture<QList<Record>> selectAll(DatabaseProvider& db, const QString& sql,
                                 const QVariantList& arguments = {}) {
    return db.run<QList<Record>>(DatabaseProvider::Access::Read, sql,
                                 [sql, arguments](QSqlDatabase& connection) {
                                     QList<Record> records;
                                     const auto rows = selectRows(connection, sql, arguments);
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
    return db.run<void>(
        DatabaseProvider::Access::Read, sql,
        [sql, arguments, take, done](QSqlDatabase& connection) {
            QSqlQuery& query = DatabaseProvider::exec(connection, sql, arguments);
            forEachRow(query, [&](const QVariantMap& row) { take(Record::fromDatabaseJson(row)); });
            if (done)
                done();
        });
}

// The first matching record, or the empty record when nothing matches.
template <typename Record>
QFuture<Record> selectFirstOrEmpty(DatabaseProvider& db, const QString& sql,
                                   const QVariantList& arguments) {
    return db.run<Record>(DatabaseProvider::Access::Read, sql,
                          [sql, arguments](QSqlDatabase& connection) {
                              const auto rows = selectRows(connection, sql, arguments);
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
                                         maxSortOf(connection, table) + 1);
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

// One statement is atomic by itself: a BEGIN and COMMIT of its own would only cost time (a burst
// of single moves). Several take a transaction, so that a reorder is stored whole or not at all.
inline DatabaseProvider::Access keysAccess(const QList<std::pair<QString, qint64>>& keys) {
    return keys.size() == 1 ? DatabaseProvider::Access::Write
                            : DatabaseProvider::Access::AtomicWrite;
}

// Sets the sort key of each (id, key) pair in one job, so that rewriting the keys of a whole list
// costs one trip to the storage thread; a row that already holds its key is not rewritten (most do
// not move, and each rewritten row costs a page write). Yields the number of rows rewritten.
inline QFuture<int> updateSorts(DatabaseProvider& db, const QString& table, const QString& idColumn,
                                const QList<std::pair<QString, qint64>>& keys) {
    const QString sql = QStringLiteral("UPDATE %1 SET itemSort = ? WHERE %2 = ? AND itemSort <> ?")
                            .arg(table, idColumn);
    return db.run<int>(keysAccess(keys), QStringLiteral("%1 (%2 rows)").arg(sql).arg(keys.size()),
                       [sql, keys](QSqlDatabase& connection) {
                           int rewritten = 0;
                           for (const auto& [id, itemSort] : keys)
                               rewritten +=
                                   DatabaseProvider::exec(connection, sql, {itemSort, id, itemSort})
                                       .numRowsAffected();
                           return rewritten;
                       });
}

// Gives the rows, taken in ascending key order, the keys 1, 2, ..., n: their order stays and the
// gaps close. Reads and rewrites in one job, so that inside a group it sees the group's own
// earlier writes (a deletion) and nothing else comes between. Yields the number of rows rewritten.
inline QFuture<int> renumberBottomUp(DatabaseProvider& db, const QString& table,
                                     const QString& idColumn) {
    const QString select =
        QStringLiteral("SELECT %2 FROM %1 ORDER BY itemSort ASC").arg(table, idColumn);
    const QString update =
        QStringLiteral("UPDATE %1 SET itemSort = ? WHERE %2 = ? AND itemSort <> ?")
            .arg(table, idColumn);
    return db.run<int>(
        DatabaseProvider::Access::AtomicWrite, QStringLiteral("renumber %1").arg(table),
        [select, update](QSqlDatabase& connection) {
            QStringList ids;
            QSqlQuery& rows = DatabaseProvider::exec(connection, select);
            while (rows.next())
                ids.append(rows.value(0).toString());
            rows.finish();
            int rewritten = 0;
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const qint64 key = qint64(i) + 1;
                rewritten += DatabaseProvider::exec(connection, update, {key, ids.at(i), key})
                                 .numRowsAffected();
            }
            return rewritten;
        });
}

inline QFuture<qint64> maxSort(DatabaseProvider& db, const QString& table) {
    return db.run<qint64>(
        DatabaseProvider::Access::Read, QStringLiteral("SELECT max (itemSort) from ") + table,
        [table](QSqlDatabase& connection) { return maxSortOf(connection, table); });
}

} // namespace DaoSupport
