#pragma once

#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

// Which tables this program's statements have touched since the last take(), through SQLite's
// update hook on the one connection, and whether another connection has committed since the
// last look. Storage thread only.
class TouchedTables {
public:
    // Every table of the schema: what an outside commit may have touched.
    static QStringList allTables();

    // Hooks the connection when it is a new one (`connectionsClosed` moved since the last call).
    void watch(QSqlDatabase& db, qint64 connectionsClosed);
    // The tables touched since the last call, sorted. Rows changed that the hook does not see
    // (a DELETE without WHERE empties a table without visiting its rows) count as every table.
    QStringList take();
    // Whether another connection has committed since the last call (SQLite's data version
    // moved); the first call on a connection only takes the version to compare with.
    bool outsideCommitted(QSqlDatabase& db);

private:
    static void onUpdate(void* self, int operation, const char* database, const char* table,
                         long long rowId);

    sqlite3* m_handle = nullptr;
    qint64 m_connection = -1;
    QSet<QString> m_tables;
    QByteArray m_lastTable; // the table of the last row seen, already in m_tables
    long long m_totalChanges = 0;
    qint64 m_dataVersion = -1;
};
