#include "generated_collection.h"
#include "raw_query.h"
#include "storage_fixture.h"

#include "dao/set_dao.h"
#include "services/song_file_transfer.h"

#include <QAbstractEventDispatcher>
#include <QCoroFuture>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {
// Set in the environment of the child process that writes to a database from outside.
const char* const writerVariable = "VERLUME_TEST_OUTSIDE_WRITE";

QList<QVariantList> notices(const QSignalSpy& spy) {
    QList<QVariantList> out;
    for (const QVariantList& call : spy)
        out.append(call);
    return out;
}
} // namespace

// The one read of a set, against the reads the screens, paper and the ChordPro export made
// before; and the notices the storage gives of what changed.
class TestSetAndChanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void setReadMatchesTheSeparateReads();
    void setLeavesOutGoneSongsAndGoneSets();
    void ownCommitsTellTheirTables();
    void anotherProgramsCommitIsNoticed();
    void nothingWakesWhileNobodyWrites();
};

void TestSetAndChanges::setReadMatchesTheSeparateReads() {
    StorageFixture f;
    // 60 songs, six sets of random members, key shifts and position keys with gaps.
    const QList<GeneratedCollection::Song> generated = GeneratedCollection::make(60, 28);
    for (int i = 0; i < generated.size(); ++i)
        f.songs.createSong(Song{QStringLiteral("s%1").arg(i), generated[i].songName,
                                generated[i].artistName, generated[i].source, i + 1});
    QRandomGenerator random(31);
    for (int p = 0; p < 6; ++p) {
        const QString id = QStringLiteral("p%1").arg(p);
        f.playlists.createPlaylist(Playlist{id, QStringLiteral("Set %1").arg(p), p + 1});
        const int members = p == 0 ? 0 : int(random.bounded(1, 25));
        qint64 position = 1;
        for (int m = 0; m < members; ++m) {
            position += 1 + random.bounded(3);
            // A capo for some members; the others follow the song's own.
            const std::optional<qint64> capo =
                random.bounded(3) == 0 ? std::optional<qint64>(random.bounded(12)) : std::nullopt;
            f.relations.createRelation({QStringLiteral("s%1").arg(random.bounded(60)), id,
                                        qint64(random.bounded(15)) - 7, position, capo});
        }
    }

    SetDao sets(*f.db);
    for (int p = 0; p < 6; ++p) {
        const QString id = QStringLiteral("p%1").arg(p);
        const PlaylistSet set = await(sets.getSet(id));
        QCOMPARE(set.playlist, await(f.playlists.getPlaylistById(id)));
        // The songs as the songs screen, paper and the export read them, in the same order.
        QCOMPARE(set.songs(), await(f.songs.getSongsByPlaylistId(id)));
        const QList<RelateSongToPlaylist> members = await(f.relations.getRelationsByPlaylistId(id));
        QCOMPARE(set.entries.size(), members.size());
        for (int i = 0; i < members.size(); ++i) {
            QCOMPARE(set.entries[i].song.songId, members[i].songId);
            QCOMPARE(set.entries[i].songKey, members[i].songKey);
            QCOMPARE(set.entries[i].position, members[i].itemSort);
            QCOMPARE(set.entries[i].capo, members[i].capo);
        }
        // Names only for the list.
        QCOMPARE(await(sets.getSet(id, SetDao::Content::Titles)).songs(),
                 await(f.songs.getSongTitlesByPlaylistId(id)));
    }
}

void TestSetAndChanges::setLeavesOutGoneSongsAndGoneSets() {
    StorageFixture f;
    f.songs.createSong(Song{"a", "A", "", "[C]", 1});
    f.playlists.createPlaylist(Playlist{"p", "P", 1});
    f.relations.createRelation({"a", "p", 2, 5});
    // A membership whose song another tool deleted: the separate reads fail on its empty row.
    f.relations.createRelation({"gone", "p", 0, 3});
    SetDao sets(*f.db);
    const PlaylistSet set = await(sets.getSet("p"));
    QCOMPARE(set.entries.size(), 1);
    QCOMPARE(set.entries[0].song.songId, QStringLiteral("a"));
    QCOMPARE(set.indexOf("a"), 0);
    QCOMPARE(set.indexOf("gone"), -1);
    QVERIFY_THROWS_EXCEPTION(StorageError, await(f.songs.getSongsByPlaylistId("p")));

    const PlaylistSet missing = await(sets.getSet("nope"));
    QVERIFY(missing.isEmpty());
    QVERIFY(missing.entries.isEmpty());
    // The export says so rather than writing an empty set.
    SongFileTransfer transfer(f.services->songService());
    std::optional<std::optional<QString>> text;
    QCoro::connect(transfer.chordProSet(sets, "nope"), this,
                   [&text](std::optional<QString> result) { text = result; });
    QTRY_VERIFY(text.has_value());
    QVERIFY(!text->has_value());
}

void TestSetAndChanges::ownCommitsTellTheirTables() {
    StorageFixture f;
    QSignalSpy spy(f.db, &DatabaseProvider::tablesChanged);
    f.songs.createSong(Song{"a", "A", "", "[C]", 1});
    QTRY_COMPARE(notices(spy), (QList<QVariantList>{{QStringList{"songs"}, false}}));

    // A group tells once, when it has committed, with every table it touched.
    spy.clear();
    auto created = f.services->playlistService().createPlaylist(Playlist{"p", "P", 0},
                                                                {Song{"a", "A", "", "[C]", 1}});
    QTRY_COMPARE(notices(spy), (QList<QVariantList>{
                                   {QStringList{"playlists", "relate_song_to_playlist"}, false}}));

    // A write that changes no row tells nothing; the next one is told on its own.
    spy.clear();
    f.songs.update(Song{"nope", "N", "", "", 1});
    f.relations.updateSongKey("p", "a", 3);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(notices(spy), (QList<QVariantList>{{QStringList{"relate_song_to_playlist"}, false}}));

    // Rows emptied without being visited (a DELETE without WHERE) still count.
    spy.clear();
    f.db->run<void>(DatabaseProvider::Access::Write, QStringLiteral("DELETE FROM song_names"),
                    [](QSqlDatabase& db) { DatabaseProvider::exec(db, "DELETE FROM song_names"); });
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toStringList(), TouchedTables::allTables());
}

void TestSetAndChanges::anotherProgramsCommitIsNoticed() {
    StorageFixture f;
    f.songs.createSong(Song{"a", "A", "", "[C]", 1});
    f.db->drain();
    f.db->watchForOutsideChanges();
    QSignalSpy spy(f.db, &DatabaseProvider::tablesChanged);
    QTRY_COMPARE(spy.size(), 1); // our own write
    spy.clear();

    // Our own commits change the file too, but are never taken for another program's: the
    // look at this one ends long before the other program has started.
    f.songs.createSong(Song{"b", "B", "", "[D]", 3});
    QTRY_COMPARE(spy.size(), 1);

    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerVariable), f.path());
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    QTRY_COMPARE(notices(spy), (QList<QVariantList>{{QStringList{"songs"}, false},
                                                    {TouchedTables::allTables(), true}}));
}

void TestSetAndChanges::nothingWakesWhileNobodyWrites() {
    StorageFixture f;
    f.songs.createSong(Song{"a", "A", "", "[C]", 1});
    f.db->watchForOutsideChanges();
    f.db->drain();
    const auto runLoopFor = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The write's own look at the file settles first.
    runLoopFor(500);

    // One second of waiting in the event loop, ended by a single timer: every other wake-up of
    // this thread would be a poll.
    int wakeUps = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto counting =
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [&wakeUps] { ++wakeUps; });
    runLoopFor(1000);
    disconnect(counting);
    QVERIFY2(wakeUps <= 2, qPrintable(QString::number(wakeUps)));
}

// The child process of anotherProgramsCommitIsNoticed: one commit through its own connection.
int main(int argc, char** argv) {
    const QByteArray outside = qgetenv(writerVariable);
    if (!outside.isEmpty()) {
        QCoreApplication app(argc, argv);
        rawQuery(QString::fromLocal8Bit(outside),
                 QStringLiteral("INSERT INTO songs (songId, songName, artistName, source, "
                                "itemSort) VALUES ('x', 'Outside', '', '', 2)"));
        const QVariant stored = rawQuery(QString::fromLocal8Bit(outside),
                                         QStringLiteral("SELECT count(*) FROM songs WHERE "
                                                        "songId = 'x'"));
        return stored.toInt() == 1 ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestSetAndChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_set_and_changes.moc"
