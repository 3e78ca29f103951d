#include "service_fixture.h"
#include "write_probe.h"

#include "dao/dao_support.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"
#include "util/csv.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace {

using Store = ServiceFixture;

// Helpers report with QVERIFY; this stops the calling test too.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// The outcome of a service task: awaited inside a coroutine that catches, so that a failing task
// cannot hang the test.
template <typename T> struct Settled {
    // Stays false when the wait ran out, which keeps a task that never ended apart from one that
    // failed.
    bool finished = false;
    QString error;
    // A member cannot have type void, so a task without a value gets an empty placeholder here.
    std::conditional_t<std::is_void_v<T>, std::monostate, T> value{};
    QStringList seen; // what `look` found the moment the task completed

    bool ok() const { return finished && error.isEmpty(); }
    QString why() const { return finished ? error : QStringLiteral("task did not finish"); }
};

// All three parameters are taken by value because the coroutine outlives the call that started it:
// its frame must own the task, the result and the callback while it is suspended.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Settled<T>> out,
                      std::function<QStringList()> look) {
    try {
        // The result of a void task cannot be assigned, so the two kinds of task need separate
        // branches at compile time.
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            out->value = co_await task;
    } catch (const std::exception& error) {
        out->error = QString::fromUtf8(error.what());
        // ok() judges by an empty error text, so an exception without a message would pass for
        // success if no text were put in.
        if (out->error.isEmpty())
            out->error = QStringLiteral("failed");
    }
    // Runs in the same step in which the awaited task ends, before the test can notice the
    // completion. It also runs after a failure.
    if (look)
        out->seen = look();
    // Set last, because the waiting test polls this flag and reads the other fields as soon as it
    // is true.
    out->finished = true;
}

// Waits for a task while the event loop keeps running, which the coroutines need in order to
// resume. A failure comes back in the result and is not thrown.
template <typename T>
Settled<T> settle(QCoro::Task<T> task, std::function<QStringList()> look = {}) {
    // Shared with the coroutine, so a task that ends after the ten seconds are over still writes
    // into live memory.
    auto out = std::make_shared<Settled<T>>();
    // The returned task object is dropped on purpose. A QCoro task starts running at the call, and
    // its coroutine carries on without that object.
    collect(std::move(task), out, std::move(look));
    (void)QTest::qWaitFor([&] { return out->finished; }, 10000);
    return *out;
}

// Blocks the calling thread without running the event loop, and rethrows an exception stored in
// the future. That suits the reads, which do not need this thread to finish.
template <typename T> T get(QFuture<T> future) {
    return future.result();
}

// Every text follows from the id, so a test can rebuild the expected song from what it reads back:
// song("b", 2) is "Song B" by "Artist b" with the markup "[C]la la b" and key 2.
Song song(const QString& id, qint64 itemSort = 0) {
    return Song{id, QStringLiteral("Song ") + id.toUpper(), QStringLiteral("Artist ") + id,
                QStringLiteral("[C]la la ") + id, itemSort};
}

// All sort keys are 0 here, so the services have to take the order from the position in the list.
SongList songsByIds(const QStringList& ids) {
    SongList list;
    for (const QString& id : ids)
        list.append(song(id));
    return list;
}

// Stores songs "a", "b", ... with the given sort keys, bypassing the service's own key rules.
void putSongs(Store& store, const QList<qint64>& keys) {
    // The letters follow the index, so the keys {4, 3} store a:4 and b:3. Keys may repeat or leave
    // gaps, which the tests use to build uneven starting states.
    for (qsizetype i = 0; i < keys.size(); ++i)
        store.songDao.createSong(song(QString(QChar(char16_t(u'a' + i))), keys[i]));
    // The results of the single creations are dropped, so this is the one place that waits for
    // them before the caller goes on.
    store.db.drain();
}

// "id:key" in display order.
QStringList shown(const SongList& songs) {
    QStringList out;
    for (const Song& s : songs)
        out << QStringLiteral("%1:%2").arg(s.songId).arg(s.itemSort);
    return out;
}

QStringList shown(const PlaylistList& playlists) {
    QStringList out;
    for (const Playlist& p : playlists)
        out << QStringLiteral("%1:%2").arg(p.playlistId).arg(p.itemSort);
    return out;
}

// "songId:position:keyShift" for every stored membership of the playlist, top first.
QStringList members(Store& store, const QString& playlistId) {
    // Reads the membership table directly instead of joining it with the songs, so a membership
    // left behind by a deleted song would show up. The song id breaks ties between equal positions
    // and keeps the output stable.
    const auto relations = get(DaoSupport::selectAll<RelateSongToPlaylist>(
        store.db,
        QStringLiteral("SELECT * FROM relate_song_to_playlist WHERE playlistId = ? "
                       "ORDER BY itemSort DESC, songId"),
        {playlistId}));
    QStringList out;
    for (const RelateSongToPlaylist& r : relations)
        out << QStringLiteral("%1:%2:%3").arg(r.songId).arg(r.itemSort).arg(r.songKey);
    return out;
}

void runSql(Store& store, const QString& sql) {
    // The statement text is captured by value because the job runs on the storage thread. A
    // failing statement throws from the final wait, so a broken setup cannot go unnoticed.
    store.db
        .run<void>(DatabaseProvider::Access::Write, sql,
                   [sql](QSqlDatabase& connection) { DatabaseProvider::exec(connection, sql); })
        .waitForFinished();
}

// Every row of the three tables as another connection sees the file: only what was committed.
QStringList committedRows(const QString& path) {
    // Connection names are shared by the whole process, so a fresh one keeps this reader apart
    // from the store's own connection and from earlier calls.
    const QString name = QUuid::createUuid().toString();
    QStringList out;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path);
        // Failures are added as lines of their own. They make a comparison with expected rows fail
        // visibly instead of looking like an empty database.
        if (!other.open())
            out << QStringLiteral("cannot open");
        for (const char* table : {"songs", "playlists", "relate_song_to_playlist"}) {
            QSqlQuery query(other);
            if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
                out << QStringLiteral("cannot read ") + QLatin1String(table);
            while (query.next()) {
                QStringList fields{QLatin1String(table)};
                // Values appear in column order, so song n without artist or markup and with key 4
                // becomes "songs|n|N|||4". NULL and an empty text both give an empty field and
                // cannot be told apart here.
                for (int i = 0; i < query.record().count(); ++i)
                    fields << query.value(i).toString();
                out << fields.join(u'|');
            }
        }
    }
    // The connection handle and the queries are gone with the block above, as Qt requires before a
    // connection is removed.
    QSqlDatabase::removeDatabase(name);
    // The SELECT has no ORDER BY, so sorting is what allows two snapshots to be compared as whole
    // lists.
    out.sort();
    return out;
}

enum class Operation {
    CreateSong,
    EditSong,
    SongFromCsv,
    DeleteSong,
    ReorderSongs,
    CreatePlaylist,
    EditPlaylist,
    DeletePlaylist,
    ReorderPlaylists,
    ReorderPlaylistSongs,
    SongKey,
    SongCapo,
};

// Songs a, x, c (keys 3, 2, 1); playlist p holding a (key shift 5), x, c, with key 1; the empty
// playlist e above it, with key 2. Each write below changes it visibly.
void putWriteScene(Store& s) {
    const auto ok = [](auto task) { return settle(std::move(task)).ok(); };
    QVERIFY(ok(s.songs.createSong(Song{"c", "C", {}, {}})));
    QVERIFY(ok(s.songs.createSong(Song{"x", "X", {}, {}})));
    QVERIFY(ok(s.songs.createSong(Song{"a", "A", {}, {}})));
    QVERIFY(ok(s.playlists.createPlaylist(Playlist{"p", "Before"}, songsByIds({"a", "x", "c"}))));
    QVERIFY(ok(s.playlists.createPlaylist(Playlist{"e", "Empty"}, {})));
    QVERIFY(ok(s.relations.updateSongKey("p", "a", 5)));
}

// Gives a task with a value the same type as one without, so startWrite() has a single return
// type. Exceptions pass through to whoever awaits the result.
template <typename T> QCoro::Task<> withoutValue(QCoro::Task<T> task) {
    co_await task;
}

QCoro::Task<> startWrite(Store& s, Operation operation) {
    switch (operation) {
    case Operation::CreateSong:
        return withoutValue(s.songs.createSong(Song{"n", "N", {}, {}}));
    case Operation::EditSong:
        return s.songs.updateSong(Song{"a", "A2", {}, {}, 3});
    case Operation::SongFromCsv:
        return withoutValue(s.songs.updateSongFromCsv(Song{"m", "M", {}, {}}));
    case Operation::DeleteSong:
        return s.songs.deleteSong("x");
    case Operation::ReorderSongs:
        return s.songs.reorderSongs(songsByIds({"c", "a", "x"}));
    case Operation::CreatePlaylist:
        return s.playlists.createPlaylist(Playlist{"q", "New"}, songsByIds({"a", "x", "c"}));
    case Operation::EditPlaylist:
        return s.playlists.updaetPlaylist(Playlist{"p", "After", 1}, songsByIds({"c", "a", "x"}));
    case Operation::DeletePlaylist:
        return s.playlists.deletePlaylist("p");
    case Operation::ReorderPlaylists:
        return s.playlists.reorderPlaylists({Playlist{"p", {}, 0}, Playlist{"e", {}, 0}});
    case Operation::ReorderPlaylistSongs:
        return s.playlists.reorderPlaylistSongOrder("p", songsByIds({"c", "a", "x"}));
    case Operation::SongKey:
        return s.relations.updateSongKey("p", "x", 3);
    case Operation::SongCapo:
        return s.relations.updateSongCapo("p", "x", 4);
    }
    Q_UNREACHABLE();
}

} // namespace

// Lets the enum travel through QVariant in the test data. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestServices : public QObject {
    Q_OBJECT

private slots:
    // Redirects the standard locations to test directories, so code that asks for them does not
    // touch the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        m_store = std::make_unique<Store>();
        QVERIFY(m_store->dir.isValid());
    }
    // Runs after a failed test as well, so the old store is destroyed before init() builds the
    // next one.
    void cleanup() { m_store.reset(); }

    void createSong_putsEachNewSongOnTop();
    void reorderSongs_givesPositionIKeyNMinusI_data();
    void reorderSongs_givesPositionIKeyNMinusI();
    void deleteSong_renumbersTheRestInOrder_data();
    void deleteSong_renumbersTheRestInOrder();
    void deleteSong_leavesEveryPlaylistWithAGap();
    void updateSongFromCsv_createsOnTopOrUpdatesInPlace_data();
    void updateSongFromCsv_createsOnTopOrUpdatesInPlace();
    void getSongsAsCsv_headerThenSongsTopFirst();
    void songsWithNullArtistAndMarkupAreShownAndEditable();

    void createPlaylist_storesPositionsAndGoesOnTop();
    void updaetPlaylist_keepsKeyShiftsOfSongsThatStay_data();
    void updaetPlaylist_keepsKeyShiftsOfSongsThatStay();
    void updaetPlaylist_songTakenOutAndBackStartsAtZero();
    void neighboursStepOverGaps_data();
    void neighboursStepOverGaps();
    void deletePlaylist_renumbersAndDropsOnlyItsMemberships();
    void reorderPlaylists_andPlaylistSongs_closeGaps();
    void updateSongKey_changesOnlyThatMembership();

    void everyWriteEndsWithItsCommit_data();
    void everyWriteEndsWithItsCommit();
    void failedWrite_rollsBackItsWholeGroup_data();
    void failedWrite_rollsBackItsWholeGroup();
    void twoStoresCreatingPlaylistsAtOnceNeverShareAKey();

private:
    std::unique_ptr<Store> m_store;
};

void TestServices::createSong_putsEachNewSongOnTop() {
    Store& s = *m_store;
    // Default-constructed texts must be stored as empty texts: a NULL would make every later
    // read of the list fail.
    auto first = settle(s.songs.createSong(Song{QStringLiteral("a"), QStringLiteral("A"), {}, {}}));
    QVERIFY2(first.ok(), qPrintable(first.why()));
    QVERIFY(first.value > 0);
    QCOMPARE(shown(get(s.songs.getSongs())), QStringList{"a:1"});

    auto second =
        settle(s.songs.createSong(Song{QStringLiteral("b"), QStringLiteral("B"),
                                       QStringLiteral("Someone"), QStringLiteral("[G]x")}));
    QVERIFY2(second.ok(), qPrintable(second.why()));
    QCOMPARE(shown(get(s.songs.getSongs())), (QStringList{"b:2", "a:1"}));
    QCOMPARE(get(s.songs.getSongById(QStringLiteral("b"))), (Song{"b", "B", "Someone", "[G]x", 2}));

    // The key is the largest plus one, not the count plus one.
    s.songDao.updateSorts({{QStringLiteral("a"), 7}});
    QVERIFY(
        settle(s.songs.createSong(Song{QStringLiteral("c"), QStringLiteral("C"), {}, {}})).ok());
    QCOMPARE(shown(get(s.songs.getSongs())), (QStringList{"c:8", "a:7", "b:2"}));

    // A stored id fails the creation and writes nothing.
    auto duplicate =
        settle(s.songs.createSong(Song{QStringLiteral("a"), QStringLiteral("again"), {}, {}}));
    QVERIFY(duplicate.finished);
    QVERIFY(!duplicate.error.isEmpty());
    QCOMPARE(get(s.songs.getSongById(QStringLiteral("a"))).songName, QStringLiteral("A"));
    QCOMPARE(get(s.songs.getSongs()).size(), 3);
}

void TestServices::reorderSongs_givesPositionIKeyNMinusI_data() {
    QTest::addColumn<QList<qint64>>("keys"); // of songs a, b, c, ..., d
    QTest::addColumn<QStringList>("newOrder");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("rows moved") << QList<qint64>{4, 3, 2, 1} << QStringList{"d", "a", "c", "b"}
                                << QStringList{"d:4", "a:3", "c:2", "b:1"};
    QTest::newRow("unmoved rows rewritten, gaps closed")
        << QList<qint64>{10, 7, 3, 1} << QStringList{"a", "b", "c", "d"}
        << QStringList{"a:4", "b:3", "c:2", "d:1"};
    QTest::newRow("equal keys made distinct")
        << QList<qint64>{5, 5, 5, 5} << QStringList{"c", "a", "d", "b"}
        << QStringList{"c:4", "a:3", "d:2", "b:1"};
}

void TestServices::reorderSongs_givesPositionIKeyNMinusI() {
    QFETCH(QList<qint64>, keys);
    QFETCH(QStringList, newOrder);
    QFETCH(QStringList, expected);
    Store& s = *m_store;
    putSongs(s, keys);

    // Not awaited: the read below is queued behind it and sees its result. A failure would show up
    // as unchanged keys.
    s.songs.reorderSongs(songsByIds(newOrder));
    const SongList after = get(s.songs.getSongs());
    QCOMPARE(shown(after), expected);
    // Only the keys move; the rest of each song stays.
    for (const Song& stored : after)
        QCOMPARE(stored, song(stored.songId, stored.itemSort));
}

void TestServices::deleteSong_renumbersTheRestInOrder_data() {
    QTest::addColumn<QList<qint64>>("keys"); // of songs a, b, c, ...
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("expected"); // empty: the order among equal keys is free

    QTest::newRow("3,2,1 minus the middle")
        << QList<qint64>{3, 2, 1} << "b" << QStringList{"a:2", "c:1"};
    QTest::newRow("7,4,1 minus 4") << QList<qint64>{7, 4, 1} << "b" << QStringList{"a:2", "c:1"};
    QTest::newRow("gaps closed, order kept")
        << QList<qint64>{2, 30, 11} << "a" << QStringList{"b:2", "c:1"};
    QTest::newRow("equal keys made distinct") << QList<qint64>{5, 5, 5} << "c" << QStringList{};
    QTest::newRow("the only other song") << QList<qint64>{9, 4} << "a" << QStringList{"b:1"};
    QTest::newRow("3,2,1 minus the top")
        << QList<qint64>{3, 2, 1} << "a" << QStringList{"b:2", "c:1"};
    QTest::newRow("3,2,1 minus the bottom")
        << QList<qint64>{3, 2, 1} << "c" << QStringList{"a:2", "b:1"};
    QTest::newRow("a gap below the deleted song")
        << QList<qint64>{4, 2, 1} << "c" << QStringList{"a:2", "b:1"};
    // Few rows above the gap or most of them: the two ways of closing it.
    QTest::newRow("5..1 minus the second")
        << QList<qint64>{5, 4, 3, 2, 1} << "b" << QStringList{"a:4", "c:3", "d:2", "e:1"};
    QTest::newRow("5..1 minus the fourth")
        << QList<qint64>{5, 4, 3, 2, 1} << "d" << QStringList{"a:4", "b:3", "c:2", "e:1"};
    QTest::newRow("zero and negative keys")
        << QList<qint64>{2, 0, -1} << "a" << QStringList{"b:2", "c:1"};
}

void TestServices::deleteSong_renumbersTheRestInOrder() {
    QFETCH(QList<qint64>, keys);
    QFETCH(QString, deleted);
    QFETCH(QStringList, expected);
    Store& s = *m_store;
    putSongs(s, keys);

    auto done = settle(s.songs.deleteSong(deleted));
    QVERIFY2(done.ok(), qPrintable(done.why()));

    const SongList rest = get(s.songs.getSongs());
    QCOMPARE(rest.size(), keys.size() - 1);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        QVERIFY(rest[i].songId != deleted);
        // The list is read top first, so two remaining songs must carry 2 and then 1, whatever
        // their keys were before.
        QCOMPARE(rest[i].itemSort, rest.size() - i);
    }
    if (!expected.isEmpty())
        QCOMPARE(shown(rest), expected);
}

void TestServices::deleteSong_leavesEveryPlaylistWithAGap() {
    Store& s = *m_store;
    putSongs(s, {4, 3, 2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p1", "One"}, songsByIds({"a", "b", "c"})))
                .ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p2", "Two"}, songsByIds({"b", "d"}))).ok());
    s.relations.updateSongKey("p1", "c", 4);

    QVERIFY(settle(s.songs.deleteSong(QStringLiteral("b"))).ok());

    QCOMPARE(members(s, "p1"), (QStringList{"a:3:0", "c:1:4"}));
    QCOMPARE(members(s, "p2"), QStringList{"d:1:0"});
    // No membership is left pointing at the deleted song, so the join reads cleanly.
    QCOMPARE(shown(get(s.songs.getSongsByPlaylistId("p1"))), (QStringList{"a:3", "c:2"}));
    QVERIFY(get(s.songs.getSongByPlaylistOrder("p1", 2)).isEmpty());
    QCOMPARE(get(s.songs.getSongByPlaylistOrder("p1", 1)).songId, QStringLiteral("c"));
}

void TestServices::updateSongFromCsv_createsOnTopOrUpdatesInPlace_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");

    // The answer tells the two outcomes apart: 0 for an updated song, 1 for a created one.
    QTest::newRow("stored id: updated, keeps its key") << "b" << 0 << QStringList{"a:2", "b:1"};
    QTest::newRow("unknown id: created on top under that id")
        << "3f2c1b9e-import" << 1 << QStringList{"3f2c1b9e-import:3", "a:2", "b:1"};
}

void TestServices::updateSongFromCsv_createsOnTopOrUpdatesInPlace() {
    QFETCH(QString, id);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    Store& s = *m_store;
    putSongs(s, {2, 1});

    auto result = settle(s.songs.updateSongFromCsv(
        Song{id, QStringLiteral("Name, \"quoted\""), QString(), QStringLiteral("[Am]\nline")}));
    QVERIFY2(result.ok(), qPrintable(result.why()));
    QCOMPARE(result.value, answer);

    QCOMPARE(shown(get(s.songs.getSongs())), expected);
    const Song stored = get(s.songs.getSongById(id));
    QCOMPARE(stored.songName, QStringLiteral("Name, \"quoted\""));
    QCOMPARE(stored.artistName, QString(""));
    QCOMPARE(stored.source, QStringLiteral("[Am]\nline"));
}

void TestServices::getSongsAsCsv_headerThenSongsTopFirst() {
    Store& s = *m_store;
    const QStringList header{"ID", "SONG NAME", "ARTIST NAME", "SCORE"};

    auto empty = settle(s.songs.getSongsAsCsv());
    QVERIFY2(empty.ok(), qPrintable(empty.why()));
    // An empty store still exports its header row, so the result is never an empty list.
    QCOMPARE(empty.value, QList<QStringList>{header});

    putSongs(s, {1, 2});
    auto rows = settle(s.songs.getSongsAsCsv());
    QVERIFY2(rows.ok(), qPrintable(rows.why()));
    QCOMPARE(rows.value, (QList<QStringList>{header,
                                             {"b", "Song B", "Artist b", "[C]la la b"},
                                             {"a", "Song A", "Artist a", "[C]la la a"}}));
}

void TestServices::songsWithNullArtistAndMarkupAreShownAndEditable() {
    Store& s = *m_store;
    putSongs(s, {2});
    // A row as another tool writes it: the schema allows NULL in these two columns.
    runSql(s, QStringLiteral("INSERT INTO songs (songId, songName, artistName, source, itemSort) "
                             "VALUES ('n', 'Bare', NULL, NULL, 1)"));
    runSql(s, QStringLiteral("INSERT INTO relate_song_to_playlist (playlistId, songId, songKey, "
                             "itemSort) VALUES ('p', 'n', 0, 1)"));

    QCOMPARE(shown(get(s.songs.getSongs())), (QStringList{"a:2", "n:1"}));
    QCOMPARE(get(s.songs.getSongById("n")), (Song{"n", "Bare", "", "", 1}));
    QCOMPARE(shown(get(s.songs.getSongsByPlaylistId("p"))), QStringList{"n:1"});
    auto csv = settle(s.songs.getSongsAsCsv());
    QVERIFY2(csv.ok(), qPrintable(csv.why()));
    QCOMPARE(csv.value.last(), (QStringList{"n", "Bare", "", ""}));
    // The export file, built row by row on the storage thread, holds exactly those rows.
    QByteArray file;
    s.songs.writeSongsAsCsv([&file](QByteArrayView piece) { file += piece; }, 16).waitForFinished();
    QCOMPARE(file, Csv::write(csv.value));

    // Saving it from the editor stores texts.
    s.songs.updateSong(Song{"n", "Bare", {}, QStringLiteral("[C]"), 1});
    s.db.drain();
    QVERIFY(committedRows(s.db.filePath()).contains(QStringLiteral("songs|n|Bare||[C]|1")));
    const bool stillNull = get(s.db.run<bool>(
        DatabaseProvider::Access::Read, QStringLiteral("null?"), [](QSqlDatabase& connection) {
            QSqlQuery& query = DatabaseProvider::exec(
                connection,
                QStringLiteral("SELECT artistName IS NULL FROM songs WHERE songId = 'n'"));
            const bool isNull = query.next() && query.value(0).toBool();
            query.finish();
            return isNull;
        }));
    QVERIFY(!stillNull);
}

void TestServices::createPlaylist_storesPositionsAndGoesOnTop() {
    Store& s = *m_store;
    putSongs(s, {1, 2, 3});

    auto created =
        settle(s.playlists.createPlaylist(Playlist{"p1", "First"}, songsByIds({"a", "b", "c"})));
    QVERIFY2(created.ok(), qPrintable(created.why()));
    QCOMPARE(members(s, "p1"), (QStringList{"a:3:0", "b:2:0", "c:1:0"}));
    QCOMPARE(shown(get(s.songs.getSongsByPlaylistId("p1"))), (QStringList{"a:1", "b:2", "c:3"}));

    auto bare = settle(s.playlists.createPlaylist(Playlist{"p2", "No songs"}, {}));
    QVERIFY2(bare.ok(), qPrintable(bare.why()));
    QCOMPARE(shown(get(s.playlists.getPlayList())), (QStringList{"p2:2", "p1:1"}));
    QCOMPARE(get(s.playlists.getPlaylistById("p2")), (Playlist{"p2", "No songs", 2}));
    QVERIFY(members(s, "p2").isEmpty());
}

void TestServices::updaetPlaylist_keepsKeyShiftsOfSongsThatStay_data() {
    QTest::addColumn<QStringList>("newSongs");
    QTest::addColumn<QStringList>("expected"); // songId:position:keyShift, top first

    // Before the edit the playlist holds a, b (shift 5), c (shift -3).
    QTest::newRow("renamed only") << QStringList{"a", "b", "c"}
                                  << QStringList{"a:3:0", "b:2:5", "c:1:-3"};
    // Song b stays and keeps its shift of 5, d is new and starts at 0, and a and c lose their
    // memberships. Positions are counted from the new length, 2.
    QTest::newRow("A,B,C to B,D") << QStringList{"b", "d"} << QStringList{"b:2:5", "d:1:0"};
    QTest::newRow("reversed, one added")
        << QStringList{"d", "c", "b", "a"} << QStringList{"d:4:0", "c:3:-3", "b:2:5", "a:1:0"};
    QTest::newRow("emptied") << QStringList{} << QStringList{};
}

void TestServices::updaetPlaylist_keepsKeyShiftsOfSongsThatStay() {
    QFETCH(QStringList, newSongs);
    QFETCH(QStringList, expected);
    Store& s = *m_store;
    putSongs(s, {4, 3, 2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"other", "Other"}, songsByIds({"b"}))).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p", "Before"}, songsByIds({"a", "b", "c"})))
                .ok());
    s.relations.updateSongKey("p", "b", 5);
    s.relations.updateSongKey("p", "c", -3);
    s.relations.updateSongKey("other", "b", -2);

    s.playlists.updaetPlaylist(Playlist{"p", "After", 2}, songsByIds(newSongs));

    QCOMPARE(members(s, "p"), expected);
    QCOMPARE(get(s.playlists.getPlaylistById("p")), (Playlist{"p", "After", 2}));
    QCOMPARE(members(s, "other"), QStringList{"b:1:-2"});
}

void TestServices::updaetPlaylist_songTakenOutAndBackStartsAtZero() {
    Store& s = *m_store;
    putSongs(s, {2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p", "Set"}, songsByIds({"a", "b"}))).ok());
    s.relations.updateSongKey("p", "b", 4);

    s.playlists.updaetPlaylist(Playlist{"p", "Set", 1}, songsByIds({"a"}));
    s.playlists.updaetPlaylist(Playlist{"p", "Set", 1}, songsByIds({"b", "a"}));

    QCOMPARE(members(s, "p"), (QStringList{"b:2:0", "a:1:0"}));
}

void TestServices::neighboursStepOverGaps_data() {
    QTest::addColumn<QStringList>("deleted"); // from the set a, b, c, d, e (positions 5..1)
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("previous"); // "" for none
    QTest::addColumn<QString>("next");

    QTest::newRow("no gap") << QStringList{} << "c"
                            << "b"
                            << "d";
    QTest::newRow("first song") << QStringList{} << "a"
                                << ""
                                << "b";
    QTest::newRow("last song") << QStringList{} << "e"
                               << "d"
                               << "";
    // Without c the positions are a 5, b 4, d 2, e 1. The next song after b is therefore d at 2;
    // looking up position 3 would find nothing.
    QTest::newRow("gap after") << QStringList{"c"} << "b"
                               << "a"
                               << "d";
    QTest::newRow("gap before") << QStringList{"c"} << "d"
                                << "b"
                                << "e";
    // From d at position 2 the search upwards has to pass the empty positions 3 and 4 and stop at
    // a, which is at 5.
    QTest::newRow("two gaps in a row") << QStringList{"b", "c"} << "d"
                                       << "a"
                                       << "e";
    QTest::newRow("gap at the end") << QStringList{"e"} << "d"
                                    << "c"
                                    << "";
}

void TestServices::neighboursStepOverGaps() {
    QFETCH(QStringList, deleted);
    QFETCH(QString, from);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    Store& s = *m_store;
    putSongs(s, {5, 4, 3, 2, 1});
    const QStringList set{"a", "b", "c", "d", "e"};
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p", "Set"}, songsByIds(set))).ok());
    // The same songs in another order elsewhere must not leak into this playlist's neighbours.
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"q", "Other"},
                                              songsByIds({"e", "d", "c", "b", "a"})))
                .ok());
    for (const QString& id : deleted)
        QVERIFY(settle(s.songs.deleteSong(id)).ok());

    const RelateSongToPlaylist relation = get(s.relations.getRelation("p", from));
    QCOMPARE(get(s.songs.getPreviousSongInPlaylist("p", relation.itemSort)).songId, previous);
    QCOMPARE(get(s.songs.getNextSongInPlaylist("p", relation.itemSort)).songId, next);
    // A found neighbour is the whole song, not just its id.
    if (!next.isEmpty())
        QCOMPARE(get(s.songs.getNextSongInPlaylist("p", relation.itemSort)),
                 get(s.songs.getSongById(next)));
}

void TestServices::deletePlaylist_renumbersAndDropsOnlyItsMemberships() {
    Store& s = *m_store;
    putSongs(s, {2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p1", "One"}, songsByIds({"a"}))).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p2", "Two"}, songsByIds({"a", "b"}))).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p3", "Three"}, songsByIds({"b"}))).ok());

    auto done = settle(s.playlists.deletePlaylist("p2"));
    QVERIFY2(done.ok(), qPrintable(done.why()));

    QCOMPARE(shown(get(s.playlists.getPlayList())), (QStringList{"p3:2", "p1:1"}));
    QVERIFY(members(s, "p2").isEmpty());
    QCOMPARE(members(s, "p1"), QStringList{"a:1:0"});
    QCOMPARE(members(s, "p3"), QStringList{"b:1:0"});
    QCOMPARE(get(s.songs.getSongs()).size(), 2);
}

void TestServices::reorderPlaylists_andPlaylistSongs_closeGaps() {
    Store& s = *m_store;
    putSongs(s, {5, 4, 3, 2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p1", "One"}, {})).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p2", "Two"}, {})).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p", "Songs"},
                                              songsByIds({"a", "b", "c", "d", "e"})))
                .ok());
    QVERIFY(settle(s.songs.deleteSong("b")).ok());
    QVERIFY(settle(s.songs.deleteSong("d")).ok());
    QCOMPARE(members(s, "p"), (QStringList{"a:5:0", "c:3:0", "e:1:0"}));
    s.relations.updateSongKey("p", "c", 2);

    s.playlists.reorderPlaylistSongOrder("p", songsByIds({"e", "a", "c"}));
    QCOMPARE(members(s, "p"), (QStringList{"e:3:0", "a:2:0", "c:1:2"}));

    s.playlists.reorderPlaylists(
        {Playlist{"p1", {}, 0}, Playlist{"p", {}, 0}, Playlist{"p2", {}, 0}});
    QCOMPARE(shown(get(s.playlists.getPlayList())), (QStringList{"p1:3", "p:2", "p2:1"}));
    QCOMPARE(get(s.playlists.getPlaylistById("p1")).name, QStringLiteral("One"));
}

void TestServices::updateSongKey_changesOnlyThatMembership() {
    Store& s = *m_store;
    putSongs(s, {2, 1});
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p1", "One"}, songsByIds({"a", "b"}))).ok());
    QVERIFY(settle(s.playlists.createPlaylist(Playlist{"p2", "Two"}, songsByIds({"b"}))).ok());

    s.relations.updateSongKey("p1", "b", 3);

    QCOMPARE(get(s.relations.getRelation("p1", "b")), (RelateSongToPlaylist{"b", "p1", 3, 1}));
    QCOMPARE(get(s.relations.getRelation("p2", "b")).songKey, 0);
    QCOMPARE(get(s.relations.getRelation("p1", "a")).songKey, 0);

    QFuture<RelateSongToPlaylist> missing = s.relations.getRelation("p2", "a");
    QVERIFY_THROWS_EXCEPTION(StorageError, missing.waitForFinished());
}

void TestServices::everyWriteEndsWithItsCommit_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("row");  // as another connection reads it
    QTest::addColumn<bool>("present"); // whether the write leaves the row there or takes it away

    QTest::newRow("create song") << Operation::CreateSong << "songs|n|N|||4" << true;
    QTest::newRow("edit song") << Operation::EditSong << "songs|a|A2|||3" << true;
    QTest::newRow("song from csv") << Operation::SongFromCsv << "songs|m|M|||4" << true;
    // The renumbering belongs to the same commit.
    QTest::newRow("delete song") << Operation::DeleteSong << "songs|a|A|||2" << true;
    QTest::newRow("reorder songs") << Operation::ReorderSongs << "songs|c|C|||3" << true;
    QTest::newRow("create playlist")
        << Operation::CreatePlaylist << "relate_song_to_playlist|q|c|0|1|" << true;
    QTest::newRow("edit playlist") << Operation::EditPlaylist << "playlists|p|After|1" << true;
    QTest::newRow("delete playlist") << Operation::DeletePlaylist << "playlists|e|Empty|1" << true;
    QTest::newRow("reorder playlists")
        << Operation::ReorderPlaylists << "playlists|p|Before|2" << true;
    QTest::newRow("reorder playlist songs")
        << Operation::ReorderPlaylistSongs << "relate_song_to_playlist|p|c|0|3|" << true;
    QTest::newRow("key shift") << Operation::SongKey << "relate_song_to_playlist|p|x|3|2|" << true;
    QTest::newRow("capo") << Operation::SongCapo << "relate_song_to_playlist|p|x|0|2|4" << true;
    QTest::newRow("delete song: memberships")
        << Operation::DeleteSong << "relate_song_to_playlist|p|x|0|2|" << false;
}

// The task of a write completes when another program can read what it wrote, and not before:
// the write is issued while the queue is held, so a task that ends before its write has run is
// caught in the act.
void TestServices::everyWriteEndsWithItsCommit() {
    QFETCH(Operation, operation);
    QFETCH(QString, row);
    QFETCH(bool, present);
    Store& s = *m_store;
    STEP(putWriteScene(s));
    s.db.drain();
    // The row must be in the opposite state before the write. Otherwise the final check could pass
    // without the write having done anything.
    QCOMPARE(committedRows(s.db.filePath()).contains(row), !present);

    QueueHold hold(s.db);
    auto write = startWrite(s, operation);
    auto settled = std::make_shared<Settled<void>>();
    // The callback reads the file through its own connection in the step in which the task ends,
    // so the snapshot cannot profit from a commit that comes later.
    collect(std::move(write), settled, [&] { return committedRows(s.db.filePath()); });
    // Gives a task that is already done the chance to resume and set its flag, so that the check
    // below can catch it.
    QCoreApplication::processEvents();
    QVERIFY(!settled->finished);
    hold.release();
    // Keeps the event loop running until the coroutine has resumed; a blocking wait on this thread
    // would hold it up.
    QTRY_VERIFY(settled->finished);

    QVERIFY2(settled->ok(), qPrintable(settled->why()));
    QCOMPARE(settled->seen.contains(row), present);
}

void TestServices::failedWrite_rollsBackItsWholeGroup_data() {
    QTest::addColumn<Operation>("operation");
    // A trigger that refuses one write touching song "x"; empty: the connection takes no writes.
    QTest::addColumn<QString>("refusal");

    const QString insert =
        QStringLiteral("BEFORE INSERT ON relate_song_to_playlist WHEN NEW.songId = 'x'");
    const QString remove =
        QStringLiteral("BEFORE DELETE ON relate_song_to_playlist WHEN OLD.songId = 'x'");
    // In each case at least one write of the group has run before the refused one.
    QTest::newRow("edit: last insert refused") << Operation::EditPlaylist << insert;
    QTest::newRow("create: second insert refused") << Operation::CreatePlaylist << insert;
    QTest::newRow("delete playlist: memberships refused") << Operation::DeletePlaylist << remove;
    QTest::newRow("delete song: memberships refused") << Operation::DeleteSong << remove;
    QTest::newRow("reorder songs: last update refused")
        << Operation::ReorderSongs
        << QStringLiteral("BEFORE UPDATE ON song_names WHEN NEW.songId = 'x'");
    QTest::newRow("reorder playlist: last update refused")
        << Operation::ReorderPlaylistSongs
        << QStringLiteral("BEFORE UPDATE ON relate_song_to_playlist WHEN NEW.songId = 'x'");
    // Every kind of write on a store that has become read-only.
    for (const auto& [name, operation] :
         {std::pair{"read-only: create song", Operation::CreateSong},
          {"read-only: edit song", Operation::EditSong},
          {"read-only: song from csv", Operation::SongFromCsv},
          {"read-only: delete song", Operation::DeleteSong},
          {"read-only: reorder songs", Operation::ReorderSongs},
          {"read-only: create playlist", Operation::CreatePlaylist},
          {"read-only: edit playlist", Operation::EditPlaylist},
          {"read-only: delete playlist", Operation::DeletePlaylist},
          {"read-only: reorder playlists", Operation::ReorderPlaylists},
          {"read-only: reorder playlist songs", Operation::ReorderPlaylistSongs},
          {"read-only: key shift", Operation::SongKey}})
        QTest::newRow(name) << operation << QString();
}

void TestServices::failedWrite_rollsBackItsWholeGroup() {
    QFETCH(Operation, operation);
    QFETCH(QString, refusal);
    Store& s = *m_store;
    STEP(putWriteScene(s));

    if (refusal.isEmpty()) {
        refuseWrites(s.db);
    } else {
        runSql(s,
               QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(refusal));
    }
    s.db.drain();
    const QStringList before = committedRows(s.db.filePath());
    QCOMPARE(before.size(), 3 + 2 + 3);
    QSignalSpy reports(&s.db, &DatabaseProvider::failureReported);

    // The operation's task fails with the storage error, and the provider has reported it.
    const auto outcome = settle(startWrite(s, operation));
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.ok());
    QCOMPARE(reports.count(), 1);
    QCOMPARE(committedRows(s.db.filePath()), before);
    QVERIFY(!reports.first().at(0).toString().isEmpty());
    QVERIFY(reports.first().at(1).toString().contains(
        refusal.isEmpty() ? QStringLiteral("readonly") : QStringLiteral("refused")));
    if (!refusal.isEmpty()) {
        // The rollback closed the transaction: the next write commits for every reader to see.
        QVERIFY(settle(s.songs.updateSong(Song{"a", "A2", {}, {}, 3})).ok());
        QVERIFY(committedRows(s.db.filePath()).contains(QStringLiteral("songs|a|A2|||3")));
    }
}

// Two windows (or a window and the command line) creating playlists at the same moment: each
// group reads the largest key and inserts, and holds the write lock from its first statement,
// so every group commits and no two playlists share a key.
void TestServices::twoStoresCreatingPlaylistsAtOnceNeverShareAKey() {
    Store& s = *m_store;
    AppServices other({.databaseDirectory = s.dir.path(),
                       .localStoreDirectory = s.dir.filePath(QStringLiteral("documents"))});
    PlaylistService& otherPlaylists = other.playlistService();
    putSongs(s, {3, 2, 1});
    QCOMPARE(get(otherPlaylists.getPlayList()).size(), 0); // both connections open

    constexpr int perStore = 40;
    const SongList songs = songsByIds({"a", "b", "c"});
    QList<std::shared_ptr<Settled<void>>> outcomes;
    for (int i = 0; i < perStore; ++i) {
        for (PlaylistService* service : {&s.playlists, &otherPlaylists}) {
            auto outcome = std::make_shared<Settled<void>>();
            collect(service->createPlaylist(
                        Playlist{QStringLiteral("p%1-%2").arg(i).arg(outcomes.size()),
                                 QStringLiteral("Set")},
                        songs),
                    outcome, {});
            outcomes << outcome;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(outcomes.cbegin(), outcomes.cend(),
                                         [](const auto& outcome) { return outcome->finished; }),
                             30000);
    for (const auto& outcome : outcomes)
        QVERIFY2(outcome->ok(), qPrintable(outcome->why()));

    QList<qint64> keys;
    for (const Playlist& playlist : get(s.playlists.getPlayList()))
        keys << playlist.itemSort;
    QList<qint64> expected;
    for (qint64 key = 2 * perStore; key >= 1; --key)
        expected << key;
    QCOMPARE(keys, expected);
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
