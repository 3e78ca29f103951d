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
        // Holds all that the song list shows in its order, and the largest key on top.
        QStringLiteral("CREATE INDEX IF NOT EXISTS song_names_itemSort ON song_names (itemSort, "
                       "songId, songName, artistName)"),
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
    // The indexes of this version's songs table: later steps replace the table.
    SqlStatements::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS songs_names ON songs "
                                           "(itemSort, songId, songName, artistName)"));
    for (const QString& statement : indexStatements())
        if (!statement.contains(QLatin1String(" ON song_names ")))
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

struct Column {
    QString name;
    QString definition;   // as CREATE TABLE declares it, the name quoted
    QString defaultValue; // the DEFAULT expression; empty when there is none
};

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QList<Column> columnsOf(QSqlDatabase& db, const QString& table) {
    // Not a bound value: a PRAGMA takes none. The name is the program's own.
    QSqlQuery& info = SqlStatements::exec(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QList<Column> columns;
    while (info.next()) {
        const QString name = info.value(1).toString();
        QString definition = quoted(name);
        if (!info.value(2).toString().isEmpty())
            definition += QLatin1Char(' ') + info.value(2).toString();
        if (info.value(3).toInt() != 0)
            definition += QLatin1String(" NOT NULL");
        QString defaultValue;
        if (!info.value(4).isNull()) {
            defaultValue = info.value(4).toString();
            definition += QLatin1String(" DEFAULT ") + defaultValue;
        }
        columns.append({name, definition, defaultValue});
    }
    info.finish();
    return columns;
}

// "prefix.a, prefix.b, ...": a column list for a statement.
QString listed(const QStringList& columns, const QString& prefix) {
    QStringList out;
    for (const QString& column : columns)
        out.append(prefix + column);
    return out.join(QStringLiteral(", "));
}

// `NEW.column` in a trigger, or the column's default where NEW leaves it NULL.
QString inserted(const Column& column) {
    const QString value = QStringLiteral("NEW.") + quoted(column.name);
    return column.defaultValue.isEmpty()
               ? value
               : QStringLiteral("COALESCE(%1, %2)").arg(value, column.defaultValue);
}

// The view `songs` over `song_names` and `song_sheets`, with the triggers that write through
// it, made from the two tables' columns as they stand: a later step that adds a column to either
// table calls it again.
void createSongsView(QSqlDatabase& db) {
    const auto exec = [&db](const QString& sql) { SqlStatements::exec(db, sql); };
    // What an INSERT through the view stores for each column: the value given, else the
    // column's own default, as an INSERT into a table would.
    QStringList names;
    QStringList nameValues;
    for (const Column& column : columnsOf(db, QStringLiteral("song_names"))) {
        names.append(quoted(column.name));
        nameValues.append(inserted(column));
    }
    QStringList sheet;
    QStringList sheetValues;
    for (const Column& column : columnsOf(db, QStringLiteral("song_sheets"))) {
        if (column.name == QLatin1String("songId"))
            continue;
        sheet.append(quoted(column.name));
        sheetValues.append(inserted(column));
    }
    // The columns in the order version 2's table had them: the markup before the sort key.
    QStringList shown;
    for (const QString& column : names) {
        if (column == QLatin1String("\"itemSort\""))
            for (const QString& sheetColumn : sheet)
                if (sheetColumn == QLatin1String("\"source\""))
                    shown.append(QStringLiteral("t.%1 AS %1").arg(sheetColumn));
        shown.append(QStringLiteral("n.%1 AS %1").arg(column));
    }
    for (const QString& column : sheet)
        if (column != QLatin1String("\"source\""))
            shown.append(QStringLiteral("t.%1 AS %1").arg(column));
    for (const char* trigger : {"songs_insert", "songs_update", "songs_delete"})
        exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
    exec(QStringLiteral("DROP VIEW IF EXISTS songs"));
    exec(QStringLiteral("CREATE VIEW songs AS SELECT %1 FROM song_names n LEFT JOIN song_sheets t "
                        "ON t.songId = n.songId")
             .arg(shown.join(QStringLiteral(", "))));
    exec(QStringLiteral("CREATE TRIGGER songs_insert INSTEAD OF INSERT ON songs BEGIN "
                        "INSERT INTO song_names (%1) VALUES (%2); "
                        "INSERT INTO song_sheets (songId, %3) VALUES (NEW.songId, %4); END")
             .arg(listed(names, {}), nameValues.join(QStringLiteral(", ")), listed(sheet, {}),
                  sheetValues.join(QStringLiteral(", "))));
    // A sheet is rewritten only when it changes: an UPDATE of the keys alone stays cheap.
    QStringList nameAssignments;
    for (const QString& column : names)
        nameAssignments.append(column + QStringLiteral(" = NEW.") + column);
    QStringList assignments;
    QStringList changes{QStringLiteral("NEW.songId IS NOT OLD.songId")};
    for (const QString& column : sheet) {
        assignments.append(column + QStringLiteral(" = NEW.") + column);
        changes.append(QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(column));
    }
    exec(QStringLiteral("CREATE TRIGGER songs_update INSTEAD OF UPDATE ON songs BEGIN "
                        "UPDATE song_names SET %1 WHERE songId = OLD.songId; "
                        "UPDATE song_sheets SET songId = NEW.songId, %2 WHERE songId = OLD.songId "
                        "AND (%3); END")
             .arg(nameAssignments.join(QStringLiteral(", ")),
                  assignments.join(QStringLiteral(", ")), changes.join(QStringLiteral(" OR "))));
    exec(QStringLiteral("CREATE TRIGGER songs_delete INSTEAD OF DELETE ON songs BEGIN "
                        "DELETE FROM song_names WHERE songId = OLD.songId; "
                        "DELETE FROM song_sheets WHERE songId = OLD.songId; END"));
}

// Version 3: a song's names and sort key apart from its markup. Renumbering after a deletion
// rewrites every row above the deleted key; with the markup in the same rows that was the whole
// collection's markup written again (a second at 100,000 songs). `songs` stays, as a view with
// the same columns, so that older versions (which open this file read-only) and other tools read
// it as before, and write it through its triggers. Columns another tool added stay beside the
// markup, in the view too.
void splitSongs(QSqlDatabase& db) {
    const QStringList named{QStringLiteral("songId"), QStringLiteral("songName"),
                            QStringLiteral("artistName"), QStringLiteral("itemSort")};
    QStringList sheet{QStringLiteral("source")};
    QStringList sheetDefinitions{QStringLiteral("source TEXT DEFAULT NULL")};
    for (const Column& column : columnsOf(db, QStringLiteral("songs"))) {
        if (named.contains(column.name) || column.name == QLatin1String("source"))
            continue;
        sheet.append(quoted(column.name));
        sheetDefinitions.append(column.definition);
    }
    const auto exec = [&db](const QString& sql) { SqlStatements::exec(db, sql); };
    exec(QStringLiteral("CREATE TABLE song_names (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, "
                        "artistName TEXT DEFAULT NULL, itemSort INTEGER NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE song_sheets (songId TEXT PRIMARY KEY, %1)")
             .arg(sheetDefinitions.join(QStringLiteral(", "))));
    exec(QStringLiteral("INSERT INTO song_names (songId, songName, artistName, itemSort) SELECT "
                        "songId, songName, artistName, itemSort FROM songs"));
    exec(QStringLiteral("INSERT INTO song_sheets (songId, %1) SELECT songId, %1 FROM songs")
             .arg(listed(sheet, {})));
    exec(QStringLiteral("DROP TABLE songs"));
    createSongsView(db);
    for (const QString& statement : indexStatements())
        if (statement.contains(QLatin1String(" ON song_names ")))
            exec(statement);
}

} // namespace

namespace Schema {

const QList<Step>& steps() {
    static const QList<Step> all{createTables, addCapo, splitSongs};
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
    if (version >= currentVersion() || !hasTables(db))
        return;
    if (version == 1)
        SqlStatements::exec(db,
                            QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS relate_song_to_playlist "
                                           "AS SELECT playlistId, songId, songKey, itemSort, NULL "
                                           "AS capo FROM main.relate_song_to_playlist"));
    if (version < 3)
        SqlStatements::exec(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS song_names AS "
                                               "SELECT songId, songName, artistName, itemSort "
                                               "FROM main.songs"));
}

qint64 storedVersion(QSqlDatabase& db) {
    QSqlQuery& query = SqlStatements::exec(db, QStringLiteral("PRAGMA user_version"));
    const qint64 version = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return version;
}

bool hasTables(QSqlDatabase& db) {
    QSqlQuery& tables = SqlStatements::exec(
        db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                           "AND name IN ('songs', 'playlists', 'relate_song_to_playlist')"));
    const bool all = tables.next() && tables.value(0).toInt() == 3;
    tables.finish();
    return all;
}

void addMissingIndexes(QSqlDatabase& db) {
    // An older file's songs table has its names in it: the step that splits it adds their index.
    QSqlQuery& split = SqlStatements::exec(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                           "'song_names'"));
    const bool hasNames = split.next();
    split.finish();
    for (const QString& statement : indexStatements()) {
        if (!hasNames && statement.contains(QLatin1String(" ON song_names ")))
            continue;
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
