#include "storage_fixture.h"

#include "db/localstrage_provider.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

// The database file, its schema and the storage queue.
class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nothingIsTouchedBeforeTheFirstCall() {
        StorageFixture f;
        QVERIFY(!QFile::exists(f.path()));
    }

    void firstCallCreatesTheSchema() {
        StorageFixture f;
        QCOMPARE(await(f.songs.getSongs()).size(), 0);
        QVERIFY(f.path().endsWith("/VRLM.db"));
        QCOMPARE(rawQuery(f.path(), "PRAGMA user_version").toInt(), 1);
        const QString expected =
            "playlists:playlistId TEXT 0 - 1|name TEXT 1 - 0|itemSort INTEGER 1 - 0;"
            "relate_song_to_playlist:playlistId TEXT 1 - 0|songId TEXT 1 - 0|"
            "songKey INTEGER 0 0 0|itemSort INTEGER 1 - 0;"
            "songs:songId TEXT 0 - 1|songName TEXT 1 - 0|artistName TEXT 0 NULL 0|"
            "source TEXT 0 NULL 0|itemSort INTEGER 1 - 0;";
        QCOMPARE(schemaOf(f.path()), expected);
    }

    void versionZeroFileGetsTheMissingTables() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        rawQuery(path, "CREATE TABLE songs (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, "
                       "artistName TEXT DEFAULT NULL, source TEXT DEFAULT NULL, itemSort INTEGER "
                       "NOT NULL)");
        rawQuery(path, "INSERT INTO songs VALUES ('kept', 'n', 'a', 's', 1)");
        DatabaseProvider db(dir.path());
        SongDao songs(db);
        PlaylistDao playlists(db);
        QCOMPARE(await(songs.getSongs()).size(), 1);
        QCOMPARE(await(playlists.getPlaylists()).size(), 0);
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), 1);
    }

    void statementsRunInIssueOrderOffTheUiThread() {
        StorageFixture f;
        QList<QFuture<int>> counts;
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

        QThread* jobThread =
            await(f.db->run<QThread*>(DatabaseProvider::Access::Read, "thread",
                                      [](QSqlDatabase&) { return QThread::currentThread(); }));
        QVERIFY(jobThread != QThread::currentThread());
    }

    void manyCallsAtOnceOnAFreshStartAllSucceed() {
        StorageFixture f;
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
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSong(song("dup", 2))));
        QTRY_COMPARE(reported.count(), 1);
        QVERIFY(reported.first().at(1).toString().contains("UNIQUE"));
        QCOMPARE(await(f.songs.getSongById("dup")).itemSort, 1);
    }

    void aGroupCommitsAllOrNothing() {
        StorageFixture f;
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("existing", 1)));

        QFuture<void> failed = f.db->grouped([&] {
            f.songs.updateSort("existing", 50);
            f.songs.createSong(song("new", 2));
            f.songs.createSong(song("existing", 3)); // primary key clash
            f.songs.createSong(song("after", 4));
        });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(failed));
        const SongList afterFailure = await(f.songs.getSongs());
        QCOMPARE(afterFailure.size(), 1);
        QCOMPARE(afterFailure.first().itemSort, 1);
        QTRY_COMPARE(reported.count(), 1);

        await(f.db->grouped([&] {
            f.songs.createSong(song("a", 5));
            f.songs.updateSort("a", 6);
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
        rawQuery(path, "PRAGMA user_version = 2");
        const QByteArray before = fileBytes(path);

        {
            DatabaseProvider db(dir.path());
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            QCOMPARE(await(songs.getSongById("s1")).songName, QString("Song"));
            QVERIFY(db.isReadOnly());
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.updateSort("s1", 9)));
            QVERIFY_THROWS_EXCEPTION(StorageError, await(songs.createSong(song("s2", 2))));
            QVERIFY_THROWS_EXCEPTION(StorageError,
                                     await(db.grouped([&] { songs.deleteSong("s1"); })));
            QTRY_COMPARE(reported.count(), 4); // the notice once, then each refused write
            QVERIFY(reported.at(0).at(0).toString().contains("読み取り専用"));
            QVERIFY(reported.at(1).at(0).toString().contains("読み取り専用"));
        }
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void aFileThatIsNotADatabaseIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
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
            QTRY_COMPARE(reported.count(), 2);
            QVERIFY(reported.first().at(0).toString().contains("開けません"));
        }
        QCOMPARE(fileBytes(path), garbage);
    }

    void localStoreIsCreatedAndNeverOverwritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM");
        LocalStrageProvider missing(dir.path());
        QCOMPARE(missing.filePath(), path);
        QTRY_COMPARE(fileBytes(path), QByteArray("{}"));

        QFile::remove(path);
        QFile(path).open(QIODevice::WriteOnly); // empty
        LocalStrageProvider empty(dir.path());
        QTRY_COMPARE(fileBytes(path), QByteArray("{}"));

        const QByteArray kept = R"({"theme": "dark"})";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
        file.close();
        LocalStrageProvider existing(dir.path());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(fileBytes(path), kept);
    }

    void aVersionOneFileIsNotChangedUntilTheFirstWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        for (const QString& statement : DatabaseProvider::createTableStatements())
            rawQuery(path, statement);
        rawQuery(path, "INSERT INTO songs VALUES ('s1', 'Song', 'Artist', '[C]', 1)");
        rawQuery(path, "PRAGMA user_version = 1");
        const QByteArray before = fileBytes(path);
        QCOMPARE(before.at(18), char(1)); // rollback journal

        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            PlaylistDao playlists(db);
            QCOMPARE(await(songs.getSongs()).size(), 1);
            QCOMPARE(await(songs.getSongsByPlaylistId("p")).size(), 0);
            QCOMPARE(await(playlists.getPlaylists()).size(), 0);
            db.drain();
            QCOMPARE(fileBytes(path), before); // also while the connection is open
        }
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-journal"));

        {
            DatabaseProvider db(dir.path());
            SongDao songs(db);
            await(songs.updateSort("s1", 2));
        }
        QCOMPARE(fileBytes(path).at(18), char(2)); // WAL from the first write on
        QCOMPARE(rawQuery(path, "PRAGMA user_version").toInt(), 1);
        QCOMPARE(indexesOf(path), expectedIndexes());
    }

    void aNewFileGetsItsIndexesWithItsTables() {
        StorageFixture f;
        await(f.songs.getSongs());
        QCOMPARE(indexesOf(f.path()), expectedIndexes());
        QCOMPARE(fileBytes(f.path()).at(18), char(2));
    }

    void aFileInAPlaceThatCannotBeWrittenIsOpenedReadOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VRLM.db");
        for (const QString& statement : DatabaseProvider::createTableStatements())
            rawQuery(path, statement);
        rawQuery(path, "INSERT INTO songs VALUES ('s1', 'Song', NULL, NULL, 1)");
        rawQuery(path, "PRAGMA user_version = 1");
        const QByteArray before = fileBytes(path);
        {
            DatabaseProvider db(dir.path());
            QStringList asked;
            db.setWritableCheck([&asked](const QString& file) {
                asked << file;
                return false; // as on a read-only mount
            });
            QSignalSpy reported(&db, &DatabaseProvider::failureReported);
            SongDao songs(db);
            QCOMPARE(await(songs.getSongs()), (SongList{Song{"s1", "Song", "", "", 1}}));
            QCOMPARE(asked, QStringList{path});
            QVERIFY(db.isReadOnly());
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
            await(songs.getSongById("s1"));
            QTRY_COMPARE(reported.count(), 2); // the notice once, then the refused write
            QVERIFY(reported.at(0).at(0).toString().contains("書き込めない"));
        }
        QCOMPARE(fileBytes(path), before);
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }

    void aWriteRefusedAsReadOnlySaysSo() {
        StorageFixture f;
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("s", 1)));
        // The connection itself refuses writes, as SQLite does for a file that became read-only.
        await(f.db->run<void>(DatabaseProvider::Access::Read, "query_only", [](QSqlDatabase& db) {
            DatabaseProvider::exec(db, "PRAGMA query_only = 1");
        }));
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.updateSort("s", 5)));
        f.db->grouped([&] { f.songs.deleteSong("s"); });
        f.db->drain();
        QTRY_COMPARE(reported.count(), 2);
        for (const auto& report : reported)
            QCOMPARE(report.at(0).toString(),
                     QString("データベースが読み取り専用のため、保存できませんでした。"));
        QCOMPARE(rawQuery(f.path(), "SELECT itemSort FROM songs WHERE songId = 's'").toInt(), 1);
    }

    void aLockHeldTooLongFailsTheWriteAsBusy() {
        StorageFixture f;
        f.db->setBusyTimeout(200);
        await(f.songs.createSong(song("s", 1)));
        QSignalSpy reported(f.db, &DatabaseProvider::failureReported);

        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
        other.setDatabaseName(f.path());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            QVERIFY(lock.exec("BEGIN IMMEDIATE"));
            QVERIFY(lock.exec("UPDATE songs SET songName = 'held' WHERE songId = 's'"));
        }
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSongOnTop(song("new", 0))));
        QFuture<void> group = f.db->grouped([&] {
            f.songs.updateSort("s", 7);
            f.songs.deleteSong("s");
        });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(group));
        QTRY_COMPARE(reported.count(), 2);
        for (const auto& report : reported)
            QCOMPARE(report.at(0).toString(),
                     QString("データベースが他のプログラムで使用中のため、保存できませんでした。"));
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other-program");

        // Nothing of the failed writes was applied, and the next write goes through.
        QCOMPARE(await(f.songs.getSongs()), (SongList{song("s", 1)}));
        await(f.songs.createSongOnTop(song("new", 0)));
        QCOMPARE(await(f.songs.getSongById("new")).itemSort, 2);
    }

    void twoWritersNeverShareASortKey() {
        StorageFixture f;
        DatabaseProvider second(f.dir.path()); // another window, or an import from the shell
        SongDao otherSongs(second);
        PlaylistDao otherPlaylists(second);
        await(f.songs.getSongs());
        await(otherSongs.getSongs());

        constexpr int perWriter = 150;
        QList<QFuture<qint64>> inserts;
        for (int i = 0; i < perWriter; ++i) {
            inserts << f.songs.createSongOnTop(song(QString("a%1").arg(i), 0))
                    << otherSongs.createSongOnTop(song(QString("b%1").arg(i), 0));
            inserts << f.playlists.createPlaylistOnTop({QString("pa%1").arg(i), "a", 0})
                    << otherPlaylists.createPlaylistOnTop({QString("pb%1").arg(i), "b", 0});
        }
        for (auto& insert : inserts)
            QVERIFY(await(insert) > 0);

        QList<qint64> songKeys = sorts(await(f.songs.getSongs()));
        QList<qint64> playlistKeys;
        for (const Playlist& p : await(f.playlists.getPlaylists()))
            playlistKeys << p.itemSort;
        QList<qint64> expected;
        for (qint64 key = 2 * perWriter; key >= 1; --key)
            expected << key;
        QCOMPARE(songKeys, expected); // distinct, and no key skipped
        QCOMPARE(playlistKeys, expected);
    }

    void theChangeStampMovesWithEveryWriteOnly() {
        StorageFixture f;
        f.songs.createSong(song("a", 1));
        const ChangeStamp start = await(f.db->changeStamp());
        QCOMPARE(await(f.songs.getSongs()).size(), 1);
        QCOMPARE(await(f.db->changeStamp()), start);

        // Ours, even one that changes no row.
        f.songs.updateSort("a", 5);
        const ChangeStamp afterOurs = await(f.db->changeStamp());
        QVERIFY(afterOurs != start);
        f.songs.updateSort("nobody", 1);
        const ChangeStamp afterNoRow = await(f.db->changeStamp());
        QVERIFY(afterNoRow != afterOurs);

        // A write that failed: a screen that showed its change before it failed (a dragged row)
        // reads the stored rows again.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSong(song("a", 9))));
        const ChangeStamp afterFailure = await(f.db->changeStamp());
        QVERIFY(afterFailure != afterNoRow);

        // Another program's commit.
        rawQuery(f.path(), "INSERT INTO songs VALUES ('b', 'B', '', '', 2)");
        QVERIFY(await(f.db->changeStamp()) != afterFailure);
    }

    void getMaxSortRefusesForeignTableNames() {
        StorageFixture f;
        auto attempt =
            f.db->run<qint64>(DatabaseProvider::Access::Read, "max", [](QSqlDatabase& db) {
                return DatabaseProvider::getMaxSort(db, "songs; DROP TABLE songs");
            });
        QVERIFY_THROWS_EXCEPTION(StorageError, await(attempt));
        QCOMPARE(await(f.songs.getSongs()).size(), 0);
    }

private:
    static QList<qint64> sorts(const SongList& songs) {
        QList<qint64> out;
        for (const Song& s : songs)
            out << s.itemSort;
        return out;
    }

    static QStringList expectedIndexes() {
        return {"playlists_itemSort", "relate_song_to_playlist_playlist",
                "relate_song_to_playlist_song", "songs_itemSort"};
    }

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

    static QString schemaOf(const QString& path) {
        const QString name = "schema";
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery tables(db);
            tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                out += table + ":";
                QSqlQuery columns(db);
                columns.exec("PRAGMA table_info(" + table + ")");
                QStringList parts;
                while (columns.next()) {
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

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
