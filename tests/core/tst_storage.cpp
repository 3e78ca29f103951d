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
        QSignalSpy reported(f.db.get(), &DatabaseProvider::failureReported);
        await(f.songs.createSong(song("dup", 1)));
        QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.createSong(song("dup", 2))));
        QTRY_COMPARE(reported.count(), 1);
        QVERIFY(reported.first().at(1).toString().contains("UNIQUE"));
        QCOMPARE(await(f.songs.getSongById("dup")).itemSort, 1);
    }

    void aGroupCommitsAllOrNothing() {
        StorageFixture f;
        QSignalSpy reported(f.db.get(), &DatabaseProvider::failureReported);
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
