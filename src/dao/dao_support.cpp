#include "dao/dao_support.h"

#include <QSqlRecord>
#include <QStringList>

namespace DaoSupport {

QList<QVariantMap> rows(QSqlQuery& query) {
    QList<QVariantMap> result;
    forEachRow(query, [&result](const QVariantMap& row) { result.append(row); });
    return result;
}

void forEachRow(QSqlQuery& query, const std::function<void(const QVariantMap&)>& take) {
    const QSqlRecord columns = query.record();
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names.append(columns.fieldName(i));
    // The map is refilled in place: the same keys every row, so nothing is allocated for them.
    QVariantMap row;
    try {
        while (query.next()) {
            for (int i = 0; i < names.size(); ++i)
                row.insert(names.at(i), query.value(i));
            take(row);
        }
    } catch (...) {
        query.finish();
        throw;
    }
    query.finish();
}

QList<QVariantMap> selectRows(QSqlDatabase& db, const QString& sql, const QVariantList& arguments) {
    QSqlQuery& query = DatabaseProvider::exec(db, sql, arguments);
    return rows(query);
}

qint64 maxSortOf(QSqlDatabase& db, const QString& table) {
    // The table name is spliced into the statement, so only the program's own tables pass.
    if (table != QLatin1String("songs") && table != QLatin1String("playlists"))
        throw StorageError(QStringLiteral("maxSortOf: unknown table ") + table);
    QSqlQuery& query =
        DatabaseProvider::exec(db, QStringLiteral("SELECT max (itemSort) from ") + table);
    const qint64 max = query.next() ? query.value(0).toLongLong() : 0; // NULL reads as 0
    query.finish();
    return max;
}

} // namespace DaoSupport
