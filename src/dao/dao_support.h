#pragma once

#include "db/database_provider.h"
#include "db/sql_statements.h"
#include "models/record_error.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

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

// Runs `sql` with `arguments` and returns its rows as maps keyed by column name: for rows that
// are no record.
QList<QVariantMap> selectRows(QSqlDatabase& db, const QString& sql,
                              const QVariantList& arguments = {});
// The largest sort key of `table` ("song_names" or "playlists"; any other name throws), 0 when
// empty.
qint64 maxSortOf(QSqlDatabase& db, const QString& table);

// "SELECT <the record's columns> FROM <its table> " followed by `rest` (WHERE, ORDER BY).
template <typename Record> QString selectFrom(const QString& rest) {
    const auto& table = Record::table();
    return QStringLiteral("SELECT %1 FROM %2 %3").arg(table.selectList(), table.name(), rest);
}

// On the storage thread: runs a statement that selects at least the record's declared columns
// and hands each row to `take` as a record, read straight from the query without a row map. The
// columns are found by name once per statement, so any order (a `SELECT *`) reads right.
template <typename Record, typename Take>
void forEachRecord(QSqlDatabase& connection, const QString& sql, const QVariantList& arguments,
                   Take&& take) {
    const auto& table = Record::table();
    SqlStatements::Cursor rows(connection, sql, arguments);
    QList<int> positions;
    positions.reserve(table.columnNames().size());
    for (const QString& column : table.columnNames()) {
        const int position = rows.columnOf(column);
        if (position < 0)
            throw RecordError(QStringLiteral("column \"%1\" is missing from the row").arg(column));
        positions.append(position);
    }
    while (rows.next())
        take(table.fromValues([&](int i) { return rows.value(positions.at(i)); }));
}

template <typename Record>
QList<Record> selectRecords(QSqlDatabase& connection, const QString& sql,
                            const QVariantList& arguments = {}) {
    QList<Record> records;
    forEachRecord<Record>(connection, sql, arguments,
                          [&records](Record&& record) { records.append(std::move(record)); });
    return records;
}

template <typename Record>
QFuture<QList<Record>> selectAll(DatabaseProvider& db, const QString& sql,
                                 const QVariantList& arguments = {}) {
    return db.run<QList<Record>>(DatabaseProvider::Access::Read, sql,
                                 [sql, arguments](QSqlDatabase& connection) {
                                     return selectRecords<Record>(connection, sql, arguments);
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
                            forEachRecord<Record>(connection, sql, arguments,
                                                  [&take](const Record& record) { take(record); });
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
            // Every row is still read, so a broken later row fails as before.
            const QList<Record> records = selectRecords<Record>(connection, sql, arguments);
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

// "INSERT INTO <table> (<every declared column>) VALUES (?, ...)", bound with Table::values.
template <typename Record> QString insertStatement() {
    const auto& table = Record::table();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), table.columnNames().size());
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table.name(), table.columnNames().join(QStringLiteral(", ")),
             placeholders.join(QStringLiteral(", ")));
}

// "UPDATE <table> SET c = ?, ... WHERE <condition>" over the declared columns except `kept`,
// bound with assignedValues and then the condition's values.
template <typename Record>
QString updateStatement(const QString& condition, const QStringList& kept = {}) {
    QStringList assignments;
    for (const QString& column : Record::table().columnNames())
        if (!kept.contains(column))
            assignments.append(column + QStringLiteral(" = ?"));
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(Record::table().name(), assignments.join(QStringLiteral(", ")), condition);
}

template <typename Record>
QVariantList assignedValues(const Record& record, const QStringList& kept = {}) {
    QVariantList values;
    const auto& table = Record::table();
    for (const auto& column : table.columns())
        if (!kept.contains(column.name()))
            values.append(column.value(record));
    return values;
}

// Inserts the record's row.
template <typename Record>
QFuture<qint64> insertRecord(DatabaseProvider& db, const Record& record) {
    return insert(db, insertStatement<Record>(), Record::table().values(record));
}

// Inserts the record with its table's largest sort key plus one (1 in an empty table), reading
// the maximum and inserting in one transaction that holds the write lock throughout, so that
// another program adding at the same time cannot take the same key. Yields the row id.
template <typename Record> QFuture<qint64> insertRecordOnTop(DatabaseProvider& db, Record record) {
    const QString sql = insertStatement<Record>();
    return db.run<qint64>(DatabaseProvider::Access::AtomicWrite, sql,
                          [sql, record](QSqlDatabase& connection) mutable {
                              record.itemSort = maxSortOf(connection, Record::table().name()) + 1;
                              return DatabaseProvider::exec(connection, sql,
                                                            Record::table().values(record))
                                  .lastInsertId()
                                  .toLongLong();
                          });
}

// Rewrites every declared column of the rows where `condition` (with `?` placeholders) holds.
template <typename Record>
QFuture<int> updateRecord(DatabaseProvider& db, const Record& record, const QString& condition,
                          const QVariantList& conditionArguments) {
    return change(db, updateStatement<Record>(condition),
                  Record::table().values(record) + conditionArguments);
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

// Gives the rows, taken in ascending key order (ties by id), the keys 1, 2, ..., n: their order
// stays and the gaps close. Only rows whose key changes are written: after one row of a tidy
// 1..n list was deleted (the usual case) that is one statement over the rows above the gap, and
// nothing at all when the top row went. Runs in one job, so that inside a group it sees the
// group's own earlier writes (a deletion) and nothing else comes between. Yields the number of
// rows rewritten.
inline QFuture<int> renumberBottomUp(DatabaseProvider& db, const QString& table,
                                     const QString& idColumn) {
    // Apart, each figure takes its cheapest path: the smallest index for the count, the ends of
    // the key index for the extremes, its order for the distinct keys (no table of its own).
    const QString shape =
        QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT count(*) FROM (SELECT DISTINCT "
                       "itemSort FROM %1 WHERE itemSort IS NOT NULL)), (SELECT min(itemSort) FROM "
                       "%1), (SELECT max(itemSort) FROM %1), (SELECT total(itemSort) FROM %1)")
            .arg(table);
    const QString closeGap =
        QStringLiteral("UPDATE %1 SET itemSort = itemSort - 1 WHERE itemSort > ?").arg(table);
    // When most rows move, walking the table beats walking the index that is being rewritten
    // (which SQLite does in two passes): half the time at 100,000 songs.
    const QString closeWideGap =
        QStringLiteral("UPDATE %1 NOT INDEXED SET itemSort = itemSort - 1 WHERE itemSort > ?")
            .arg(table);
    const QString renumber =
        QStringLiteral("UPDATE %1 SET itemSort = ranked.n FROM (SELECT id, n FROM (SELECT %2 AS "
                       "id, itemSort, row_number() OVER (ORDER BY itemSort, %2) AS n FROM %1) "
                       "WHERE itemSort <> n) AS ranked WHERE %1.%2 = ranked.id")
            .arg(table, idColumn);
    return db.run<int>(
        DatabaseProvider::Access::AtomicWrite, QStringLiteral("renumber %1").arg(table),
        [shape, closeGap, closeWideGap, renumber](QSqlDatabase& connection) {
            QSqlQuery& keys = DatabaseProvider::exec(connection, shape);
            keys.next();
            const qint64 count = keys.value(0).toLongLong();
            const qint64 distinct = keys.value(1).toLongLong();
            const qint64 min = keys.value(2).toLongLong();
            const qint64 max = keys.value(3).toLongLong();
            const double total = keys.value(4).toDouble();
            keys.finish();
            if (count == 0)
                return 0;
            // Distinct keys from 1 up: with max == count they are 1..n already, with one more
            // they are 1..n+1 less one key, whose value the sum gives.
            if (distinct == count && min >= 1) {
                if (max == count)
                    return 0;
                if (max == count + 1) {
                    const qint64 gap = qint64(double(max) * double(max + 1) / 2 - total);
                    const bool wide = (max - gap) * 4 > count;
                    return DatabaseProvider::exec(connection, wide ? closeWideGap : closeGap, {gap})
                        .numRowsAffected();
                }
            }
            return DatabaseProvider::exec(connection, renumber).numRowsAffected();
        });
}

inline QFuture<qint64> maxSort(DatabaseProvider& db, const QString& table) {
    return db.run<qint64>(
        DatabaseProvider::Access::Read, QStringLiteral("SELECT max (itemSort) from ") + table,
        [table](QSqlDatabase& connection) { return maxSortOf(connection, table); });
}

} // namespace DaoSupport
