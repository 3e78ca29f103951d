#include "ui_fixture.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "dao/dao_support.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/singletons.h"
#include "services/song_service.h"
#include "views/edit_playlist.h"
#include "views/new_playlist.h"
#include "views/playlist_songs.h"
#include "views/view_playlist_song.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// Keeps the storage queue waiting until released, so that a screen's read cannot finish before.
class StorageHold {
public:
    StorageHold() {
        auto gate = m_gate;
        dbProvider().run<int>(DatabaseProvider::Access::Read, QStringLiteral("held by the test"),
                              [gate](QSqlDatabase&) {
                                  gate->acquire();
                                  return 0;
                              });
    }
    ~StorageHold() { release(); }
    void release() {
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

struct Store : ScreenStore {
    // Songs "a", "b", ... named by their upper-case id, each with `source`.
    void putSongs(const QStringList& ids, const QString& source = QStringLiteral("[C]")) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            songDao.createSong(
                Song{ids[i], ids[i].toUpper(), QStringLiteral("artist"), source, ids.size() - i});
        db.drain();
    }
    // A playlist holding `members` top first, with the given position and key shifts.
    void putPlaylist(const QString& id, const QStringList& members, const QList<qint64>& positions,
                     const QList<qint64>& keys = {}, qint64 sort = 1) {
        playlistDao.createPlaylist(Playlist{id, id.toUpper(), sort});
        for (qsizetype i = 0; i < members.size(); ++i)
            relationDao.createRelation(
                RelateSongToPlaylist{members[i], id, keys.value(i), positions[i]});
        db.drain();
    }
    RelateSongToPlaylist relation(const QString& playlistId, const QString& songId) {
        db.drain();
        auto pending = relationDao.getRelation(playlistId, songId);
        pending.waitForFinished();
        return pending.result();
    }
    Playlist playlist(const QString& id) {
        db.drain();
        auto pending = playlistDao.getPlaylistById(id);
        pending.waitForFinished();
        return pending.result();
    }
    // "songId:key", top first.
    QStringList members(const QString& playlistId) {
        db.drain();
        auto pending = DaoSupport::selectAll<RelateSongToPlaylist>(
            db,
            QStringLiteral("SELECT * FROM relate_song_to_playlist WHERE playlistId = ? "
                           "ORDER BY itemSort DESC"),
            {playlistId});
        pending.waitForFinished();
        QStringList out;
        for (const RelateSongToPlaylist& r : pending.result())
            out << QStringLiteral("%1:%2").arg(r.songId).arg(r.songKey);
        return out;
    }
};

QStringList ids(const SongList& songs) {
    QStringList out;
    for (const Song& song : songs)
        out << song.songId;
    return out;
}

QVariantMap viewerArgument(const QString& songId, const QString& playlistId) {
    return {{QStringLiteral("songId"), songId}, {QStringLiteral("playlistId"), playlistId}};
}

} // namespace

class TestPlaylistScreens : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { openAppWindow(); }

    // The view-models over a database of their own.
    void chooserAddsEachSongOnce();
    void editorReorderAndRemove();
    void newPlaylistSaves_data();
    void newPlaylistSaves();
    void editPlaylistLoadsSavesDeletes();
    void viewerLoadsAndTitle();
    void keyDialog_data();
    void keyDialog();
    void viewerStepsThroughTheSet_data();
    void viewerStepsThroughTheSet();
    void keyShiftAppliedToChords();
    void keysPassToTheNextViewer();

    // The real screens in the application window.
    void editedPlaylistShownWithinOneCycle();
    void deleteReturnsToTheBottom();
    void rightArrowPlaysTheSet();
    void keysDuringASongChange_data();
    void keysDuringASongChange();

private:
    bool screenIs(const QString& name) const {
        return currentScreen() && currentScreen()->objectName() == name &&
               !m_stack->property("busy").toBool();
    }
    // A set "Set" of songs with the given names, in that order, with one-page sheets unless
    // `sources` says otherwise, and the given key shifts.
    QString seedSet(const QStringList& names, const QStringList& sources = {},
                    const QList<qint64>& keys = {}) {
        const QString playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        playlistDao().createPlaylist(Playlist{playlistId, QStringLiteral("Set"), 1});
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            songDao().createSong(Song{songId, names[i], QStringLiteral("artist"),
                                      sources.value(i, QStringLiteral("[C]")), i + 1});
            relateSongToPlaylistDao().createRelation(
                RelateSongToPlaylist{songId, playlistId, keys.value(i), names.size() - i});
        }
        dbProvider().drain();
        return playlistId;
    }
    QString songIdAt(const QString& playlistId, int position) {
        auto pending = songService().getSongsByPlaylistId(playlistId);
        pending.waitForFinished();
        return pending.result().value(position).songId;
    }
    QStringList shownRows(const QString& rowName) {
        QStringList names;
        for (QQuickItem* row : findAll(currentScreen(), rowName))
            if (row->isVisible())
                names << row->property("title").toString();
        return names;
    }
};

void TestPlaylistScreens::chooserAddsEachSongOnce() {
    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor(store.songs, store.playlists, store.navigator, store.snackBar);
    QSignalSpy opened(&editor, &PlaylistEditor::chooserRequested);
    QSignalSpy closed(&editor, &PlaylistEditor::chooserCloseRequested);

    editor.showSongCheckList();
    QCOMPARE(opened.size(), 1);
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    // Every opening asks for the songs again.
    store.songDao.createSong(Song{"d", "D", "artist", {}, 10});
    editor.showSongCheckList();
    QTRY_COMPARE(editor.getSongChoices().size(), 4);
    const QVariantMap first = editor.getSongChoices().first().toMap();
    QCOMPARE(first.value("text").toString(), QStringLiteral("D - artist"));

    // The search field narrows the entries; a narrowed row chooses the song behind it.
    SearchFilterModel* filter = editor.songChoiceFilter();
    filter->setSearchText(QStringLiteral("ｂ"));
    QCOMPARE(filter->rowCount(), 1);
    QVERIFY(editor.chooseSong(filter->sourceRow(0)));
    filter->setSearchText({});
    QCOMPARE(filter->rowCount(), 4);

    // Choices in song-list order: d, a, b, c. Choosing c, a, then c again.
    QCOMPARE(editor.songChoices().at(3).songId, QStringLiteral("c"));
    QVERIFY(editor.chooseSong(3));
    QVERIFY(editor.chooseSong(1));
    QVERIFY(!editor.chooseSong(3));
    QVERIFY(!editor.chooseSong(7));
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "c", "a"}));
    // The chooser closes after every click, also when nothing was added.
    QCOMPARE(closed.size(), 5);
}

void TestPlaylistScreens::editorReorderAndRemove() {
    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor(store.songs, store.playlists, store.navigator, store.snackBar);
    editor.showSongCheckList();
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    for (int i = 0; i < 3; ++i)
        editor.chooseSong(i);

    QVERIFY(editor.chosenSongsModel()->drop(0, 3)); // the first below the third
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "c", "a"}));
    editor.removeSong(1);
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "a"}));
    editor.removeSong(5);
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "a"}));
    // Nothing is written before a save.
    QVERIFY(store.members(editor.newPlaylistId()).isEmpty());
}

void TestPlaylistScreens::newPlaylistSaves_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one blank") << QStringLiteral(" ") << true;
    QTest::newRow("a name") << QStringLiteral("Live 夏") << true;
}

void TestPlaylistScreens::newPlaylistSaves() {
    QFETCH(QString, name);
    QFETCH(bool, saved);

    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor(store.songs, store.playlists, store.navigator, store.snackBar);
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    editor.showSongCheckList();
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    editor.chooseSong(1);
    editor.chooseSong(0);
    editor.setName(name);
    QVERIFY(editor.nameError().isEmpty()); // checked only on save

    QCOMPARE(editor.save(), saved);

    QCOMPARE(editor.nameError(),
             saved ? QString() : QStringLiteral("テキストを入力してください。"));
    QCOMPARE(replaces.size(), saved ? 1 : 0);
    QCOMPARE(store.snackBar.lastMessage(), saved ? QStringLiteral("追加しました") : QString());
    if (!saved) {
        QVERIFY(store.members(editor.newPlaylistId()).isEmpty());
        return;
    }
    QCOMPARE(replaces[0][1].toMap().value("routeName").toString(), QStringLiteral("/playlist"));
    QTRY_COMPARE(store.members(editor.newPlaylistId()), QStringList({"b:0", "a:0"}));
    auto pending = store.playlists.getPlaylistById(editor.newPlaylistId());
    pending.waitForFinished();
    QCOMPARE(pending.result().name, name);
}

void TestPlaylistScreens::editPlaylistLoadsSavesDeletes() {
    Store store;
    store.putSongs({"a", "b", "c", "d"});
    store.putPlaylist("p", {"a", "b", "c"}, {3, 2, 1}, {5, -2, 0});
    store.putPlaylist("q", {"a"}, {1}, {4}, 5);
    EditPlaylist editor(store.songs, store.playlists, store.navigator, store.snackBar);
    editor.setArgument(QStringLiteral("p"));
    editor.start();
    // Before the load there is nothing to update.
    editor.setName(QStringLiteral("early"));
    QVERIFY(!editor.save());
    QTRY_VERIFY(editor.isLoadFinished());
    QCOMPARE(editor.title(), QStringLiteral("P"));
    QCOMPARE(editor.name(), QStringLiteral("P"));
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"a", "b", "c"}));
    QCOMPARE(editor.getSongChoices().size(), 4);

    // Rename, take b out, add d, then save.
    editor.setName(QStringLiteral("Renamed"));
    QCOMPARE(editor.title(), QStringLiteral("P"));
    editor.removeSong(1);
    QVERIFY(editor.chooseSong(3));
    QSignalSpy closes(&store.navigator, &Navigator::closeRequested);
    QVERIFY(editor.save());
    QCOMPARE(closes.size(), 1);
    QCOMPARE(store.snackBar.lastMessage(), QStringLiteral("更新しました"));
    // The song that stays keeps its key; the new one starts at 0.
    QCOMPARE(store.members("p"), QStringList({"a:5", "c:0", "d:0"}));
    QCOMPARE(store.members("q"), QStringList({"a:4"}));

    QSignalSpy toBottom(&store.navigator, &Navigator::closeToBottomRequested);
    editor.deletePlaylist();
    QCOMPARE(toBottom.size(), 1);
    QTRY_VERIFY(store.members("p").isEmpty());
    QCOMPARE(store.members("q"), QStringList({"a:4"}));
    // The rest are renumbered from 1.
    QTRY_COMPARE(store.playlist("q").itemSort, qint64(1));
    auto pending = store.songs.getSongs();
    pending.waitForFinished();
    QCOMPARE(pending.result().size(), 4); // the songs stay
}

void TestPlaylistScreens::viewerLoadsAndTitle() {
    Store store;
    store.songDao.createSong(Song{"y", "Yesterday", "Anna", "[D]", 1});
    store.db.drain();
    store.putPlaylist("p", {"y"}, {1}, {-2});
    ViewPlaylistSong viewer(store.songs, store.playlists, store.relations, store.navigator,
                            store.snackBar);
    viewer.setArgument(viewerArgument("y", "p"));
    viewer.start();
    QCOMPARE(viewer.title(), QStringLiteral(" -  - "));
    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.title(), QStringLiteral("Yesterday - Anna - P"));
    QCOMPARE(viewer.keyShift(), -2);
    QVERIFY(viewer.previousSong().isEmpty());
    QVERIFY(viewer.nextSong().isEmpty());
}

void TestPlaylistScreens::keyDialog_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("steps"); // +1 plus, -1 minus, other values: the picker
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("save");

    QTest::newRow("plus three, saved") << 0 << QList<int>{1, 1, 1} << 3 << true;
    QTest::newRow("plus at +7") << 7 << QList<int>{1} << 7 << true;
    QTest::newRow("minus at -7") << -7 << QList<int>{-1, -1} << -7 << true;
    QTest::newRow("picker to -5, saved") << 2 << QList<int>{100 - 5} << -5 << true;
    QTest::newRow("picker beyond the range") << 0 << QList<int>{100 + 12} << 7 << true;
    QTest::newRow("changed, cancelled") << -2 << QList<int>{1, 1, 1, 1} << 2 << false;
}

void TestPlaylistScreens::keyDialog() {
    QFETCH(int, stored);
    QFETCH(QList<int>, steps);
    QFETCH(int, shown);
    QFETCH(bool, save);

    Store store;
    store.putSongs({"a", "b"});
    store.putPlaylist("p", {"a", "b"}, {2, 1}, {stored, 0});
    store.putPlaylist("q", {"a"}, {1}, {6});
    ViewPlaylistSong viewer(store.songs, store.playlists, store.relations, store.navigator,
                            store.snackBar);
    viewer.setArgument(viewerArgument("a", "p"));
    viewer.start();
    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.keyShift(), stored);
    QSignalSpy closes(&viewer, &ViewPlaylistSong::keyDialogCloseRequested);
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);

    for (int step : steps) {
        if (step == 1)
            viewer.increaseKey();
        else if (step == -1)
            viewer.decreaseKey();
        else
            viewer.setKeyShift(step - 100);
    }
    QCOMPARE(viewer.keyShift(), shown);

    if (save)
        viewer.saveKey();
    else
        viewer.cancelKey();

    QCOMPARE(closes.size(), 1);
    QCOMPARE(store.relation("p", "a").songKey, qint64(save ? shown : stored));
    QCOMPARE(store.relation("p", "a").itemSort, qint64(2));
    QCOMPARE(store.relation("q", "a").songKey, qint64(6)); // the other set keeps its own key
    if (save) {
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces[0][1].toMap().value("argument").toMap(), viewerArgument("a", "p"));
    } else {
        QCOMPARE(viewer.keyShift(), stored);
        QCOMPARE(replaces.size(), 0);
    }
}

// A set a, b, c, d whose position keys have gaps (deleted songs): 9, 7, 4, 1. Songs a and c
// have two pages.
void TestPlaylistScreens::viewerStepsThroughTheSet_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("turns");      // page turns before the song change
    QTest::addColumn<QString>("opened"); // empty: nothing opens

    QTest::newRow("next across a gap, after two pages") << "a" << true << 1 << "b";
    QTest::newRow("next from a one-page song") << "b" << true << 0 << "c";
    QTest::newRow("previous across a gap") << "c" << false << 0 << "b";
    QTest::newRow("previous of the first song") << "a" << false << 0 << "";
    QTest::newRow("next of the last song") << "d" << true << 0 << "";
}

void TestPlaylistScreens::viewerStepsThroughTheSet() {
    QFETCH(QString, start);
    QFETCH(bool, forward);
    QFETCH(int, turns);
    QFETCH(QString, opened);

    Store store;
    const QString twoPages = QStringLiteral("[C]\n[nextpage]\n[G]");
    for (const QString& id : {"a", "b", "c", "d"})
        store.songDao.createSong(Song{id, id.toUpper(), "artist",
                                      id == "a" || id == "c" ? twoPages : QString("[D]"), 1});
    store.putPlaylist("p", {"a", "b", "c", "d"}, {9, 7, 4, 1});
    ViewPlaylistSong viewer(store.songs, store.playlists, store.relations, store.navigator,
                            store.snackBar);
    viewer.setArgument(viewerArgument(start, "p"));
    viewer.setWindowSize({1200, 800});
    viewer.start();
    QTRY_VERIFY(viewer.isLoadFinished());
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    QSignalSpy pageTurns(&viewer, &ViewPlaylistSong::turnRequested);

    for (int i = 0; i < turns; ++i) {
        forward ? viewer.setNext() : viewer.setPrev();
        viewer.turnFinished();
    }
    QCOMPARE(pageTurns.size(), turns);
    QCOMPARE(replaces.size(), 0);
    forward ? viewer.setNext() : viewer.setPrev();

    QCOMPARE(pageTurns.size(), turns);
    QCOMPARE(replaces.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty()) {
        const QVariantMap page = replaces[0][1].toMap();
        QCOMPARE(page.value("routeName").toString(), QStringLiteral("/playlist-view"));
        QCOMPARE(page.value("argument").toMap(), viewerArgument(opened, "p"));
    }
}

void TestPlaylistScreens::keyShiftAppliedToChords() {
    Store store;
    store.songDao.createSong(Song{"s", "S", "artist", "[D|F#m][Bb/D]", 1});
    store.db.drain();
    store.putPlaylist("down", {"s"}, {1}, {-2});
    store.putPlaylist("up", {"s"}, {1}, {3});
    for (const auto& [playlist, expected] :
         {std::pair{QString("down"), QStringList{"C", "Em", "G#/C"}},
          std::pair{QString("up"), QStringList{"F", "Am", "C#/F"}}}) {
        ViewPlaylistSong viewer(store.songs, store.playlists, store.relations, store.navigator,
                                store.snackBar);
        viewer.setArgument(viewerArgument("s", playlist));
        viewer.setWindowSize({1200, 800});
        viewer.start();
        QTRY_COMPARE(viewer.pageCount(), 1);
        const QList<ChordSheetCell>& cells = viewer.pages()[0].rows[0].cells;
        QCOMPARE((QStringList{cells[0].slotTexts[0], cells[0].slotTexts[1], cells[1].slotTexts[0]}),
                 expected);
    }
}

// Keys pressed on a viewer before its song is shown act in order; those left after it has asked
// for the next song act on the viewer that opens it, not on any other.
void TestPlaylistScreens::keysPassToTheNextViewer() {
    Store store;
    store.songDao.createSong(Song{"a", "A", "artist", "[C]", 2});
    store.songDao.createSong(Song{"b", "B", "artist", "[D]\n[nextpage]\n[E]\n[nextpage]\n[F]", 1});
    store.putPlaylist("p", {"a", "b"}, {2, 1});
    const auto makeViewer = [&](const QString& songId) {
        auto viewer = std::make_unique<ViewPlaylistSong>(
            store.songs, store.playlists, store.relations, store.navigator, store.snackBar);
        viewer->setArgument(viewerArgument(songId, "p"));
        viewer->setWindowSize({1200, 800});
        viewer->setFit(true); // the keys only turn: no view needs to draw the pages
        return viewer;
    };
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    auto first = makeViewer("a");
    first->start();
    for (int press = 0; press < 3; ++press)
        first->pageDown();
    QTRY_COMPARE(replaces.size(), 1); // the one page of "a", then on to "b"
    first->pageDown();                // a fourth press, still on the old viewer

    auto other = makeViewer("a"); // another song's viewer takes none of them
    other->start();
    QTRY_VERIFY(other->isLoadFinished());
    QCOMPARE(other->currentPage(), 0);
    QCOMPARE(replaces.size(), 1);

    auto next = makeViewer("b");
    next->start();
    QTRY_VERIFY(next->isLoadFinished());
    QCOMPARE(next->pageCount(), 3);
    QCOMPARE(next->currentPage(), 2);
}

void TestPlaylistScreens::editedPlaylistShownWithinOneCycle() {
    const QString playlistId = seedSet({"One", "Two", "Three"});
    navigator().resetToHome();
    navigator().push("/playlist-songs", playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QQuickItem* songsScreen = currentScreen();
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Two", "Three"}));
    QCOMPARE(songsScreen->property("title").toString(), QStringLiteral("Set"));

    STEP(click(findItem(songsScreen, "editAction")));
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    auto* editor = currentScreen()->findChild<EditPlaylist*>();
    QVERIFY(editor);
    QTRY_COMPARE(editor->chosenSongs().size(), 3);
    editor->setName(QStringLiteral("Renamed"));
    editor->removeSong(1);
    STEP(click(findItem(currentScreen(), "saveButton")));
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QCOMPARE(currentScreen(), songsScreen);

    // No action: the cycle brings the stored playlist back within one load.
    auto* model = songsScreen->findChild<PlaylistSongs*>();
    const int loadsAtReturn = model->loadsEnded();
    QTRY_COMPARE(songsScreen->property("title").toString(), QStringLiteral("Renamed"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Three"}));
    QVERIFY2(model->loadsEnded() - loadsAtReturn <= 2,
             qPrintable(QString::number(model->loadsEnded() - loadsAtReturn)));
}

void TestPlaylistScreens::deleteReturnsToTheBottom() {
    const QString playlistId = seedSet({"Kept"});
    navigator().resetToHome();
    navigator().push("/playlist");
    navigator().push("/playlist-songs", playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    navigator().push("/playlist-edit", playlistId);
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    QCOMPARE(m_stack->property("depth").toInt(), 4);

    STEP(click(findItem(currentScreen(), "deleteAction")));
    STEP(click(findItem(m_window->contentItem(), "confirmNo")));
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    STEP(click(findItem(currentScreen(), "deleteAction")));
    STEP(click(findItem(m_window->contentItem(), "confirmYes")));
    QTRY_VERIFY(screenIs("homeScreen"));
    QCOMPARE(m_stack->property("depth").toInt(), 1);
    dbProvider().drain();
    auto pending = playlistService().getPlaylistById(playlistId);
    pending.waitForFinished();
    QVERIFY(pending.result().isEmpty());
    // The song stays.
    auto songs = songService().getSongs();
    songs.waitForFinished();
    QVERIFY(std::any_of(songs.result().cbegin(), songs.result().cend(),
                        [](const Song& s) { return s.songName == QStringLiteral("Kept"); }));
}

void TestPlaylistScreens::rightArrowPlaysTheSet() {
    const QString playlistId = seedSet({"First", "Second", "Third"});
    navigator().resetToHome();
    navigator().push("/playlist-songs", playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QTRY_COMPARE(shownRows("playlistSongRow").size(), 3);
    STEP(click(findAll(currentScreen(), "playlistSongRow").first()));
    for (const QString& name : {"First", "Second", "Third"}) {
        QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
        QTRY_COMPARE(currentScreen()->property("title").toString(), name + " - artist - Set");
        // No click: the new viewer has the keys.
        QTest::keyClick(m_window, Qt::Key_Right);
    }
    // Past the last song the viewer stays; Left goes back song by song.
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Third - artist - Set"));
    QTest::keyClick(m_window, Qt::Key_Left);
    QTRY_COMPARE(currentScreen()->property("title").toString(),
                 QStringLiteral("Second - artist - Set"));
}

// Page keys pressed at the end of a song while the next one opens are kept and act on it once
// it is drawn: a double tap ends on the next song's second page. The viewer shows its own key
// shift, and on a song's last page the next song with its shift.
void TestPlaylistScreens::keysDuringASongChange_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("slowRead"); // the next song's read waits until all are pressed
    QTest::addColumn<int>("page");      // where the next song ends up

    QTest::newRow("double tap") << 2 << false << 1;
    QTest::newRow("three presses while it reads") << 3 << true << 2;
}

void TestPlaylistScreens::keysDuringASongChange() {
    QFETCH(int, presses);
    QFETCH(bool, slowRead);
    QFETCH(int, page);

    const QString threeShort = QStringLiteral("[D]\n[nextpage]\n[E]\n[nextpage]\n[F]");
    const QString playlistId =
        seedSet({"Opener", "Middle", "Closer"}, {"[C]", threeShort, "[G]"}, {0, -3, 2});
    navigator().resetToHome();
    navigator().push("/playlist-view", viewerArgument(songIdAt(playlistId, 0), playlistId));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QQuickItem* first = currentScreen();
    auto* viewer = first->findChild<ViewPlaylistSong*>();
    QTRY_COMPARE(viewer->pageCount(), 1);
    QTRY_VERIFY(findItem(first, "pageArea")->hasActiveFocus());
    QTRY_COMPARE(findItem(first, "footnote")->property("text").toString(),
                 QStringLiteral("次の曲: Middle  -3"));
    QVERIFY(!findItem(first, "keyShiftLabel")); // a shift of 0 is not shown

    std::optional<StorageHold> hold;
    if (slowRead)
        hold.emplace();
    for (int press = 0; press < presses; ++press)
        QTest::keyClick(m_window, Qt::Key_PageDown);
    if (hold)
        hold->release();

    QTRY_VERIFY(currentScreen() != first && screenIs("viewPlaylistSongScreen"));
    auto* next = currentScreen()->findChild<ViewPlaylistSong*>();
    QTRY_COMPARE(next->pageCount(), 3);
    QCOMPARE(next->song().songName, QStringLiteral("Middle"));
    QTRY_COMPARE(next->currentPage(), page);
    QQuickItem* pageView = findItem(currentScreen(), "pageView");
    QTRY_COMPARE(pageView->property("contentX").toReal(), page * pageView->width());
    QCOMPARE(findItem(currentScreen(), "keyShiftLabel")->property("text").toString(),
             QStringLiteral("-3"));
    QCOMPARE(findItem(currentScreen(), "pageIndicator")->property("text").toString(),
             QStringLiteral("%1 / 3").arg(page + 1));
    // The next song's name shows on the last page only.
    QCOMPARE(next->nextSongNote().isEmpty(), page != 2);
    if (page == 2)
        QTRY_COMPARE(next->nextSongNote(), QStringLiteral("次の曲: Closer  +2"));
    QCOMPARE(next->currentPage(), page); // nothing more arrives
}

QTEST_MAIN(TestPlaylistScreens)
#include "tst_playlist_screens.moc"
