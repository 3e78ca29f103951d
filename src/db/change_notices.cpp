#include "db/change_notices.h"

#include "db/sql_statements.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

QStringList TouchedTables::allTables() {
    return {QStringLiteral("playlists"), QStringLiteral("relate_song_to_playlist"),
            QStringLiteral("songs")};
}

void TouchedTables::watch(QSqlDatabase& db, qint64 connectionsClosed) {
    if (connectionsClosed == m_connection && m_handle)
        return;
    m_connection = connectionsClosed;
    m_handle = nullptr;
    m_dataVersion = -1;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_handle)
        return;
    sqlite3_update_hook(m_handle, &TouchedTables::onUpdate, this);
    m_totalChanges = sqlite3_total_changes64(m_handle);
    // The version to compare with, so that the first outside commit is seen too.
    outsideCommitted(db);
}

void TouchedTables::onUpdate(void* self, int, const char*, const char* table, long long) {
    auto* touched = static_cast<TouchedTables*>(self);
    // Called for every row: a renumbering rewrites 100,000 rows of one table.
    if (qstrcmp(table, touched->m_lastTable.constData()) == 0 && !touched->m_lastTable.isNull())
        return;
    touched->m_lastTable = QByteArray(table);
    QString name = QString::fromUtf8(table);
    // SQLite's own bookkeeping (sqlite_sequence, sqlite_stat1) is nobody's data.
    if (name.startsWith(QLatin1String("sqlite_")))
        return;
    // A song is stored in two tables behind the view `songs`, which is what everyone reads.
    if (name == QLatin1String("song_names") || name == QLatin1String("song_sheets"))
        name = QStringLiteral("songs");
    touched->m_tables.insert(name);
}

QStringList TouchedTables::take() {
    QStringList tables(m_tables.cbegin(), m_tables.cend());
    m_tables.clear();
    m_lastTable.clear();
    if (m_handle) {
        const long long total = sqlite3_total_changes64(m_handle);
        const bool unseen = total != m_totalChanges && tables.isEmpty();
        m_totalChanges = total;
        if (unseen)
            return allTables();
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

bool TouchedTables::outsideCommitted(QSqlDatabase& db) {
    QSqlQuery& query = SqlStatements::exec(db, QStringLiteral("PRAGMA data_version"));
    const qint64 version = query.next() ? query.value(0).toLongLong() : -1;
    query.finish();
    const bool moved = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return moved;
}
