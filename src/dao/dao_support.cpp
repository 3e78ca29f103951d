/*
 * Runs single SELECTs on the caller's connection and copies the results out, so callers get plain
 * values and no open query.
 */
#include "dao/dao_support.h"

#include <QSqlRecord>
#include <QStringList>

namespace DaoSupport {

QList<QVariantMap> selectRows(QSqlDatabase& db, const QString& sql, const QVariantList& arguments) {
    QSqlQuery& query = DatabaseProvider::exec(db, sql, arguments);
    const QSqlRecord columns = query.record();
    QList<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < columns.count(); ++i)
            row.insert(columns.fieldName(i), query.value(i));
        // Rows are keyed by column name, so of two columns with the same name only the later value
        // survives; a join needs aliases.
        result.append(row);
    }
    query.finish();
    return result;
}

qint64 maxSortOf(QSqlDatabase& db, const QString& table) {
    // The table name is spliced into the statement, so only the program's own tables pass.
    if (table != QLatin1String("song_names") && table != QLatin1String("playlists"))
        throw StorageError(QStringLiteral("maxSortOf: unknown table ") + table);
    QSqlQuery& query =
        DatabaseProvider::exec(db, QStringLiteral("SELECT max (itemSort) from ") + table);
    const qint64 max = query.next() ? query.value(0).toLongLong() : 0; // NULL reads as 0
    // The query is a reference to an object held elsewhere, so it is finished here to end the
    // read.
    query.finish();
    return max;
}

} // namespace DaoSupport
