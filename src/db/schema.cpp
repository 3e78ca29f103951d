#include "db/schema.h"

#include "db/sql_statements.h"
#include "db/storage_error.h"
#include "db/storage_log.h"
#include "db/write_groups.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QStringList& indexStatements() {
    static const QStringList statements{
        // Holds all that the song list shows, so listing the names reads this small index, not
        // the table with every song's markup (which would also fill the page cache with it).
        QStringLiteral("CREATE INDEX IF NOT EXISTS songs_names ON songs (itemSort, songId, "
                       "songName, artistName)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS playlists_itemSort ON playlists (itemSort)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS relate_song_to_playlist_playlist ON "
                       "relate_song_to_playlist (playlistId, itemSort)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS relate_song_to_playlist_song ON "
                       "relate_song_to_playlist (songId)"),
    };
    return statements;
}

// Version 0 is a file without a version: new, or made by another tool, which may have made some
// of the tables already.
void createTables(QSqlDatabase& db) {
    SqlStatements::exec(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS songs (songId TEXT PRIMARY KEY, songName "
                           "TEXT NOT NULL, artistName TEXT DEFAULT NULL, source TEXT DEFAULT "
                           "NULL, itemSort INTEGER NOT NULL)"));
    SqlStatements::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS playlists (playlistId TEXT "
                                           "PRIMARY KEY, name TEXT NOT NULL, itemSort INTEGER NOT "
                                           "NULL)"));
    SqlStatements::exec(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS relate_song_to_playlist (playlistId TEXT "
                           "NOT NULL, songId TEXT NOT NULL, songKey INTEGER DEFAULT 0, itemSort "
                           "INTEGER NOT NULL)"));
    for (const QString& statement : indexStatements())
        SqlStatements::exec(db, statement);
}

// Version 2: the capo a set plays each song with, beside its key shift. NULL, as in every
// existing membership, leaves it to the song.
void addCapo(QSqlDatabase& db) {
    QSqlQuery& columns =
        SqlStatements::exec(db, QStringLiteral("PRAGMA table_info(relate_song_to_playlist)"));
    bool present = false;
    while (columns.next())
        present = present || columns.value(1).toString() == QLatin1String("capo");
    columns.finish();
    if (!present)
        SqlStatements::exec(db, QStringLiteral("ALTER TABLE relate_song_to_playlist ADD COLUMN "
                                               "capo INTEGER DEFAULT NULL"));
}

} // namespace

namespace Schema {

const QList<Step>& steps() {
    static const QList<Step> all{createTables, addCapo};
    return all;
}

int currentVersion() {
    return int(steps().size());
}

void upgrade(QSqlDatabase& db, qint64 from, const QList<Step>& steps) {
    qint64 version = from;
    while (version < steps.size()) {
        qint64 stored = version;
        try {
            // The version is read again under the write lock: a second program opening the same
            // older file waits for the first one's step, then finds it done.
            Transactions::runImmediate(db, [&] {
                stored = storedVersion(db);
                if (stored != version)
                    return;
                steps.at(version)(db);
                // Not a bound value: a PRAGMA takes none. The number is the program's own.
                SqlStatements::exec(db,
                                    QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
            });
        } catch (const StorageError& error) {
            throw StorageError(QStringLiteral("schema step %1 to %2 failed: %3")
                                   .arg(version)
                                   .arg(version + 1)
                                   .arg(error.detail()),
                               error.userMessage(), error.cause());
        }
        version = stored == version ? version + 1 : stored;
    }
}

void readAsCurrent(QSqlDatabase& db, qint64 version) {
    if (version < 1 || version >= 2 || !hasTables(db))
        return;
    SqlStatements::exec(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS relate_song_to_playlist "
                                           "AS SELECT playlistId, songId, songKey, itemSort, NULL "
                                           "AS capo FROM main.relate_song_to_playlist"));
}

qint64 storedVersion(QSqlDatabase& db) {
    QSqlQuery& query = SqlStatements::exec(db, QStringLiteral("PRAGMA user_version"));
    const qint64 version = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return version;
}

bool hasTables(QSqlDatabase& db) {
    QSqlQuery& tables = SqlStatements::exec(
        db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('songs', 'playlists', 'relate_song_to_playlist')"));
    const bool all = tables.next() && tables.value(0).toInt() == 3;
    tables.finish();
    return all;
}

void addMissingIndexes(QSqlDatabase& db) {
    for (const QString& statement : indexStatements()) {
        try {
            SqlStatements::exec(db, statement);
        } catch (const StorageError& error) {
            if (error.cause() != StorageError::Cause::Other)
                throw;
            qCWarning(lcStorage).noquote() << "no index:" << error.detail();
        }
    }
}

} // namespace Schema
