/*
 * Checks how the database provider and its DAOs open, upgrade, read and write a SQLite file, and
 * what they leave on disk. A typical test prepares a file with raw SQL, lets a provider work on it
 * in an inner scope, and looks at the file again through separate connections or as bytes once
 * that scope has closed the provider. DAO calls return futures, which await turns into a value or
 * a StorageError; failures also arrive as a signal. The program has a second role: started with
 * --open-in it serves as the child process of the permission test.
 */
#include "storage_fixture.h"

#include "db/localstrage_provider.h"
#include "db/schema.h"
#include "db/sql_statements.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cstdio>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The tables as version 1 of the program wrote them, without indexes.
const QStringList kVersionOneTables{
    "CREATE TABLE songs (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, artistName TEXT DEFAULT "
    "NULL, source TEXT DEFAULT NULL, itemSort INTEGER NOT NULL)",
    "CREATE TABLE playlists (playlistId TEXT PRIMARY KEY, name TEXT NOT NULL, itemSort INTEGER "
    "NOT NULL)",
    "CREATE TABLE relate_song_to_playlist (playlistId TEXT NOT NULL, songId TEXT NOT NULL, songKey "
    "INTEGER DEFAULT 0, itemSort INTEGER NOT NULL)",
};

// The tables as version 2 wrote them.
const QStringList kVersionTwoTables =
    kVersionOneTables + QStringList{"ALTER TABLE relate_song_to_playlist ADD COLUMN capo INTEGER "
                                    "DEFAULT NULL"};

// Tables and views: `songs` reads as the one table it was before version 3.
const QString kCurrentSchema =
    "playlists:playlistId TEXT 0 - 1|name TEXT 1 - 0|itemSort INTEGER 1 - 0;"
    "relate_song_to_playlist:playlistId TEXT 1 - 0|songId TEXT 1 - 0|"
    "songKey INTEGER 0 0 0|itemSort INTEGER 1 - 0|capo INTEGER 0 NULL 0;"
    "song_names:songId TEXT 0 - 1|songName TEXT 1 - 0|artistName TEXT 0 NULL 0|"
    "itemSort INTEGER 1 - 0;"
    "song_sheets:songId TEXT 0 - 1|source TEXT 0 NULL 0;"
    "songs:songId TEXT 0 - 0|songName TEXT 0 - 0|artistName TEXT 0 - 0|"
    "source TEXT 0 - 0|itemSort INTEGER 0 - 0;";

// The statements run in list order, each through its own rawQuery call, so a table has to come
// before its rows. The file needs no prior creation, as SQLite makes it on the first write.
void makeFile(const QString& path, const QStringList& statements) {
    for (const QString& statement : statements)
        rawQuery(path, statement);
}

} // namespace

// The database file, its schema and the storage queue.
class TestStorage : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves Qt's standard writable locations to separate test folders, so a default path
    // cannot reach the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Constructing the provider and its DAOs must not open the file; opening waits for the first
    // call.
    void nothingIsTouchedBeforeTheFirstCall() {
        StorageFixture f;
        QVERIFY(!QFile::exists(f.path()));
    }

    void firstCallCreatesTheSchema() {
        StorageFixture f;
        // A read is enough to create the file: the first call opens it and builds the schema
        // before it answers.
        QCOMPARE(await(f.songs.getSongs()).size(), 0);
        QVERIFY(f.path().endsWith("/VRLM.db"));
        QCOMPARE(rawQuery(f.path(), "PRAGMA user_version").toInt(), Schema::currentVersion());
        QCOMPARE(schemaOf(f.path()), kCurrentSchema);
    }

    // A file at each version before the current one, as that version left it (or as another
    // tool made it, for version 0), with a row in each of its tables.
    void anOlderFileIsBroughtUpToDateWithItsRows_data() {
        QTest::addColumn<QStringList>("file");
        const QStringList rows{"INSERT INTO songs VALUES ('kept', 'n', NULL, 's', 4)"};
        // The membership row names its columns because version 2 has a fifth one, capo; this way
        // the same statement fits both layouts and leaves capo at its default.
        const QStringList allRows =
            rows + QStringList{"INSERT INTO playlists VALUES ('p', 'list', 2)",
                               "INSERT INTO relate_song_to_playlist (playlistId, songId, songKey, "
                               "itemSort) VALUES ('p', 'kept', -1, 3)"};
        // Counts the files for each version, so that the loop at the end can tell when a version
        // has none.
        QMap<int, int> files;
        const auto add = [&files](int version, const char* name, const QStringList& file) {
            ++files[version];
            QTest::newRow(name) << file + QStringList{
                                              QString("PRAGMA user_version = %1").arg(version)};
        };
        add(0, "version 0, songs only", QStringList{kVersionOneTables.first()} + rows);
        add(0, "version 0, every table", kVersionOneTables + allRows);
        // Memberships of version 1 leave the capo to the song.
        add(1, "version 1, every table", kVersionOneTables + allRows);
        add(2, "version 2, every table", kVersionTwoTables + allRows);
        // Raising the current version without adding a file at the version before it fails here,
        // so a new upgrade step cannot go in without a test row.
        for (int version = 0; version < Schema::currentVersion(); ++version)
            QVERIFY2(files.value(version) > 0,
                     qPrintable(QString("no file at version %1 to upgrade").arg(version)));
    }
    void anOlderFileIsBroughtUpToDateWithItsRows() {
        QFETCH(QStringList, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        makeFile(path, file);
        // One row has a songs table and nothing else. The upgrade has to create the other tables
        // for it, and its playlists must then read as an empty list.
        const bool hadPlaylists = file.join(' ').contains("INSERT INTO playlists");
        {
            // The inner scope closes the provider before the checks below open the file through
            // connections of their own.
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            PlaylistDao playlists(db);
            RelateSongToPlaylistDao relations(db);
            // The NULL artist reads back as an empty string.
            QCOMPARE(await(songs.getSongs()), (SongList{Song{"kept", "n", "", "s", 4}}));
            QCOMPARE(await(playlists.getPlaylists()),
                     (hadPlaylists ? PlaylistList{Playlist{"p", "list", 2}} : PlaylistList{}));
            // The expected membership sets no capo, so the row's missing value has to read as the
            // type's default and not as a number.
            if (hadPlaylists)
                QCOMPARE(await(relations.getRelation("p", "kept")),
                         (RelateSongToPlaylist{"kept", "p", -1, 3}));
        }
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), Schema::currentVersion());
        QCOMPARE(schemaOf(path), kCurrentSchema);
        QCOMPARE(indexesOf(path), expectedIndexes());
    }

    // The step that stores a song's names apart from its markup keeps every song, its order
    // and its keys; `songs` still reads, and takes writes, as the one table older versions and
    // other tools know; a deletion renumbers the rest as before.
    void aVersionTwoFileKeepsItsSongsAndTheirOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        // Insertion order, id order and sort order all differ: by falling sort key the songs are
        // b, d, a, c. An upgrade that copied rows but lost their keys would show.
        makeFile(path, kVersionTwoTables +
                           QStringList{"INSERT INTO songs VALUES ('a', 'A', NULL, '[C]', 7)",
                                       "INSERT INTO songs VALUES ('b', 'B', 'x', NULL, 30)",
                                       "INSERT INTO songs VALUES ('c', 'C', '', '[G]', 2)",
                                       "INSERT INTO songs VALUES ('d', 'D', 'y', 's', 11)",
                                       "PRAGMA user_version = 2"});
        // The same query runs on the old table and on the later view. Without ifnull, song b would
        // vanish from the result: joining text to a NULL source gives NULL, and group_concat
        // leaves NULLs out.
        const QString olderRead = "SELECT group_concat(songId || ':' || itemSort || ':' || "
                                  "ifnull(source, '-'), ' ') FROM (SELECT * FROM songs ORDER BY "
                                  "itemSort DESC)";
        const QString before = rawQuery(path, olderRead).toString();
        QCOMPARE(before, QString("b:30:- d:11:s a:7:[C] c:2:[G]"));
        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            QCOMPARE(ids(await(songs.getSongs())), (QStringList{"b", "d", "a", "c"}));
            // The gaps between the keys survive as well: the upgrade copies 30, 11, 7 and 2 and
            // does not renumber them.
            QCOMPARE(sorts(await(songs.getSongTitles())), (QList<qint64>{30, 11, 7, 2}));
        }
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), Schema::currentVersion());
        QCOMPARE(rawQuery(path, olderRead).toString(), before);

        // Another tool writes the view; the program sees it and renumbers with it.
        rawQuery(path, "INSERT INTO songs VALUES ('e', 'E', NULL, '[D]', 1)");
        // SQLite takes writes to a view only through INSTEAD OF triggers, so this update and the
        // insert before it depend on the upgrade having made such triggers.
        rawQuery(path, "UPDATE songs SET source = '[Am]' WHERE songId = 'c'");
        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            QCOMPARE(await(songs.getSongById("c")), (Song{"c", "C", "", "[Am]", 2}));
            // The calls inside are not awaited one by one; the group's future stands for both. The
            // delete has to come first, or e would take a number and the rest would start at 2.
            await(db.grouped([&] {
                songs.deleteSong("e");
                songs.renumberSorts();
            }));
            QCOMPARE(sorts(await(songs.getSongs())), (QList<qint64>{4, 3, 2, 1}));
            QCOMPARE(ids(await(songs.getSongs())), (QStringList{"b", "d", "a", "c"}));
        }
        // A delete from outside does not renumber: b, d and c keep 4, 3 and 1, and the 2 that
        // belonged to a stays free.
        rawQuery(path, "DELETE FROM songs WHERE songId = 'a'");
        QCOMPARE(rawQuery(path, olderRead).toString(), QString("b:4:- d:3:s c:1:[Am]"));
        // The view's delete has to remove the markup row too. Song b keeps its row although its
        // source is NULL, which makes three.
        QCOMPARE(rawQuery(path, "SELECT count(*) FROM song_sheets").toInt(), 3);
    }

    // Columns another tool added to the songs table stay, and read through the view.
    void anUpgradeKeepsColumnsItDoesNotKnow() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        // No user_version is set, so the file counts as version 0 and goes through every step with
        // its extra column.
        makeFile(path, {"CREATE TABLE songs (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, "
                        "artistName TEXT, source TEXT, itemSort INTEGER NOT NULL, tempo INTEGER)",
                        "INSERT INTO songs VALUES ('s', 'S', NULL, '[C]', 1, 96)"});
        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            QCOMPARE(await(songs.getSongs()), (SongList{Song{"s", "S", "", "[C]", 1}}));
        }
        QCOMPARE(rawQuery(path, "SELECT tempo FROM songs WHERE songId = 's'").toInt(), 96);
    }

    // A step that fails is rolled back whole: the file keeps its version, its rows and its
    // tables, and is not opened.
    void aFailedStepLeavesTheFileAsItWas() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        // Another tool's playlists table without a sort key: the step's index on it fails after
        // the step has made the membership table.
        makeFile(path, {kVersionOneTables.first(),
                        "CREATE TABLE playlists (playlistId TEXT PRIMARY KEY, name TEXT)",
                        "INSERT INTO songs VALUES ('kept', 'n', 'a', 's', 1)",
                        "INSERT INTO playlists VALUES ('p', 'list')"});
        {
            DatabaseProvider db(dir.path());
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.getSongs()));
            // The signal may arrive after the future has failed, so the check keeps the event loop
            // running until the count is right or time runs out.
            QTRY_COMPARE(reported.count(), 1);
            QCOMPARE(reported.first().at(0).toString(),
                     QString("データベースを開けませんでした。ファイルはそのまま残しています。"));
            // The second argument carries the technical detail; it has to name the column that the
            // index could not find.
            QVERIFY(reported.first().at(1).toString().contains("itemSort"));
        }
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), 0);
        // AND binds tighter than OR, so this counts the membership table plus the indexes made by
        // a CREATE INDEX. The indexes SQLite makes itself for a primary key have no sql text and
        // are left out.
        QCOMPARE(rawQuery(path, "SELECT count(*) FROM sqlite_master WHERE name = "
                                "'relate_song_to_playlist' OR type = 'index' AND sql IS NOT NULL")
                     .toInt(),
                 0);
        // The four values join to n, a, s and 1. A NULL in any of them would turn the whole text
        // into NULL.
        QCOMPARE(rawQuery(path, "SELECT songName || artistName || source || itemSort FROM songs")
                     .toString(),
                 QString("nas1"));
        QCOMPARE(rawQuery(path, "SELECT name FROM playlists WHERE playlistId = 'p'").toString(),
                 QString("list"));
    }

    // Each step commits with its version; a failure keeps the steps before it, and the next
    // run starts from the stored version, never running a step twice.
    void stepsRunFromTheStoredVersionEachInItsOwnTransaction() {
        QTemporaryDir dir;
        const QString path = dir.filePath("steps.db");
        const auto run = [](QSqlDatabase& db, const QString& sql) { SqlStatements::exec(db, sql); };
        // The third step makes table c and then fails on a table that does not exist, so c has to
        // disappear with the rollback while a and b stay.
        const QList<Schema::Step> first{
            [&](QSqlDatabase& db) {
                run(db, "CREATE TABLE a (x)");
                run(db, "INSERT INTO a VALUES (1)");
            },
            [&](QSqlDatabase& db) { run(db, "CREATE TABLE b (x)"); },
            [&](QSqlDatabase& db) {
                run(db, "CREATE TABLE c (x)");
                run(db, "INSERT INTO missing VALUES (1)");
            },
        };
        // Replaces just the failing step. Its CREATE TABLE c would fail in turn if the first
        // attempt had left c behind.
        QList<Schema::Step> mended = first;
        mended[2] = [&](QSqlDatabase& db) { run(db, "CREATE TABLE c (x)"); };
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "steps");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY_THROWS_EXCEPTION(StorageError, Schema::upgrade(db, 0, first));
            // Two steps were committed before the third failed, and the stored version counts
            // those two.
            QCOMPARE(Schema::storedVersion(db), 2);
            Schema::upgrade(db, 2, mended);
            QCOMPARE(Schema::storedVersion(db), 3);
            // Told an older version than the file has (another program stepped meanwhile).
            Schema::upgrade(db, 0, mended);
            // Nothing ran a second time: repeating the first step would have thrown, because table
            // a exists.
            QCOMPARE(Schema::storedVersion(db), 3);
            // Qt wants no query left on a connection that is being removed, so the statements go
            // first, then the connection closes, and the scope drops the last handle before
            // removeDatabase.
            SqlStatements::forgetAll();
            db.close();
        }
        QSqlDatabase::removeDatabase("steps");
        // One row in a shows that the first step ran once over the three upgrade calls.
        QCOMPARE(rawQuery(path, "SELECT count(*) FROM a").toInt(), 1);
        QCOMPARE(rawQuery(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table'").toInt(),
                 3);
    }

    void statementsRunInIssueOrderOffTheUiThread() {
        StorageFixture f;
        QList<QFuture<int>> counts;
        // The futures are collected without waiting, so inserts and counts pile up in the queue.
        // The count issued after insert i has to see i + 1 songs: 1 for the first, 50 for the
        // last. Any reordering would give another number.
        for (int i = 0; i < 50; ++i) {
            f.songs.createSong(song(QString::number(i), i));
            counts.append(
                f.db->run<int>(DatabaseProvider::Access::Read, "count", [](QSqlDatabase& db) {
                    auto& q = DatabaseProvider::exec(db, "SELECT count(*) FROM songs");
                    q.next();
                    return q.value(0).toInt();
                }));
        }
        for (int i = 0; i < 50; ++i)
            QCOMPARE(await(counts[i]), i + 1);

        // The job returns the thread it runs on, which is compared with the thread of the test.
        QThread* jobThread =
            await(f.db->run<QThread*>(DatabaseProvider::Access::Read, "thread",
                                      [](QSqlDatabase&) { return QThread::currentThread(); }));
        QVERIFY(jobThread != QThread::currentThread());
    }

    void manyCallsAtOnceOnAFreshStartAllSucceed() {
        StorageFixture f;
        // Ten inserts are issued before anything has opened the file, so creating the schema and
        // queueing the first calls happen together; none may fail because the tables are not there
        // yet.
        QList<QFuture<qint64>> inserts;
        for (int i = 0; i < 10; ++i)
            inserts.append(f.songs.createSong(song(QString::number(i), i)));
        for (auto& insert : inserts)
            QVERIFY(await(insert) > 0);
        QCOMPARE(await(f.songs.getSongs()).size(), 10);
    }

    void aFailedJobFailsItsFutureAndIsReported() {
        StorageFixture f;
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("dup", 1)));
        // The second song has the same primary key. Its own future fails, and the first row keeps
        // its sort key of 1.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSong(song("dup", 2))));
        QTRY_COMPARE(reported.count(), 1);
        // SQLite's own message for the clash is passed on as the detail.
        QVERIFY(reported.first().at(1).toString().contains("UNIQUE"));
        QCOMPARE(await(f.songs.getSongById("dup")).itemSort, 1);
    }

    void aGroupCommitsAllOrNothing() {
        StorageFixture f;
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("existing", 1)));

        // The sort change and the new song come before the clash and succeed on their own, so they
        // show the rollback; the song after the clash shows that nothing later in the group gets
        // through.
        QFuture<void> failed = f.db->grouped([&] {
            f.songs.updateSorts({{"existing", 50}});
            f.songs.createSong(song("new", 2));
            f.songs.createSong(song("existing", 3)); // primary key clash
            f.songs.createSong(song("after", 4));
        });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(failed));
        const SongList afterFailure = await(f.songs.getSongs());
        QCOMPARE(afterFailure.size(), 1);
        QCOMPARE(afterFailure.first().itemSort, 1);
        // The group is reported once, as a whole, whatever the number of calls inside it.
        QTRY_COMPARE(reported.count(), 1);

        // Later calls in a group see what earlier ones wrote: a is created with key 5 and then
        // moved to 6 before anything is committed.
        await(f.db->grouped([&] {
            f.songs.createSong(song("a", 5));
            f.songs.updateSorts({{"a", 6}});
            f.songs.deleteSong("existing");
        }));
        const SongList afterSuccess = await(f.songs.getSongs());
        QCOMPARE(afterSuccess.size(), 1);
        QCOMPARE(afterSuccess.first().itemSort, 6);
    }

    void newerSchemaIsOpenedReadOnlyAndNeverChanged() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        rawQuery(path, "CREATE TABLE songs (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, "
                       "artistName TEXT, source TEXT, itemSort INTEGER NOT NULL, extra TEXT)");
        rawQuery(path, "INSERT INTO songs VALUES ('s1', 'Song', 'Artist', '[C]', 1, 'x')");
        // One above the current version, as if a later release had written the file. The extra
        // column stands for a layout this program does not know.
        rawQuery(path, QString("PRAGMA user_version = %1").arg(Schema::currentVersion() + 1));
        const QByteArray before = fileBytes(path);

        {
            DatabaseProvider db(dir.path());
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            // Reading still works, since the columns it asks for are there.
            QCOMPARE(await(songs.getSongById("s1")).songName, QString("Song"));
            QVERIFY(db.isReadOnly());
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.updateSorts({{"s1", 9}})));
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.createSong(song("s2", 2))));
            // A group is refused as a whole too, which makes three refused writes in all.
            QVERIFY_THROWS_EXCEPTION(StorageError,
                                     await(db.grouped([&] { songs.deleteSong("s1"); })));
            QTRY_COMPARE(reported.count(), 4); // the notice once, then each refused write
            QVERIFY(reported.at(0).at(0).toString().contains("読み取り専用"));
            QVERIFY(reported.at(1).at(0).toString().contains("読み取り専用"));
        }
        // Compared after the provider has closed, so a change made on closing would show as well.
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void aFileThatIsNotADatabaseIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        // The content has to be something that is not SQLite's header. An empty file would not do,
        // because SQLite takes that for a new database.
        QByteArray garbage(8192, 'x');
        garbage.prepend("this is not a database\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        {
            DatabaseProvider db(dir.path());
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.getSongs()));
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.createSong(song("s", 1))));
            // The read and the write each fail and each send a report; the failed opening is not
            // remembered silently.
            QTRY_COMPARE(reported.count(), 2);
            QVERIFY(reported.first().at(0).toString().contains("開けません"));
        }
        // No attempt to open the file may replace it with a fresh database.
        QCOMPARE(fileBytes(path), garbage);
    }

    void localStoreIsCreatedAndNeverOverwritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM");
        // The constructor starts the creation by itself; the file may appear a little later, which
        // is why its content is polled.
        LocalStrageProvider missing(dir.path());
        QCOMPARE(missing.filePath(), path);
        QTRY_COMPARE(fileBytes(path), QByteArray("{}"));

        QFile::remove(path);
        // The temporary QFile closes at the end of this statement and leaves a file of length
        // zero, which has to be treated like a missing one.
        QFile(path).open(QIODevice::WriteOnly); // empty
        LocalStrageProvider empty(dir.path());
        QTRY_COMPARE(fileBytes(path), QByteArray("{}"));

        const QByteArray kept = R"({"theme": "dark"})";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
        // Closed before the watch is set up; otherwise this close would itself count as an event
        // and spoil the check.
        file.close();
        // A store that holds something is not even opened for writing: the kernel tells of
        // every close of a file that was open for writing, changed or not.
        const int watch = inotify_init1(IN_NONBLOCK);
        // The descriptor is non-blocking, so reading it without a pending event returns an error
        // at once instead of waiting.
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_WRITE) >= 0);
        // Reading also takes the events out of the queue, so a later call tells of openings since
        // this one.
        const auto closedAfterWriting = [watch] {
            char events[4096];
            return read(watch, events, sizeof events) > 0;
        };
        { LocalStrageProvider existing(dir.path()); }
        // Waits for work in the global thread pool, so that a late write would have happened
        // before the file and the watch are examined.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(fileBytes(path), kept);
        QVERIFY(!closedAfterWriting());
        QVERIFY(QFile(path).open(QIODevice::Append)); // the watch sees such an opening
        // The counter-check: without it, a watch that never reports anything would let the check
        // above pass.
        QVERIFY(closedAfterWriting());
        close(watch);
    }

    void aCurrentFileIsNotChangedUntilTheFirstWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        // A current file as the program leaves it, in the rollback journal mode another tool
        // may leave it in.
        makeFile(path, kVersionTwoTables + QStringList{"PRAGMA user_version = 2"});
        {
            DatabaseProvider db(dir.path());
            await(SongDao(db).getSongs());
        }
        // Takes the file out of WAL mode again, so that the provider finds a current schema with
        // nothing to upgrade.
        rawQuery(path, "PRAGMA journal_mode = DELETE");
        rawQuery(path, "INSERT INTO songs VALUES ('s1', 'Song', 'Artist', '[C]', 1)");
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), Schema::currentVersion());
        const QByteArray before = fileBytes(path);
        // Byte 18 of a SQLite header holds the write version: 1 for a rollback journal, 2 for WAL.
        // Switching the mode therefore changes the file even when no row changes.
        QCOMPARE(before.at(18), char(1)); // rollback journal

        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            PlaylistDao playlists(db);
            QCOMPARE(await(songs.getSongs()).size(), 1);
            // The names apart from the markup: the page cache is left as it is.
            const auto cacheSize = [&db] {
                // The cache size belongs to a connection, not to the file, so the question has to
                // run as a job on the provider's own connection.
                return await(db.run<qint64>(
                    DatabaseProvider::Access::Read, "cache size", [](QSqlDatabase& connection) {
                        QSqlQuery query(connection);
                        query.exec("PRAGMA cache_size");
                        return query.next() ? query.value(0).toLongLong() : 0;
                    }));
            };
            const qint64 cacheBefore = cacheSize();
            // The markup is stored as [C] but comes back empty here, because this call reads names
            // and leaves the source out.
            QCOMPARE(await(songs.getSongTitles()), (SongList{Song{"s1", "Song", "Artist", "", 1}}));
            QCOMPARE(cacheSize(), cacheBefore);
            QCOMPARE(await(songs.getSongsByPlaylistId("p")).size(), 0);
            QCOMPARE(await(playlists.getPlaylists()).size(), 0);
            // Queued jobs are let finish first, so that none can touch the file after the
            // comparison.
            db.drain();
            QCOMPARE(fileBytes(path), before); // also while the connection is open
        }
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + "-wal"));
        // Neither kind of journal may be left beside the file: reading alone must not start a
        // transaction that writes.
        QVERIFY(!QFile::exists(path + "-journal"));

        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            // The first write is what switches the file to WAL, as the header byte below shows.
            await(songs.updateSorts({{"s1", 2}}));
        }
        QCOMPARE(fileBytes(path).at(18), char(2)); // WAL from the first write on
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), Schema::currentVersion());
        QCOMPARE(indexesOf(path), expectedIndexes());
    }

    void aNewFileGetsItsIndexesWithItsTables() {
        StorageFixture f;
        // Although this is a read, it makes the new file, and making the schema is a write. That
        // is why the header already says WAL, unlike for a current file that is merely read.
        await(f.songs.getSongs());
        QCOMPARE(indexesOf(f.path()), expectedIndexes());
        QCOMPARE(fileBytes(f.path()).at(18), char(2));
    }

    void aFileInAPlaceThatCannotBeWrittenIsOpenedReadOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        makeFile(path, kVersionOneTables);
        rawQuery(path, "INSERT INTO songs VALUES ('s1', 'Song', NULL, NULL, 1)");
        // Four values are enough without column names, since the version 1 table has no capo
        // column: key 2, sort key 1.
        rawQuery(path, "INSERT INTO relate_song_to_playlist VALUES ('p', 's1', 2, 1)");
        rawQuery(path, "PRAGMA user_version = 1");
        const QByteArray before = fileBytes(path);
        {
            DatabaseProvider db(dir.path());
            QStringList asked;
            // Replaces the real check by one that records the path and answers no. It has to be
            // set before the first DAO call, because that call opens the file.
            db.setWritableCheck([&asked](const QString& file) {
                asked << file;
                return false; // as on a read-only mount
            });
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            QCOMPARE(await(songs.getSongs()), (SongList{Song{"s1", "Song", "", "", 1}}));
            // The check was asked once, for the database file itself.
            QCOMPARE(asked, QStringList{path});
            QVERIFY(db.isReadOnly());
            // Read as a current file, though not upgraded: its memberships leave the capo to
            // the song.
            RelateSongToPlaylistDao relations(db);
            QCOMPARE(await(relations.getRelation("p", "s1")),
                     (RelateSongToPlaylist{"s1", "p", 2, 1}));
            QCOMPARE(await(songs.getSongsByPlaylistId("p")).size(), 1);
            // Turns the outcome into text: waitForFinished rethrows the job's exception, whose
            // message is returned, and a write that went through gives "written" and fails the
            // comparison.
            const auto refused = [](QFuture<qint64> write) {
                try {
                    write.waitForFinished();
                } catch (const StorageError& error) {
                    return error.userMessage();
                }
                return QString("written");
            };
            QCOMPARE(refused(songs.createSongOnTop(song("s2", 0))),
                     QString("データベースが読み取り専用のため、保存できませんでした。"));
            // Another read after the refused write: it still works and adds no report to the two
            // counted next.
            await(songs.getSongById("s1"));
            QTRY_COMPARE(reported.count(), 2); // the notice once, then the refused write
            QVERIFY(reported.at(0).at(0).toString().contains("書き込めない"));
        }
        QCOMPARE(fileBytes(path), before);
        // Opening a database in WAL or changing it would leave traces beside it; in a folder that
        // cannot be written those files could not be made.
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }

    // The check itself, on a real folder and file, by a user that permission bits bind (root
    // may write anywhere, so as root the check runs in a child process as nobody).
    void theWritableCheckAsksTheFileAndItsFolder_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable");
        // The folder counts as well as the file, because SQLite creates its journal files next to
        // the database.
        QTest::newRow("read-only folder") << false << true;
        QTest::newRow("read-only file") << true << false;
        QTest::newRow("both writable") << true << true;
    }
    void theWritableCheckAsksTheFileAndItsFolder() {
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QTemporaryDir dir;
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // QTemporaryDir gives access to its owner alone. Others need to read and enter it here, or
        // the child running as nobody could not reach the program or the database.
        QVERIFY(QFile::setPermissions(dir.path(), readable | enter | QFile::WriteOwner));
        // A copy of this program where the other user can run it, wherever the build is.
        const QString program = dir.filePath("child");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::setPermissions(program, readable | enter));
        QStringList command{program};
        // Permission bits do not stop root, so the child has to give up that identity. Without
        // root the program is started directly.
        if (::geteuid() == 0) {
            if (const QString setpriv = QStandardPaths::findExecutable("setpriv");
                !setpriv.isEmpty())
                command =
                    QStringList{setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"} +
                    command;
            else if (const QString runuser = QStandardPaths::findExecutable("runuser");
                     !runuser.isEmpty())
                command = QStringList{runuser, "-u", "nobody", "--"} + command;
            else
                QSKIP("running as root, and neither setpriv nor runuser is there to drop it");
        }

        const QString folder = dir.filePath("collection");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/VRLM.db";
        makeFile(path, kVersionOneTables + QStringList{"INSERT INTO songs VALUES ('s1', 'Song', "
                                                       "NULL, NULL, 1)",
                                                       "PRAGMA user_version = 1"});
        // In the read-only case readable is combined with itself and adds no write bit.
        QVERIFY(QFile::setPermissions(path, readable | (fileWritable ? writable : readable)));
        // The folder is restricted last, since making the database inside it needs the right to
        // create files there.
        QVERIFY(QFile::setPermissions(folder,
                                      readable | enter | (folderWritable ? writable : readable)));
        const QByteArray before = fileBytes(path);

        QProcess child;
        // The child starts in a folder its user may enter, which need not hold for the folder the
        // test was started from.
        child.setWorkingDirectory(dir.path());
        // This reaches openIn through main and not the tests, so the child runs one opening and
        // ends.
        child.start(command.first(), command.mid(1) + QStringList{"--open-in", folder});
        QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
        // Done before the answer is checked, because a failing check returns at once and the files
        // in a read-only folder could not then be removed.
        QVERIFY(QFile::setPermissions(folder, readable | writable | enter)); // for the clean-up
        const QString answer = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(child.exitCode() == 0, qPrintable(child.readAllStandardError()));

        // Either missing permission is enough to make the provider read-only.
        const bool readOnly = !folderWritable || !fileWritable;
        // The answer is the mode, the number of songs read and the outcome of the write. The 1
        // shows that the song can be read in both modes.
        QCOMPARE(answer, readOnly ? QString("read-only 1 データベースが読み取り専用のため、"
                                            "保存できませんでした。")
                                  : QString("read-write 1 saved"));
        // With both writable, the file holds the prepared song and the one the child added.
        if (readOnly)
            QCOMPARE(fileBytes(path), before);
        else
            QCOMPARE(rawQuery(path, "SELECT count(*) FROM songs").toInt(), 2);
    }

    void aWriteRefusedAsReadOnlySaysSo() {
        StorageFixture f;
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("s", 1)));
        // The connection itself refuses writes, as SQLite does for a file that became read-only.
        await(f.db->run<void>(DatabaseProvider::Access::Read, "query_only", [](QSqlDatabase& db) {
            DatabaseProvider::exec(db, "PRAGMA query_only = 1");
        }));
        // The provider does not know of the setting and opened the file for writing, so the
        // refusal comes from SQLite while the statement runs and still has to get the read-only
        // message.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.updateSorts({{"s", 5}})));
        f.db->grouped([&] { f.songs.deleteSong("s"); });
        // The group's future was not kept, so draining the queue is what makes sure it has run
        // before the reports are counted.
        f.db->drain();
        QTRY_COMPARE(reported.count(), 2);
        for (const auto& report : reported)
            QCOMPARE(report.at(0).toString(),
                     QString("データベースが読み取り専用のため、保存できませんでした。"));
        // Read through another connection: the song exists, so the delete did not happen, and its
        // key is still 1.
        QCOMPARE(rawQuery(f.path(), "SELECT itemSort FROM songs WHERE songId = 's'").toInt(), 1);
    }

    void aLockHeldTooLongFailsTheWriteAsBusy() {
        StorageFixture f;
        // A short wait, in milliseconds, keeps the test quick: each blocked write gives up after
        // it.
        f.db->setBusyTimeout(200);
        await(f.songs.createSong(song("s", 1)));
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);

        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
        other.setDatabaseName(f.path());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            // IMMEDIATE takes the write lock at the start of the transaction, so the provider's
            // writes have to wait for as long as this connection holds it.
            QVERIFY(lock.exec("BEGIN IMMEDIATE"));
            QVERIFY(lock.exec("UPDATE songs SET songName = 'held' WHERE songId = 's'"));
        }
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSongOnTop(song("new", 0))));
        // A group is tried too, since it has a transaction of its own to begin and must fail with
        // the same message.
        QFuture<void> group = f.db->grouped([&] {
            f.songs.updateSorts({{"s", 7}});
            f.songs.deleteSong("s");
        });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(group));
        QTRY_COMPARE(reported.count(), 2);
        for (const auto& report : reported)
            QCOMPARE(report.at(0).toString(),
                     QString("データベースが他のプログラムで使用中のため、保存できませんでした。"));
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
        // Assigning an empty handle drops the last reference to the connection, which Qt requires
        // before removeDatabase.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other-program");

        // Nothing of the failed writes was applied, and the next write goes through.
        QCOMPARE(await(f.songs.getSongs()), (SongList{song("s", 1)}));
        await(f.songs.createSongOnTop(song("new", 0)));
        // The 0 passed in is replaced by one more than the highest key: s has 1, so the new song
        // gets 2. The blocked attempt used up no number.
        QCOMPARE(await(f.songs.getSongById("new")).itemSort, 2);
    }

    void twoWritersNeverShareASortKey() {
        StorageFixture f;
        DatabaseProvider second(f.dir.path()); // another window, or an import from the shell
        SongDao otherSongs(second);
        PlaylistDao otherPlaylists(second);
        // Both providers open the file before the race starts, so that it is about the sort keys
        // and not about creating the schema.
        await(f.songs.getSongs());
        await(otherSongs.getSongs());

        constexpr int perWriter = 150;
        QList<QFuture<qint64>> inserts;
        // Songs and playlists of both writers are queued in turns without waiting, so the two
        // queues run against each other on one file.
        for (int i = 0; i < perWriter; ++i) {
            inserts << f.songs.createSongOnTop(song(QString("a%1").arg(i), 0))
                    << otherSongs.createSongOnTop(song(QString("b%1").arg(i), 0));
            inserts << f.playlists.createPlaylistOnTop({QString("pa%1").arg(i), "a", 0})
                    << otherPlaylists.createPlaylistOnTop({QString("pb%1").arg(i), "b", 0});
        }
        for (auto& insert : inserts)
            QVERIFY(await(insert) > 0);

        // If finding the highest key and inserting were not one locked step, both writers could
        // read the same highest key and store the same next one.
        QList<qint64> songKeys = sorts(await(f.songs.getSongs()));
        QList<qint64> playlistKeys;
        for (const Playlist& p : await(f.playlists.getPlaylists()))
            playlistKeys << p.itemSort;
        // Two writers with 150 inserts each give the keys 300 down to 1, in the falling order in
        // which both lists are read.
        QList<qint64> expected;
        for (qint64 key = 2 * perWriter; key >= 1; --key)
            expected << key;
        QCOMPARE(songKeys, expected); // distinct, and no key skipped
        QCOMPARE(playlistKeys, expected);
    }

    void theChangeStampMovesWithEveryWriteOnly() {
        StorageFixture f;
        f.songs.createSong(song("a", 1));
        // Calls run in the order they are issued, so this stamp already includes the insert above,
        // though that was not awaited.
        const ChangeStamp start = await(f.db->changeStamp());
        QCOMPARE(await(f.songs.getSongs()).size(), 1);
        // Reading the songs in between must leave the stamp equal, or a screen would reload for
        // nothing.
        QCOMPARE(await(f.db->changeStamp()), start);

        // Ours, even one that changes no row.
        f.songs.updateSorts({{"a", 5}});
        const ChangeStamp afterOurs = await(f.db->changeStamp());
        QVERIFY(afterOurs != start);
        f.songs.updateSorts({{"nobody", 1}});
        const ChangeStamp afterNoRow = await(f.db->changeStamp());
        // No song has this id, yet the stamp moves: it follows the write, not the number of rows
        // changed.
        QVERIFY(afterNoRow != afterOurs);

        // A write that failed: a screen that showed its change before it failed (a dragged row)
        // reads the stored rows again.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSong(song("a", 9))));
        const ChangeStamp afterFailure = await(f.db->changeStamp());
        QVERIFY(afterFailure != afterNoRow);

        // Another program's commit.
        rawQuery(f.path(), "INSERT INTO songs (songId, songName, artistName, source, itemSort) "
                           "VALUES ('b', 'B', '', '', 2)");
        // This commit came through a connection the provider knows nothing about, so its own count
        // of writes could not have shown it.
        QVERIFY(await(f.db->changeStamp()) != afterFailure);

        // Another program's commit while the connection was closed: the new connection's count
        // starts where the old one's did.
        f.db->close();
        // Asking for the stamp opens the file again; the value is taken from a new connection with
        // nothing written since.
        const ChangeStamp reopened = await(f.db->changeStamp());
        f.db->close();
        rawQuery(f.path(), "INSERT INTO songs (songId, songName, artistName, source, itemSort) "
                           "VALUES ('c', 'C', '', '', 3)");
        // The stamp has to include something that outlasts a connection, or this commit, made
        // between two openings, would go unnoticed.
        QVERIFY(await(f.db->changeStamp()) != reopened);
        QCOMPARE(await(f.songs.getSongs()).size(), 3);
    }

private:
    static QStringList ids(const SongList& songs) {
        QStringList out;
        for (const Song& s : songs)
            out << s.songId;
        return out;
    }

    static QList<qint64> sorts(const SongList& songs) {
        QList<qint64> out;
        for (const Song& s : songs)
            out << s.itemSort;
        return out;
    }

    // Listed in name order, because indexesOf sorts by name and the two lists are compared item by
    // item.
    static QStringList expectedIndexes() {
        return {"playlists_itemSort", "relate_song_to_playlist_playlist",
                "relate_song_to_playlist_song", "song_names_itemSort"};
    }

    // Lists the indexes that have a CREATE INDEX statement; those SQLite adds by itself for
    // primary keys have none and are skipped. The query and the handle live in the inner scope so
    // that they are gone before removeDatabase.
    static QStringList indexesOf(const QString& path) {
        const QString name = "indexes";
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                       "ORDER BY name");
            while (query.next())
                out << query.value(0).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    // Describes every table and view as text, for comparison with kCurrentSchema: tables in name
    // order, and for each column its name, type, not-null flag, default and place in the primary
    // key.
    static QString schemaOf(const QString& path) {
        const QString name = "schema";
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery tables(db);
            tables.exec("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY "
                        "name");
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                out += table + ":";
                QSqlQuery columns(db);
                columns.exec("PRAGMA table_info(" + table + ")");
                QStringList parts;
                while (columns.next()) {
                    // A column without a default gives a null value and is shown as a dash. One
                    // declared DEFAULT NULL gives the text NULL, so the two stay distinct:
                    // artistName shows NULL, songName a dash.
                    const QVariant dflt = columns.value(4);
                    parts << QString("%1 %2 %3 %4 %5")
                                 .arg(columns.value(1).toString(), columns.value(2).toString(),
                                      columns.value(3).toString(),
                                      dflt.isNull() ? "-" : dflt.toString(),
                                      columns.value(5).toString());
                }
                out += parts.join("|") + ";";
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }
};

// The child of theWritableCheckAsksTheFileAndItsFolder: opens the database in `folder` with the
// program's own writable check, reads, tries a write, and answers on one line.
int openIn(const QString& folder) {
    DatabaseProvider db(folder);
    SongDao songs(db);
    // The read comes first, so the count does not include the song written next: one prepared row
    // gives 1.
    const qsizetype read = await(songs.getSongs()).size();
    QString written = "saved";
    try {
        await(songs.createSongOnTop(song("s2", 0)));
    } catch (const StorageError& error) {
        // A refused write is a result, not a failure of the child; the message goes into the
        // answer, or the detail where there is no message.
        written = error.userMessage().isEmpty() ? error.detail() : error.userMessage();
    }
    // The message is filled in last, so a percent sign followed by a digit in it could not be
    // taken for a placeholder.
    const QString answer = QString("%1 %2 %3")
                               .arg(db.isReadOnly() ? "read-only" : "read-write")
                               .arg(read)
                               .arg(written);
    // Sent as UTF-8, because the parent decodes it that way and the message is Japanese.
    std::fputs((answer + '\n').toUtf8().constData(), stdout);
    return 0;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Tested before qExec, which would take --open-in for a test option it does not know. The
    // application object exists by then in both roles, as Qt needs it to load the SQLite driver.
    if (argc == 3 && qstrcmp(argv[1], "--open-in") == 0)
        return openIn(QString::fromLocal8Bit(argv[2]));
    TestStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage.moc"
