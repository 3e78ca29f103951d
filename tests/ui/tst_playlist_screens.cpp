#include "ui/page_key_press.h"
#include "ui_fixture.h"

#include "app/route_table.h"
#include "core/raw_query.h"
#include "core/write_probe.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "dao/dao_support.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"
#include "util/key_shift.h"
#include "views/edit_playlist.h"
#include "views/home.h"
#include "views/new_playlist.h"
#include "views/playlist_all.h"
#include "views/playlist_songs.h"
#include "views/save_target.h"
#include "views/view_song.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

#include <memory>
#include <optional>

// Registers the statically linked QML module, without which the window's QML could not find its
// types.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

// Records the addresses handed to the browser instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls its handler by method name through the meta-object, so this has to be
    // a slot that takes a single QUrl.
    void open(const QUrl& url) { opened << url; }
};

namespace {

// Keeps the storage queue waiting until released, so that a screen's read cannot finish before.
class StorageHold {
public:
    // The job waits on its own shared copy of the semaphore, so the semaphore outlives this object
    // if the job is still waking up. Nothing may drain the queue before release(), since this job
    // stands ahead of the drain.
    explicit StorageHold(DatabaseProvider& db) {
        auto gate = m_gate;
        db.run<int>(DatabaseProvider::Access::Read, QStringLiteral("held by the test"),
                    [gate](QSqlDatabase&) {
                        gate->acquire();
                        return 0;
                    });
    }
    ~StorageHold() { release(); }
    void release() {
        // The flag keeps a second call, such as the destructor's after an explicit release, from
        // adding another permit to the semaphore.
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    // Starts with no permits, so acquire() blocks the job until release() adds one.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// Fills a test's own database and reads it back. The helpers drain the queue, so what they write
// is stored on return and what they read includes earlier writes.
struct Store : ScreenStore {
    // Songs "a", "b", ... named by their upper-case id, each with `source`.
    void putSongs(const QStringList& ids, const QString& source = QStringLiteral("[C]")) {
        // The last value falls from the number of ids to 1, so three songs get 3, 2, 1 and the
        // first id comes first in the song list.
        for (qsizetype i = 0; i < ids.size(); ++i)
            songDao.createSong(
                Song{ids[i], ids[i].toUpper(), QStringLiteral("artist"), source, ids.size() - i});
        db.drain();
    }
    // A playlist holding `members` top first, with the given position and key shifts.
    void putPlaylist(const QString& id, const QStringList& members, const QList<qint64>& positions,
                     const QList<qint64>& keys = {}, qint64 sort = 1) {
        // positions needs an entry for each member, while a missing key shift counts as 0, because
        // QList::value() returns a default for an index out of range.
        playlistDao.createPlaylist(Playlist{id, id.toUpper(), sort});
        for (qsizetype i = 0; i < members.size(); ++i)
            relationDao.createRelation(
                RelateSongToPlaylist{members[i], id, keys.value(i), positions[i]});
        db.drain();
    }
    // Gives the stored link between one set and one song, which carries the key shift and the
    // position.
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
        // Read straight from the table, past the services, so that the test sees what was stored.
        // The larger position is nearer the top: positions 3, 2, 1 with keys 5, -2, 0 give "a:5",
        // "b:-2", "c:0".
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

// Reduces songs to their ids in list order, so that a failing comparison prints something short.
QStringList ids(const SongList& songs) {
    QStringList out;
    for (const Song& song : songs)
        out << song.songId;
    return out;
}

// Builds the argument of the set viewer's route. Tests use it both to open a viewer and to compare
// with the argument of a navigation request.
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
    void saveShowsSuccessOnlyOnceStored_data();
    void saveShowsSuccessOnlyOnceStored();
    void viewerLoadsAndTitle();
    void keyDialog_data();
    void keyDialog();
    void viewerStepsThroughTheSet_data();
    void viewerStepsThroughTheSet();
    void keyShiftAppliedToChords();
    void keysPassToTheNextViewer();

    // The real screens in the application window.
    void editedPlaylistShownWithinOneCycle();
    void outsideChangeShownIdleScreenSleeps();
    void pageUpAcrossASongChange_data();
    void pageUpAcrossASongChange();
    void deleteReturnsToTheBottom();
    void rightArrowPlaysTheSet();
    void keysComeBackAfterEachOverlay_data();
    void keysComeBackAfterEachOverlay();
    void routeStackHoldsOneCopy();
    void goneSetOrSongGoesBack_data();
    void goneSetOrSongGoesBack();
    void keyDialogInTheWindow_data();
    void keyDialogInTheWindow();
    void keyPickerRowsAndWheel();
    void capoInTheKeyDialog();
    void chooserAddsTheSongShownAfterASearch();
    void rowsShowTheirKeyShift();
    void setSavedAsChordPro();
    void keysDuringASongChange_data();
    void keysDuringASongChange();
    void spellingFromTheDrawer();
    void viewerNotesFollowTheLanguage();
    void setAtAGlance();
    void equalNamesToldApart();

private:
    // The page has to be on top and the stack's transition over, since input sent during a
    // transition may not reach the page. The first condition guards against an empty stack.
    bool screenIs(const QString& name) const {
        return currentScreen() && currentScreen()->objectName() == name &&
               !m_stack->property("busy").toBool();
    }
    // A set "Set" of songs with the given names, in that order, with one-page sheets unless
    // `sources` says otherwise, and the given key shifts.
    QString seedSet(const QStringList& names, const QStringList& sources = {},
                    const QList<qint64>& keys = {}) {
        // New ids for the set and its songs let several tests use the name "Set" and the same song
        // names in one database.
        const QString playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        services().playlistDao().createPlaylist(Playlist{playlistId, QStringLiteral("Set"), 1});
        // Positions run from the number of names down to 1, so the first name is at the top of the
        // set. Missing sources and keys fall back to a single chord and to 0.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            services().songDao().createSong(Song{songId, names[i], QStringLiteral("artist"),
                                                 sources.value(i, QStringLiteral("[C]")), i + 1});
            services().relateSongToPlaylistDao().createRelation(
                RelateSongToPlaylist{songId, playlistId, keys.value(i), names.size() - i});
        }
        // The set has to be complete before a screen is opened on it, as the screen could
        // otherwise read part of it.
        services().databaseProvider().drain();
        return playlistId;
    }
    // The songs screen of a new set, then the viewer of its first song, its keys ready.
    QString openSetViewer(const QString& source, const QList<qint64>& keys = {});
    // Page Down turns the shown viewer's page from `from` to `from + 1`.
    void pageDownTurns(int from);
    // Lists the route names from the bottom of the stack to the top. A page that the stack does
    // not hand out gives an empty name, so the comparison fails visibly instead of crashing.
    QStringList routesOnStack() const {
        QStringList routes;
        for (int i = 0; i < m_stack->property("depth").toInt(); ++i) {
            QQuickItem* page = nullptr;
            QMetaObject::invokeMethod(m_stack, "get", Q_RETURN_ARG(QQuickItem*, page),
                                      Q_ARG(int, i));
            routes << (page ? page->property("routeName").toString() : QString());
        }
        return routes;
    }
    // Positions count from 0 at the top of the set. One beyond the end gives an empty id, since
    // value() returns a default Song.
    QString songIdAt(const QString& playlistId, int position) {
        auto pending = services().songService().getSongsByPlaylistId(playlistId);
        pending.waitForFinished();
        return pending.result().value(position).songId;
    }
    // Invisible rows are skipped, so the result is the titles a user would see, in the order the
    // items are found.
    QStringList shownRows(const QString& rowName) {
        QStringList names;
        for (QQuickItem* row : findAll(currentScreen(), rowName))
            if (row->isVisible())
                names << row->property("title").toString();
        return names;
    }
};

// Covers loading, searching and choosing in the chooser dialog at the level of the view-model,
// including a song chosen twice and an index that does not exist.
void TestPlaylistScreens::chooserAddsEachSongOnce() {
    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor;
    editor.setApp(&store.app);
    QSignalSpy opened(&editor, &PlaylistEditor::chooserRequested);
    QSignalSpy closed(&editor, &PlaylistEditor::chooserCloseRequested);

    editor.showSongCheckList();
    // The dialog is asked to open at once, while the songs arrive later and have to be waited for.
    QCOMPARE(opened.size(), 1);
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    // Every opening asks for the songs again.
    store.songDao.createSong(Song{"d", "D", "artist", {}, 10});
    editor.showSongCheckList();
    // D was stored with 10 as its last value, above the 3, 2, 1 of the others, so it heads the
    // list.
    QTRY_COMPARE(editor.getSongChoices().size(), 4);
    const QVariantMap first = editor.getSongChoices().first().toMap();
    QCOMPARE(first.value("text").toString(), QStringLiteral("D - artist"));

    // The search field narrows the entries; a narrowed row chooses the song behind it.
    SearchFilterModel* filter = editor.songChoiceFilter();
    // The search text is a full-width letter, and it has to find the song B, so the filter ignores
    // both width and case.
    filter->setSearchText(QStringLiteral("ｂ"));
    QCOMPARE(filter->rowCount(), 1);
    // The choices are d, a, b, c, so filtered row 0 stands for source row 2. Passing the filtered
    // row unmapped would choose d.
    QVERIFY(editor.chooseSong(filter->sourceRow(0)));
    filter->setSearchText({});
    QCOMPARE(filter->rowCount(), 4);

    // Choices in song-list order: d, a, b, c. Choosing c, a, then c again.
    QCOMPARE(editor.songChoices().at(3).songId, QStringLiteral("c"));
    QVERIFY(editor.chooseSong(3));
    QVERIFY(editor.chooseSong(1));
    // c is already chosen, so it is refused, and the next line tries an index past the four
    // choices. Both return false and leave the chosen songs as they are.
    QVERIFY(!editor.chooseSong(3));
    QVERIFY(!editor.chooseSong(7));
    // Chosen songs keep the order in which they were chosen, not the order of the song list.
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "c", "a"}));
    // The chooser closes after every click, also when nothing was added.
    QCOMPARE(closed.size(), 5);
}

// Works on the chosen songs in memory: moving, removing, and removing at an index that does not
// exist.
void TestPlaylistScreens::editorReorderAndRemove() {
    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor;
    editor.setApp(&store.app);
    editor.showSongCheckList();
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    for (int i = 0; i < 3; ++i)
        editor.chooseSong(i);

    // The second argument is a gap between rows, counted before the move: gap 3 lies below the
    // third row, so a, b, c becomes b, c, a.
    QVERIFY(editor.chosenSongsModel()->drop(0, 3)); // the first below the third
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "c", "a"}));
    // Index 1 refers to the order after the move, so it takes out c.
    editor.removeSong(1);
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "a"}));
    // There are two songs left, so index 5 has nothing to remove and is ignored.
    editor.removeSong(5);
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"b", "a"}));
    // Nothing is written before a save.
    QVERIFY(store.members(editor.newPlaylistId()).isEmpty());
}

void TestPlaylistScreens::newPlaylistSaves_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");

    QTest::newRow("empty") << QString() << false;
    // A blank counts as a name; the check refuses the empty text and does not trim.
    QTest::newRow("one blank") << QStringLiteral(" ") << true;
    QTest::newRow("a name") << QStringLiteral("Live 夏") << true;
}

// Saves a new playlist under different names. A refused name has to leave no trace: no navigation,
// no message, no stored member.
void TestPlaylistScreens::newPlaylistSaves() {
    QFETCH(QString, name);
    QFETCH(bool, saved);

    Store store;
    store.putSongs({"a", "b", "c"});
    NewPlaylist editor;
    editor.setApp(&store.app);
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    editor.showSongCheckList();
    QTRY_COMPARE(editor.getSongChoices().size(), 3);
    // Chosen against the list order, b before a, so that the stored order can be told from that of
    // the song list.
    editor.chooseSong(1);
    editor.chooseSong(0);
    editor.setName(name);
    QVERIFY(editor.nameError().isEmpty()); // checked only on save

    // The result says whether the name was accepted and the save begun; the writing itself ends
    // later and is waited for below.
    QCOMPARE(editor.save(), saved);

    QCOMPARE(editor.nameError(),
             saved ? QString() : QStringLiteral("テキストを入力してください。"));
    if (!saved) {
        QCOMPARE(replaces.size(), 0);
        QCOMPARE(store.snackBar.lastMessage(), QString());
        QVERIFY(store.members(editor.newPlaylistId()).isEmpty());
        return;
    }
    // The screen leaves once the playlist is stored.
    QTRY_COMPARE(replaces.size(), 1);
    QCOMPARE(store.snackBar.lastMessage(), QStringLiteral("追加しました"));
    // The second argument of the signal is a map describing the page to open. A new playlist leads
    // to the list of playlists.
    QCOMPARE(replaces[0][1].toMap().value("routeName").toString(), RouteName::playlists);
    // The id was fixed before the save, so the test can look the set up by it. New members start
    // with a key shift of 0.
    QTRY_COMPARE(store.members(editor.newPlaylistId()), QStringList({"b:0", "a:0"}));
    auto pending = store.playlists.getPlaylistById(editor.newPlaylistId());
    pending.waitForFinished();
    QCOMPARE(pending.result().name, name);
}

// Takes one playlist through loading, an edit, a save and its deletion, while a second one shares
// a song with it and shows what has to stay untouched.
void TestPlaylistScreens::editPlaylistLoadsSavesDeletes() {
    Store store;
    store.putSongs({"a", "b", "c", "d"});
    // The song a is in both sets with different keys, 5 here and 4 in q, because a key belongs to
    // the pair of set and song.
    store.putPlaylist("p", {"a", "b", "c"}, {3, 2, 1}, {5, -2, 0});
    store.putPlaylist("q", {"a"}, {1}, {4}, 5);
    EditPlaylist editor;
    editor.setApp(&store.app);
    editor.setArgument(QStringLiteral("p"));
    editor.start();
    // Before the load there is nothing to update.
    editor.setName(QStringLiteral("early"));
    // Refused while the load is pending, since a save now would replace the stored members with an
    // empty list.
    QVERIFY(!editor.save());
    QTRY_VERIFY(editor.isLoadFinished());
    QCOMPARE(editor.title(), QStringLiteral("P"));
    // The load has replaced the name typed before it.
    QCOMPARE(editor.name(), QStringLiteral("P"));
    QCOMPARE(ids(editor.chosenSongs()), QStringList({"a", "b", "c"}));
    QCOMPARE(editor.getSongChoices().size(), 4);

    // Rename, take b out, add d, then save.
    editor.setName(QStringLiteral("Renamed"));
    // The title keeps the stored name while the name field is edited.
    QCOMPARE(editor.title(), QStringLiteral("P"));
    // Removes b, at index 1 of the chosen songs. The index 3 on the next line belongs to the song
    // choices a, b, c, d instead, so it adds d.
    editor.removeSong(1);
    QVERIFY(editor.chooseSong(3));
    QSignalSpy closes(&store.navigator, &Navigator::closeRequested);
    QVERIFY(editor.save());
    // An edited playlist closes its page, which leads back to the page below, where a new one asks
    // for a replacement.
    QTRY_COMPARE(closes.size(), 1);
    QCOMPARE(store.snackBar.lastMessage(), QStringLiteral("更新しました"));
    // The song that stays keeps its key; the new one starts at 0.
    QCOMPARE(store.members("p"), QStringList({"a:5", "c:0", "d:0"}));
    // The same song in the other set keeps its own key.
    QCOMPARE(store.members("q"), QStringList({"a:4"}));

    QSignalSpy toBottom(&store.navigator, &Navigator::closeToBottomRequested);
    // Deletes p with its member links and leads back to the bottom of the stack. q, stored with a
    // sort value of 5, becomes number 1 as the only playlist left.
    editor.deletePlaylist();
    QTRY_COMPARE(toBottom.size(), 1);
    QTRY_VERIFY(store.members("p").isEmpty());
    QCOMPARE(store.members("q"), QStringList({"a:4"}));
    // The rest are renumbered from 1.
    QTRY_COMPARE(store.playlist("q").itemSort, qint64(1));
    auto pending = store.songs.getSongs();
    pending.waitForFinished();
    QCOMPARE(pending.result().size(), 4); // the songs stay
}

// Crosses adding and editing with a store that accepts or refuses writes, as the two editors
// announce their success in a different order.
void TestPlaylistScreens::saveShowsSuccessOnlyOnceStored_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("refused"); // the store has become read-only

    QTest::newRow("add") << false << false;
    QTest::newRow("add, read-only store") << false << true;
    QTest::newRow("update") << true << false;
    QTest::newRow("update, read-only store") << true << true;
}

// The success message and the navigation come only once the playlist is stored, as another
// program reads the file; a refused write shows neither and keeps what the user typed and chose.
// A second press while the first save is written is ignored.
void TestPlaylistScreens::saveShowsSuccessOnlyOnceStored() {
    QFETCH(bool, editing);
    QFETCH(bool, refused);

    QStringList events; // each with the stored name as another connection saw it at that moment
    Store store;
    store.putSongs({"a", "b"});
    store.putPlaylist("p", {"a"}, {1});
    std::unique_ptr<PlaylistEditor> editor;
    QString playlistId = QStringLiteral("p");
    // Both kinds of editor are prepared through their own type and then handled through the common
    // base. Each is loaded before the store can be made read-only.
    if (editing) {
        auto edit = store.screen<EditPlaylist>();
        edit->setArgument(playlistId);
        edit->start();
        QTRY_VERIFY(edit->isLoadFinished());
        QCOMPARE(edit->name(), QStringLiteral("P"));
        editor = std::move(edit);
    } else {
        auto add = store.screen<NewPlaylist>();
        // Taken before the pointer is moved to the base type; storedName() needs the id to find
        // the new row.
        playlistId = add->newPlaylistId();
        add->showSongCheckList();
        QTRY_COMPARE(add->getSongChoices().size(), 2);
        editor = std::move(add);
    }
    // Chooses b. The edited playlist already holds a, so it now has two songs, and the new one has
    // just b.
    editor->chooseSong(1);
    editor->setName(QStringLiteral("Typed"));
    const SongList chosen = editor->chosenSongs();
    // Done after the preparation above, whose own writes have to succeed.
    if (refused)
        refuseWrites(store.db);

    // Reads through a connection of its own, so it sees committed data alone. A playlist that is
    // not stored yet gives an empty string.
    const auto storedName = [&] {
        return committedValue(store.db.filePath(),
                              QStringLiteral("SELECT name FROM playlists WHERE playlistId = '%1'")
                                  .arg(playlistId))
            .toString();
    };
    // Owns the connections below, whose functions refer to locals of this test. Being declared
    // after those locals, it is destroyed first, so no signal can reach a function whose variables
    // have gone.
    QObject watcher;
    // The stored name is read while the signal is delivered, so an event that comes before the
    // commit would show the old or an empty name after its "|".
    connect(&store.snackBar, &SnackBarHost::messagePosted, &watcher,
            [&](const QString& message) { events << message + "|" + storedName(); });
    connect(&store.navigator, &Navigator::replaceRequested, &watcher,
            [&] { events << "replace|" + storedName(); });
    connect(&store.navigator, &Navigator::closeRequested, &watcher,
            [&] { events << "close|" + storedName(); });

    {
        // With the queue held, the write cannot finish, which gives time to press again and to
        // look at the state in between.
        QueueHold hold(store.db);
        QVERIFY(editor->save());
        QVERIFY(!editor->save()); // pressed again while the first is written
        // Delivers whatever is pending, so that a message or navigation sent too early would turn
        // up in events.
        QCoreApplication::processEvents();
        QCOMPARE(events, QStringList());
        QVERIFY(editor->isWriting());
    }
    // The hold ends with the block above, and the write then either succeeds or is refused.
    QTRY_VERIFY(!editor->isWriting());

    if (refused) {
        QCOMPARE(events, QStringList());
        // After a refusal an edited playlist still has its old name on disk, and a new one has no
        // row at all.
        QCOMPARE(storedName(), editing ? QStringLiteral("P") : QString());
        QCOMPARE(editor->name(), QStringLiteral("Typed"));
        QCOMPARE(ids(editor->chosenSongs()), ids(chosen));
        QVERIFY(editor->nameError().isEmpty());
        return;
    }
    // An edit shows its message and then closes the page; a new playlist asks for the next page
    // first and then shows its message. Both have to find the name "Typed" already stored.
    const QStringList expected = editing ? QStringList{"更新しました|Typed", "close|Typed"}
                                         : QStringList{"replace|Typed", "追加しました|Typed"};
    QCOMPARE(events, expected);
}

void TestPlaylistScreens::viewerLoadsAndTitle() {
    Store store;
    store.songDao.createSong(Song{"y", "Yesterday", "Anna", "[D]", 1});
    store.songDao.createSong(Song{"n", "Nameless", "", "[D]", 2});
    store.db.drain();
    store.putPlaylist("p", {"y", "n"}, {2, 1}, {-2, 0});
    ViewSong viewer;
    viewer.setApp(&store.app);
    viewer.setArgument(viewerArgument("y", "p"));
    viewer.start();
    QCOMPARE(viewer.title(), QString()); // no bare separators before the load
    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.title(), QStringLiteral("Yesterday - Anna - P"));
    QCOMPARE(viewer.keyShift(), -2);
    QVERIFY(viewer.previousSong().isEmpty());
    QCOMPARE(viewer.nextSong().songId, QStringLiteral("n"));

    // A song without an artist leaves the empty part out.
    ViewSong second;
    second.setApp(&store.app);
    second.setArgument(viewerArgument("n", "p"));
    second.start();
    QTRY_VERIFY(second.isLoadFinished());
    QCOMPARE(second.title(), QStringLiteral("Nameless - P"));
}

// Saving and cancelling are tried from different stored keys, including steps that would leave the
// range from -7 to 7.
void TestPlaylistScreens::keyDialog_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("steps"); // +1 plus, -1 minus, other values: the picker
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("save");

    QTest::newRow("plus three, saved") << 0 << QList<int>{1, 1, 1} << 3 << true;
    QTest::newRow("plus at +7") << 7 << QList<int>{1} << 7 << true;
    QTest::newRow("minus at -7") << -7 << QList<int>{-1, -1} << -7 << true;
    // Picker values carry an offset of 100 so that they cannot be mistaken for the steps +1 and
    // -1: 100 - 5 stands for picking -5.
    QTest::newRow("picker to -5, saved") << 2 << QList<int>{100 - 5} << -5 << true;
    // Stands for picking 12, which is limited to 7.
    QTest::newRow("picker beyond the range") << 0 << QList<int>{100 + 12} << 7 << true;
    // Four steps up from -2 show 2, and cancelling goes back to -2.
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
    ViewSong viewer;
    viewer.setApp(&store.app);
    viewer.setArgument(viewerArgument("a", "p"));
    viewer.start();
    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.keyShift(), stored);
    QSignalSpy closes(&viewer, &ViewSong::keyDialogCloseRequested);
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
        // Laid out again in place once stored, in the new shift.
        QTRY_COMPARE(viewer.relation().songKey, qint64(shown));
        QCOMPARE(viewer.keyShiftText(), KeyShift::signedShift(shown));
    } else {
        QCOMPARE(viewer.keyShift(), stored);
        QCOMPARE(viewer.relation().songKey, qint64(stored));
    }
    QCOMPARE(replaces.size(), 0);
}

// A set a, b, c, d whose position keys have gaps (deleted songs): 9, 7, 4, 1. Songs a and c
// have two pages.
void TestPlaylistScreens::viewerStepsThroughTheSet_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("turns");      // page turns before the song change
    QTest::addColumn<QString>("opened"); // empty: nothing opens

    // Song a has two pages, so one turn comes before the step that leaves it.
    QTest::newRow("next across a gap, after two pages") << "a" << true << 1 << "b";
    QTest::newRow("next from a one-page song") << "b" << true << 0 << "c";
    // From the first page of c, going back leads to the song before without a page turn.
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
    ViewSong viewer;
    viewer.setApp(&store.app);
    viewer.setArgument(viewerArgument(start, "p"));
    viewer.sheet()->setWindowSize({1200, 800});
    viewer.start();
    QTRY_VERIFY(viewer.isLoadFinished());
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    QSignalSpy pageTurns(viewer.sheet(), &ChordSheetPages::turnRequested);

    for (int i = 0; i < turns; ++i) {
        forward ? viewer.sheet()->setNext() : viewer.sheet()->setPrev();
        viewer.sheet()->turnFinished();
    }
    QCOMPARE(pageTurns.size(), turns);
    QCOMPARE(replaces.size(), 0);
    forward ? viewer.sheet()->setNext() : viewer.sheet()->setPrev();

    QCOMPARE(pageTurns.size(), turns);
    // The neighbour is laid out in the same viewer, at its start (the arrow buttons).
    QCOMPARE(replaces.size(), 0);
    QCOMPARE(viewer.song().songId, opened.isEmpty() ? start : opened);
    if (!opened.isEmpty()) {
        QCOMPARE(viewer.title(), opened.toUpper() + QStringLiteral(" - artist - P"));
        QCOMPARE(viewer.sheet()->currentPage(), 0);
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
        ViewSong viewer;
        viewer.setApp(&store.app);
        viewer.setArgument(viewerArgument("s", playlist));
        viewer.sheet()->setWindowSize({1200, 800});
        viewer.start();
        QTRY_COMPARE(viewer.sheet()->pageCount(), 1);
        const QList<ChordSheetCell>& cells = viewer.sheet()->pages()[0].rows[0].cells;
        QCOMPARE((QStringList{cells[0].slotTexts[0], cells[0].slotTexts[1], cells[1].slotTexts[0]}),
                 expected);
    }
}

// Keys pressed on a viewer before its song is shown act in order; those left after a song change
// wait in the same viewer for the next song's pages and then act on them.
void TestPlaylistScreens::keysPassToTheNextViewer() {
    Store store;
    store.songDao.createSong(Song{"a", "A", "artist", "[C]", 2});
    store.songDao.createSong(Song{"b", "B", "artist", "[D]\n[nextpage]\n[E]\n[nextpage]\n[F]", 1});
    store.putPlaylist("p", {"a", "b"}, {2, 1});
    const auto makeViewer = [&](const QString& songId) {
        auto viewer = store.screen<ViewSong>();
        viewer->setArgument(viewerArgument(songId, "p"));
        viewer->sheet()->setWindowSize({1200, 800});
        viewer->sheet()->setPageAreaSize({1200, 674});
        return viewer;
    };
    QSignalSpy replaces(&store.navigator, &Navigator::replaceRequested);
    auto viewer = makeViewer("a");
    viewer->start();
    for (int press = 0; press < 3; ++press)
        viewer->sheet()->pageDown();
    // Short pages, as a view would report them once drawn: each key turns.
    QTRY_VERIFY(viewer->isLoadFinished());
    viewer->sheet()->setPageGeometry(0, 100, {100});
    // The one page of "a", then on to "b", whose pages are not drawn yet.
    QCOMPARE(viewer->song().songId, QStringLiteral("b"));
    QCOMPARE(viewer->sheet()->pageCount(), 3);
    QCOMPARE(viewer->sheet()->currentPage(), 0);
    viewer->sheet()->pageDown(); // a fourth press during the change

    // Another viewer of the set takes none of them.
    auto other = makeViewer("a");
    other->start();
    QTRY_VERIFY(other->isLoadFinished());
    other->sheet()->setPageGeometry(0, 100, {100});
    QCOMPARE(other->sheet()->currentPage(), 0);
    QCOMPARE(other->song().songId, QStringLiteral("a"));

    for (int page = 0; page < 2; ++page) {
        QCOMPARE(viewer->sheet()->currentPage(), page);
        viewer->sheet()->setPageGeometry(page, 100, {100});
    }
    // Three keys left for "b": two turns, and the last page of the set stays.
    QCOMPARE(viewer->sheet()->currentPage(), 2);
    QCOMPARE(viewer->song().songId, QStringLiteral("b"));
    QCOMPARE(replaces.size(), 0);
}

// Edits a set in the window and returns to its songs screen, which has to pick up the change on
// its own.
void TestPlaylistScreens::editedPlaylistShownWithinOneCycle() {
    const QString playlistId = seedSet({"One", "Two", "Three"});
    navigator().resetToHome();
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    // Kept so that the page returned to can be compared with it; a new page of the same kind would
    // not do.
    QQuickItem* songsScreen = currentScreen();
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Two", "Three"}));
    QCOMPARE(songsScreen->property("title").toString(), QStringLiteral("Set"));

    STEP(click(findItem(songsScreen, "editAction")));
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    auto* editor = currentScreen()->findChild<EditPlaylist*>();
    QVERIFY(editor);
    // The editor refuses to save before its load has ended, and the load would overwrite a name
    // set too early.
    QTRY_COMPARE(editor->chosenSongs().size(), 3);
    editor->setName(QStringLiteral("Renamed"));
    // Takes out "Two", the second of the three songs.
    editor->removeSong(1);
    STEP(click(findItem(currentScreen(), "saveButton")));
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QCOMPARE(currentScreen(), songsScreen);

    // No action: the cycle brings the stored playlist back within one load.
    auto* model = songsScreen->findChild<PlaylistSongs*>();
    // Counts the loads from the return on. Two are allowed, so that a load already running at that
    // moment does not fail the test.
    const int loadsAtReturn = model->loadsEnded();
    QTRY_COMPARE(songsScreen->property("title").toString(), QStringLiteral("Renamed"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Three"}));
    QVERIFY2(model->loadsEnded() - loadsAtReturn <= 2,
             qPrintable(QString::number(model->loadsEnded() - loadsAtReturn)));
}

// Nothing runs while the set is left alone; another program's change shows without a word.
void TestPlaylistScreens::outsideChangeShownIdleScreenSleeps() {
    const QString playlistId = seedSet({"One", "Two"});
    navigator().resetToHome();
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Two"}));
    auto* model = currentScreen()->findChild<PlaylistSongs*>();
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    services().databaseProvider().drain();
    QCoreApplication::processEvents();

    // Then a second in the event loop, ended by one timer, after two in which the screen's
    // first frames and the covered song list's read of the seeded songs settle: a screen that
    // polls wakes it at every pass.
    const auto runLoopFor = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runLoopFor(2000);
    const int loads = model->loadsEnded();
    int wakeUps = 0;
    const auto counting = connect(QAbstractEventDispatcher::instance(),
                                  &QAbstractEventDispatcher::awake, this, [&] { ++wakeUps; });
    runLoopFor(1000);
    disconnect(counting);
    QCOMPARE(model->loadsEnded(), loads);
    QVERIFY2(wakeUps <= 3, qPrintable(QString::number(wakeUps)));

    // Another connection's commit, as another program's would be.
    rawQuery(services().databaseProvider().filePath(),
             QStringLiteral("UPDATE songs SET songName = 'Renamed' WHERE songName = 'Two'"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"One", "Renamed"}));
}

// Deletes a set from its editor with three pages below, first answering no and then yes.
void TestPlaylistScreens::deleteReturnsToTheBottom() {
    const QString playlistId = seedSet({"Kept"});
    navigator().resetToHome();
    navigator().push(RouteName::playlists);
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    navigator().push(RouteName::editPlaylist, playlistId);
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    // Home, the list of playlists, the songs of the set and the editor.
    QCOMPARE(m_stack->property("depth").toInt(), 4);

    // The dialog's buttons are found once it is shown.
    STEP(click(findItem(currentScreen(), "deleteAction")));
    QTRY_VERIFY(findItem(m_window->contentItem(), "confirmNo"));
    STEP(click(findItem(m_window->contentItem(), "confirmNo")));
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    // The first dialog has to be gone before delete is pressed again, otherwise the click could
    // meet it while it closes.
    QTRY_VERIFY(!findItem(m_window->contentItem(), "confirmNo"));
    STEP(click(findItem(currentScreen(), "deleteAction")));
    QTRY_VERIFY(findItem(m_window->contentItem(), "confirmYes"));
    STEP(click(findItem(m_window->contentItem(), "confirmYes")));
    QTRY_VERIFY(screenIs("homeScreen"));
    // The pages that showed the deleted set are gone along with the editor.
    QCOMPARE(m_stack->property("depth").toInt(), 1);
    services().databaseProvider().drain();
    auto pending = services().playlistService().getPlaylistById(playlistId);
    pending.waitForFinished();
    // A playlist that no longer exists is read back as an empty one.
    QVERIFY(pending.result().isEmpty());
    // The song stays.
    auto songs = services().songService().getSongs();
    songs.waitForFinished();
    QVERIFY(std::any_of(songs.result().cbegin(), songs.result().cend(),
                        [](const Song& s) { return s.songName == QStringLiteral("Kept"); }));
}

void TestPlaylistScreens::rightArrowPlaysTheSet() {
    const QString playlistId = seedSet({"First", "Second", "Third"});
    navigator().resetToHome();
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QTRY_COMPARE(shownRows("playlistSongRow").size(), 3);
    STEP(click(findAll(currentScreen(), "playlistSongRow").first()));
    for (const QString& name : {"First", "Second", "Third"}) {
        QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
        QTRY_COMPARE(currentScreen()->property("title").toString(), name + " - artist - Set");
        // No click: the viewer keeps the keys from song to song.
        pressPageKey(m_window, Qt::Key_Right);
    }
    // Past the last song the viewer stays; Left goes back song by song.
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Third - artist - Set"));
    pressPageKey(m_window, Qt::Key_Left);
    QTRY_COMPARE(currentScreen()->property("title").toString(),
                 QStringLiteral("Second - artist - Set"));
}

namespace {
// Three short pages: every Page Down within the song turns a page.
const QString threePages = QStringLiteral("[C]\n[nextpage]\n[G]\n[nextpage]\n[Am]");

// The ways in which a viewer can lose the keys. The last two run on the song viewer reached from
// the song list; the others run on the viewer of a set and are handled in the switch of the test.
enum class Overlay {
    DrawerClosedOutside,
    DrawerEscape,
    DrawerHelpThenOutside,
    KeyDialogCancel,
    KeyDialogEscape,
    PrintMenuEscape,
    SnackBar,
    WindowSwitch,
    EditorConfirmThenBack,
    SearchFieldThenSong,
};
} // namespace
// Lets Qt Test keep the enum in a data column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Overlay)

QString TestPlaylistScreens::openSetViewer(const QString& source, const QList<qint64>& keys) {
    const QString playlistId = seedSet({"First", "Second"}, {source, source}, keys);
    navigator().resetToHome();
    navigator().push(RouteName::playlistSongs, playlistId);
    [&] { QTRY_VERIFY(screenIs("playlistSongsScreen")); }();
    [&] { QTRY_COMPARE(shownRows("playlistSongRow").size(), 2); }();
    if (QTest::currentTestFailed())
        return {};
    clickItem(m_window, findAll(currentScreen(), "playlistSongRow").first());
    [&] { QTRY_VERIFY(screenIs("viewPlaylistSongScreen")); }();
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    [&] { QTRY_VERIFY(viewer && viewer->sheet()->pageCount() > 0); }();
    return playlistId;
}

void TestPlaylistScreens::pageDownTurns(int from) {
    auto* viewer = currentScreen()->findChild<ChordSheetPages*>();
    QVERIFY(viewer);
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    const auto focusPath = [this] {
        QStringList path;
        for (QQuickItem* item = m_window->activeFocusItem(); item; item = item->parentItem())
            path << QStringLiteral("%1%2").arg(item->metaObject()->className(),
                                               item->isVisible() ? "" : "(hidden)");
        return path.join(QStringLiteral(" < "));
    };
    QTRY_VERIFY2(findItem(currentScreen(), "pageArea")->hasActiveFocus(), qPrintable(focusPath()));
    QCOMPARE(viewer->currentPage(), from);
    pressPageKey(m_window, Qt::Key_PageDown);
    QTRY_COMPARE(viewer->currentPage(), from + 1);
}

// Whatever opened over a viewer and went again, the pedal's next Page Down turns the page.
void TestPlaylistScreens::keysComeBackAfterEachOverlay_data() {
    QTest::addColumn<Overlay>("overlay");
    QTest::newRow("drawer closed by a click outside") << Overlay::DrawerClosedOutside;
    QTest::newRow("drawer closed by Escape") << Overlay::DrawerEscape;
    QTest::newRow("drawer entry that stays, then outside") << Overlay::DrawerHelpThenOutside;
    QTest::newRow("key dialog, キャンセル") << Overlay::KeyDialogCancel;
    QTest::newRow("key dialog, Escape") << Overlay::KeyDialogEscape;
    QTest::newRow("print menu, Escape") << Overlay::PrintMenuEscape;
    QTest::newRow("snack bar") << Overlay::SnackBar;
    QTest::newRow("window switch and back") << Overlay::WindowSwitch;
    QTest::newRow("confirmation dialog in the editor, back") << Overlay::EditorConfirmThenBack;
    QTest::newRow("search field, then a song") << Overlay::SearchFieldThenSong;
}

// Covers the viewer in one of several ways, lets the cover go again, and then presses Page Down
// without clicking the page first.
void TestPlaylistScreens::keysComeBackAfterEachOverlay() {
    QFETCH(Overlay, overlay);

    if (overlay == Overlay::EditorConfirmThenBack || overlay == Overlay::SearchFieldThenSong) {
        // The song viewer, reached through the song list's search.
        DaoSupport::change(services().databaseProvider(),
                           "DELETE FROM songs WHERE songName = 'Zebra pedal'", {});
        // The search below must find a single song, and two data rows take this way, so the song
        // of an earlier run was deleted just before.
        const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        services().songDao().createSong(Song{songId, "Zebra pedal", "artist", threePages, 10000});
        services().databaseProvider().drain();
        navigator().resetToHome();
        QTRY_VERIFY(screenIs("homeScreen"));
        STEP(click(findItem(currentScreen(), "searchAction")));
        QTRY_VERIFY(findItem(currentScreen(), "searchField")->hasActiveFocus());
        // Typed as single keys into the window, which works because the search field has taken the
        // focus by itself.
        for (const char c : {'z', 'e', 'b', 'r', 'a'})
            QTest::keyClick(m_window, c);
        QTRY_COMPARE(shownRows("songRow").size(), 1);
        STEP(click(findAll(currentScreen(), "songRow").first()));
        QTRY_VERIFY(screenIs("viewSongScreen"));
        QTRY_VERIFY(currentScreen()->findChild<ChordSheetPages*>()->pageCount() == 3);
        if (overlay == Overlay::EditorConfirmThenBack) {
            // Kept to show that the editor's way back leads to the same page.
            QQuickItem* viewerScreen = currentScreen();
            STEP(click(findItem(currentScreen(), "editAction")));
            QTRY_VERIFY(screenIs("editSongScreen"));
            STEP(click(findItem(currentScreen(), "deleteAction")));
            STEP(click(findItem(m_window->contentItem(), "confirmNo")));
            // The dialog closes with a transition, so its button is waited for to disappear before
            // the next click.
            QTRY_VERIFY(!findItem(m_window->contentItem(), "confirmNo"));
            STEP(click(findItem(currentScreen(), "viewAction")));
            QTRY_VERIFY(screenIs("viewSongScreen"));
            QCOMPARE(currentScreen(), viewerScreen); // returned to, not stacked again
            QTRY_VERIFY(currentScreen()->findChild<ChordSheetPages*>()->pageCount() == 3);
        }
        // These two cases end here with one page turn; the code below is for the viewer of a set.
        STEP(pageDownTurns(0));
        return;
    }

    STEP(openSetViewer(threePages));
    QQuickItem* screen = currentScreen();
    QObject* drawer = screen->property("drawer").value<QObject*>();
    // Opens the drawer and waits until it is fully out. The last check makes sure that the page
    // has really lost the focus, as the test would prove nothing otherwise.
    const auto openDrawer = [&] {
        STEP(click(findItem(screen, "drawerButton")));
        // Off the button, whose tooltip would otherwise take the Escape.
        QTest::mouseMove(m_window, QPoint(100, m_window->height() - 40));
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        QTRY_VERIFY(drawer->property("opened").toBool());
        QVERIFY(!findItem(screen, "pageArea")->hasActiveFocus());
    };
    // Near the right edge of the window, beyond the open drawer.
    const QPoint outside(m_window->width() - 20, m_window->height() / 2);
    switch (overlay) {
    case Overlay::DrawerClosedOutside:
        STEP(openDrawer());
        // A tap, as a hand gives it; an instant one reads as the start of a drag.
        QTest::mousePress(m_window, Qt::LeftButton, {}, outside);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, outside, 80);
        break;
    case Overlay::DrawerEscape:
        STEP(openDrawer());
        QTest::keyClick(m_window, Qt::Key_Escape);
        break;
    case Overlay::DrawerHelpThenOutside: {
        // Catches the address of the help entry, so that no browser opens during the test.
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        STEP(openDrawer());
        STEP(click(findItem(m_window->contentItem(), "drawerHelp")));
        QTRY_COMPARE(recorder.opened.size(), 1);
        // The handler is registered as a plain pointer to the recorder, so it has to be removed
        // before the recorder goes at the end of this block.
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
        // This entry leaves the drawer open, so the drawer still has to be closed by a tap
        // outside.
        QVERIFY(drawer->property("opened").toBool());
        QTest::mousePress(m_window, Qt::LeftButton, {}, outside);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, outside, 80);
        break;
    }
    case Overlay::KeyDialogCancel:
    case Overlay::KeyDialogEscape:
        STEP(click(findItem(screen, "keyAction")));
        QTRY_VERIFY(findItem(m_window->contentItem(), "keyCancel"));
        // Both cases open the same dialog and differ in how it is closed.
        if (overlay == Overlay::KeyDialogCancel)
            STEP(click(findItem(m_window->contentItem(), "keyCancel")));
        else
            QTest::keyClick(m_window, Qt::Key_Escape);
        break;
    case Overlay::PrintMenuEscape:
        STEP(click(findItem(screen, "printAction")));
        QTRY_VERIFY(findItem(m_window->contentItem(), "savePdfItem"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        // Waits for the menu to close, as a key sent earlier could still go to it.
        QTRY_VERIFY(!findItem(m_window->contentItem(), "savePdfItem"));
        break;
    case Overlay::SnackBar:
        snackBarHost().show(QStringLiteral("更新しました"));
        // The message is not waited out: Page Down has to work while the bar may still be showing.
        QTRY_VERIFY(findItem(m_window->contentItem(), "snackBar"));
        break;
    case Overlay::WindowSwitch: {
        // A second window takes the activation away. It lives in this block alone, and is hidden
        // before the main window is made active again.
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!m_window->isActive());
        // Meanwhile the focus went elsewhere, as a popup or another window may leave it.
        m_window->contentItem()->forceActiveFocus();
        other.hide();
        m_window->requestActivate();
        // Getting the activation back has to return the focus to the page, although it was moved
        // to the window's content item in the meantime.
        QTRY_VERIFY(m_window->isActive());
        break;
    }
    // The two cases of the song viewer have returned before the switch.
    default:
        break;
    }
    // For the cases that leave the drawer alone this holds at once.
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QCOMPARE(currentScreen(), screen);
    // Two turns, from page 0 to page 2 of three, show that the focus stays after the first key.
    STEP(pageDownTurns(0));
    STEP(pageDownTurns(1));
}

// Going back and forth never piles up copies of a screen.
void TestPlaylistScreens::routeStackHoldsOneCopy() {
    // Walks between the list, a set and its viewers in several ways and compares the whole stack
    // after the steps, since a duplicate page would not show on the screen.
    const QString playlistId = seedSet({"One", "Two"});
    navigator().resetToHome();
    QTRY_VERIFY(screenIs("homeScreen"));
    STEP(click(findItem(currentScreen(), "playlistsAction")));
    QTRY_VERIFY(screenIs("playlistAllScreen"));
    QQuickItem* list = currentScreen();
    QTRY_VERIFY(shownRows("playlistRow").contains("Set"));
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QQuickItem* songs = currentScreen();
    // Opens the first and second song in turn, so that returning works after different songs as
    // well.
    for (int round = 0; round < 4; ++round) {
        QTRY_COMPARE(shownRows("playlistSongRow").size(), 2);
        STEP(click(findAll(currentScreen(), "playlistSongRow").at(round % 2)));
        QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
        QTRY_VERIFY(!currentScreen()->property("title").toString().isEmpty());
        QCOMPARE(routesOnStack(),
                 QStringList({RouteName::home, RouteName::playlists, RouteName::playlistSongs,
                              RouteName::viewPlaylistSong}));
        // The action leads back to the set's page below and takes the viewer off the stack.
        STEP(click(findItem(currentScreen(), "playlistSongsAction")));
        QTRY_VERIFY(screenIs("playlistSongsScreen"));
        QCOMPARE(currentScreen(), songs);
        QCOMPARE(routesOnStack(),
                 QStringList({RouteName::home, RouteName::playlists, RouteName::playlistSongs}));
    }
    // The same set pushed again, and the editor's way back to it.
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QCOMPARE(currentScreen(), songs);
    navigator().push(RouteName::editPlaylist, playlistId);
    QTRY_VERIFY(screenIs("editPlaylistScreen"));
    // The songs page of this set is already on the stack, so replacing the editor by it returns to
    // that page instead of making another.
    navigator().replace(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QCOMPARE(currentScreen(), songs);
    // Another set is another screen.
    const QString otherId = seedSet({"Three"});
    navigator().push(RouteName::playlistSongs, otherId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    // The same route with another argument is a page of its own, so the stack now holds the route
    // twice.
    QVERIFY(currentScreen() != songs);
    QCOMPARE(routesOnStack(), QStringList({RouteName::home, RouteName::playlists,
                                           RouteName::playlistSongs, RouteName::playlistSongs}));
    // The folder action and the drawer go back to the list, which reads again.
    auto* listModel = list->findChild<ScreenModel*>();
    // Taken just before the return, so that the load caused by it can be counted.
    const int loads = listModel->loadsEnded();
    STEP(click(findItem(currentScreen(), "playlistsAction")));
    QTRY_VERIFY(screenIs("playlistAllScreen"));
    QCOMPARE(currentScreen(), list);
    // Both songs pages, stacked above the list, have been removed.
    QCOMPARE(routesOnStack(), QStringList({RouteName::home, RouteName::playlists}));
    QTRY_COMPARE(listModel->loadsEnded(), loads + 1);
}

// Combines the screen that is opened, the record that has gone, and the page and message expected.
// A missing set leads to the list of playlists, and a missing song to the page it was listed on.
void TestPlaylistScreens::goneSetOrSongGoesBack_data() {
    QTest::addColumn<QString>("screen"); // the screen left open when the record goes
    QTest::addColumn<bool>("songGoes");  // else the set goes
    QTest::addColumn<QString>("landsOn");
    QTest::addColumn<QString>("message");

    const QString noSet = QStringLiteral("プレイリストが見つかりません");
    const QString noSong = QStringLiteral("曲が見つかりません");
    QTest::newRow("songs screen, set deleted") << "songs" << false << "playlistAllScreen" << noSet;
    QTest::newRow("set editor, set deleted") << "edit" << false << "playlistAllScreen" << noSet;
    QTest::newRow("set viewer, song deleted")
        << "setViewer" << true << "playlistSongsScreen" << noSong;
    QTest::newRow("set viewer, set deleted")
        << "setViewer" << false << "playlistAllScreen" << noSet;
    QTest::newRow("song viewer, song deleted") << "songViewer" << true << "homeScreen" << noSong;
}

// Deletes a record and then opens a screen on it, which has to leave again by itself with a
// message.
void TestPlaylistScreens::goneSetOrSongGoesBack() {
    QFETCH(QString, screen);
    QFETCH(bool, songGoes);
    QFETCH(QString, landsOn);
    QFETCH(QString, message);

    const QString playlistId = seedSet({"Doomed", "Other"});
    auto members = services().playlistService().getMembers(playlistId);
    members.waitForFinished();
    // The first member is "Doomed", the song at the top of the set; "Other" stays and is looked
    // for at the end.
    const QString songId = members.result().first().songId;
    navigator().resetToHome();
    navigator().push(RouteName::playlists);
    QTRY_VERIFY(screenIs("playlistAllScreen"));
    // Gone before the screen reads: it never shows an empty record.
    if (songGoes)
        services().songService().deleteSong(songId);
    else
        services().playlistService().deletePlaylist(playlistId);
    if (screen == "songs")
        navigator().push(RouteName::playlistSongs, playlistId);
    else if (screen == "edit")
        navigator().push(RouteName::editPlaylist, playlistId);
    else if (screen == "setViewer")
        navigator().push(RouteName::viewPlaylistSong, viewerArgument(songId, playlistId));
    else
        navigator().push(RouteName::viewSong, songId);

    // The set viewer with a deleted song lands on the set's songs screen, although the stack held
    // just home and the list of playlists below the viewer.
    QTRY_VERIFY(screenIs(landsOn));
    QCOMPARE(snackBarHost().lastMessage(), message);
    QTRY_VERIFY(findItem(m_window->contentItem(), "snackBar"));
    if (landsOn == "playlistAllScreen") {
        // Back on the one list, which no longer shows the set.
        QCOMPARE(routesOnStack(), QStringList({RouteName::home, RouteName::playlists}));
        auto* list = currentScreen()->findChild<PlaylistAll*>();
        QVERIFY(list);
        // Reads the ids from the model and not from the rows, so sets of other tests with the same
        // name do not matter.
        const auto listed = [list] {
            QStringList out;
            for (const Playlist& playlist : list->playlists()->playlists())
                out << playlist.playlistId;
            return out;
        };
        QTRY_VERIFY(list->loadsEnded() >= 2); // its first load, and one on the return
        QVERIFY(!listed().contains(playlistId));
    }
    if (landsOn == "playlistSongsScreen")
        QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"Other"}));
    // It stays there.
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    // The screen reached must not go back further by itself once its own load and transition are
    // done.
    QVERIFY(screenIs(landsOn));
}

// The real dialog in the real window: キャンセル and Escape store nothing, open no new viewer and
// leave the dialog closed; 保存 stores and opens one.
void TestPlaylistScreens::keyDialogInTheWindow_data() {
    QTest::addColumn<QString>("close"); // "cancel", "escape" or "save"
    QTest::newRow("キャンセル") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("保存") << "save";
}

void TestPlaylistScreens::keyDialogInTheWindow() {
    QFETCH(QString, close);

    const QString playlistId = openSetViewer(threePages, {2, 0});
    if (QTest::currentTestFailed())
        return;
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->keyShift(), 2);
    const QString songId = viewer->songId();

    STEP(click(findItem(screen, "keyAction")));
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = findItem(m_window->contentItem(), "keyLabel")));
    QCOMPARE(label->property("text").toString(), QStringLiteral("キー変更: 2"));
    STEP(click(findItem(m_window->contentItem(), "keyPlus")));
    STEP(click(findItem(m_window->contentItem(), "keyPlus")));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("キー変更: 4"));
    QObject* dialog = findItem(m_window->contentItem(), "keyCancel");
    QVERIFY(dialog);

    if (close == "cancel")
        STEP(click(findItem(m_window->contentItem(), "keyCancel")));
    else if (close == "escape")
        QTest::keyClick(m_window, Qt::Key_Escape);
    else
        STEP(click(findItem(m_window->contentItem(), "keySave")));

    QTRY_VERIFY(!findItem(m_window->contentItem(), "keyLabel"));
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    services().databaseProvider().drain();
    auto stored = services().relateSongToPlaylistService().getRelation(playlistId, songId);
    stored.waitForFinished();
    if (close == "save") {
        QCOMPARE(stored.result().songKey, qint64(4));
        // The same viewer, laid out in the new shift.
        QTRY_COMPARE(viewer->relation().songKey, qint64(4));
        QCOMPARE(currentScreen(), screen);
        QCOMPARE(viewer->keyShift(), 4);
        QCOMPARE(findItem(screen, "keyShiftLabel")->property("text").toString(),
                 QStringLiteral("+4"));
        return;
    }
    QCOMPARE(stored.result().songKey, qint64(2));
    QCOMPARE(viewer->keyShift(), 2);
    QCOMPARE(currentScreen(), screen); // no new viewer
    QCOMPARE(m_stack->property("depth").toInt(), 3);
    // Nothing opens again: the next key turns the page.
    STEP(pageDownTurns(0));
    QVERIFY(!findItem(m_window->contentItem(), "keyLabel"));
}

// The picker holds exactly -7 … +7, and a wheel past either end stays at that end.
void TestPlaylistScreens::keyPickerRowsAndWheel() {
    STEP(openSetViewer(threePages));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    STEP(click(findItem(currentScreen(), "keyAction")));
    QQuickItem* picker = nullptr;
    QTRY_VERIFY((picker = findItem(m_window->contentItem(), "keyPicker")));
    QStringList rows;
    for (QQuickItem* row : findAll(picker, "keyPickerRow"))
        rows << row->property("text").toString();
    QStringList expected;
    for (int value = -7; value <= 7; ++value)
        expected << QString::number(value);
    QCOMPARE(rows, expected);

    const QPointF centre = picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2));
    // Notches of a mouse wheel, each one let come to rest: up is positive.
    quint64 wheelTime = 1000;
    const auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(centre, m_window->mapToGlobal(centre), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // Flickable measures the wheel's speed by the events' times.
            wheelTime += 200;
            event.setTimestamp(wheelTime);
            QCoreApplication::sendEvent(m_window, &event);
            QTRY_VERIFY(!picker->property("moving").toBool());
        }
    };
    const auto settledAt = [&](int value) {
        QTRY_COMPARE(viewer->keyShift(), value);
        QTRY_VERIFY(!picker->property("moving").toBool());
        QTRY_COMPARE(picker->property("contentY").toReal(), (value + 7) * 50.0);
        QCOMPARE(findItem(m_window->contentItem(), "keyLabel")->property("text").toString(),
                 QStringLiteral("キー変更: ") + QString::number(value));
    };
    STEP(wheel(-2)); // a row a notch
    STEP(settledAt(2));
    STEP(wheel(-16)); // past +7
    STEP(settledAt(7));
    STEP(wheel(32)); // past -7
    STEP(settledAt(-7));
    STEP(click(findItem(m_window->contentItem(), "keyCancel")));
    QTRY_COMPARE(viewer->keyShift(), 0);
}

// After a search, the row tapped is the song added, and only it.
void TestPlaylistScreens::chooserAddsTheSongShownAfterASearch() {
    // The artist "chooser" sets these songs apart from those that other tests have left in the
    // window's database.
    for (const auto& name : {"Alpha", "Bravo", "Charlie", "Delta"})
        services().songDao().createSong(Song{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                             name, QStringLiteral("chooser"), QString(), 1});
    services().databaseProvider().drain();
    navigator().resetToHome();
    navigator().push(RouteName::newPlaylist);
    QTRY_VERIFY(screenIs("newPlaylistScreen"));
    auto* editor = currentScreen()->findChild<PlaylistEditor*>();
    QVERIFY(editor);
    STEP(click(findItem(currentScreen(), "addSongsButton")));
    QQuickItem* search = nullptr;
    QTRY_VERIFY((search = findItem(m_window->contentItem(), "songChoiceSearch")));
    // The search field takes the focus when the dialog opens, so the keys below reach it without a
    // click.
    QTRY_VERIFY(search->hasActiveFocus());
    for (const char c : {'c', 'h', 'a', 'r', 'l'})
        QTest::keyClick(m_window, c);
    QList<QQuickItem*> shown;
    QTRY_VERIFY((shown = findAll(m_window->contentItem(), "songChoiceText")).size() >= 1);
    // The list narrows while the letters arrive; one row left means that the whole text has been
    // applied.
    QTRY_COMPARE(findAll(m_window->contentItem(), "songChoice").size(), 1);
    // Asked for again because the rows found earlier may have been replaced while the list
    // narrowed.
    shown = findAll(m_window->contentItem(), "songChoiceText");
    QCOMPARE(shown.first()->property("text").toString(), QStringLiteral("Charlie - chooser"));
    STEP(click(findAll(m_window->contentItem(), "songChoice").first()));
    // One tap adds the song and closes the dialog.
    QTRY_VERIFY(!findItem(m_window->contentItem(), "songChoiceSearch"));
    // A tap that used the filtered row number unmapped would have added another song than the one
    // shown.
    QCOMPARE(editor->chosenSongs().size(), 1);
    QCOMPARE(editor->chosenSongs().first().songName, QStringLiteral("Charlie"));
}

// Each row of a set shows its key shift when it has one.
void TestPlaylistScreens::rowsShowTheirKeyShift() {
    const QString playlistId = seedSet({"Up", "Plain", "Down"}, {}, {3, 0, -2});
    navigator().resetToHome();
    navigator().push(RouteName::playlistSongs, playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"Up", "Plain", "Down"}));
    const auto shifts = [this] {
        QStringList out;
        for (QQuickItem* row : findAll(currentScreen(), "playlistSongRow")) {
            QQuickItem* shift = findAll(row, "rowKeyShift").value(0);
            out << (shift && shift->isVisible() ? shift->property("text").toString() : "");
        }
        return out;
    };
    QTRY_COMPARE(shifts(), QStringList({"+3", "", "-2"}));
    // A key changed elsewhere shows within a cycle.
    services().relateSongToPlaylistService().updateSongKey(
        playlistId, currentScreen()->findChild<PlaylistSongs*>()->songs()->songs().at(1).songId,
        -7);
    QTRY_COMPARE(shifts(), QStringList({"+3", "-7", "-2"}));
}
// The app-bar action saves the set as one file, each song in the set's key for it; an existing
// file is replaced only after the question.
void TestPlaylistScreens::setSavedAsChordPro() {
    const QString playlistId = seedSet({"One", "Two"}, {"[C]\nla", "[Am/E|G]"}, {2, -1});
    navigator().resetToHome();
    navigator().push("/playlist-songs", playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QQuickItem* screen = currentScreen();
    QTRY_COMPARE(screen->property("title").toString(), QStringLiteral("Set"));
    auto* dialog = screen->findChild<QObject*>(QStringLiteral("chordProSaveDialog"));
    QVERIFY(dialog);

    const auto save = [&](const QString& path) {
        clickItem(m_window, findItem(screen, "chordProAction"));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), QStringLiteral("Set.cho"));
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The answer the dialog hands on when the user accepts it.
        auto* target = findItem(screen, "chordProAction")->findChild<SaveTarget*>();
        QVERIFY(target);
        target->choose(QUrl::fromLocalFile(path));
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("live.cho");
    // Each song carries its id, which a later import recognises.
    const QByteArray expected = "{title: One}\n{artist: artist}\n{x_verlume_id: ID}\n"
                                "{comment: Set}\n[D]\nla\n{new_song}\n"
                                "{title: Two}\n{artist: artist}\n{x_verlume_id: ID}\n"
                                "| [G#m/D#] [F#] |\n";
    const auto bytes = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        static const QRegularExpression id(QStringLiteral("\\{x_verlume_id: [0-9a-f-]{36}\\}"));
        return QString::fromUtf8(file.readAll())
            .replace(id, QStringLiteral("{x_verlume_id: ID}"))
            .toUtf8();
    };
    STEP(save(path));
    QTRY_COMPARE(bytes(), expected);
    QTRY_COMPARE(snackBarHost().lastMessage(), QStringLiteral("「live.cho」に保存しました"));

    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    STEP(save(path));
    auto* question = screen->findChild<QObject*>(QStringLiteral("chordProReplaceDialog"));
    QVERIFY(question);
    QTRY_VERIFY(question->property("opened").toBool());
    QVERIFY(question->property("question").toString().contains(QStringLiteral("「live.cho」")));
    clickItem(m_window, findItem(m_window, "confirmNo"));
    QTRY_VERIFY(!question->property("visible").toBool());
    QCOMPARE(bytes(), QByteArray("old"));

    STEP(save(path));
    QTRY_VERIFY(question->property("opened").toBool());
    clickItem(m_window, findItem(m_window, "confirmYes"));
    QTRY_COMPARE(bytes(), expected);
}

// Page keys pressed at the end of a song while the next one opens are kept and act on it once
// it is drawn: a double tap ends on the next song's second page. The viewer shows its own key
// shift, and on a song's last page the next song with its shift.
void TestPlaylistScreens::keysDuringASongChange_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("gapMs");     // between two presses
    QTest::addColumn<bool>("slowRead"); // the storage is held while the keys are pressed
    QTest::addColumn<int>("page");      // where the next song ends up

    QTest::newRow("double tap") << 2 << 200 << false << 1;
    QTest::newRow("a pedal's bounce is one press") << 2 << 20 << false << 0;
    QTest::newRow("three presses while the storage is busy") << 3 << 200 << true << 2;
}

// Page Up at a song's first view steps back into the previous song's last view (its last page,
// scrolled to its end), where the next Page Up goes on backwards; the previous button opens
// the song at its start.
void TestPlaylistScreens::pageUpAcrossASongChange_data() {
    QTest::addColumn<bool>("pageKey"); // else the on-screen previous button

    QTest::newRow("Page Up") << true;
    QTest::newRow("previous button") << false;
}

void TestPlaylistScreens::pageUpAcrossASongChange() {
    QFETCH(bool, pageKey);

    // The opener's second page is far taller than the page area.
    QStringList tall;
    for (int line = 0; line < 40; ++line)
        tall << QStringLiteral("[C][G]") << QStringLiteral("line %1").arg(line);
    const QString opener = QStringLiteral("[A]\n[nextpage]\n") + tall.join(u'\n');
    const QString playlistId = seedSet({"Opener", "Middle"}, {opener, "[D]"}, {0, 0});
    navigator().resetToHome();
    navigator().push(RouteName::viewPlaylistSong,
                     viewerArgument(songIdAt(playlistId, 1), playlistId));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    ChordSheetPages* sheet = viewer->sheet();
    QTRY_COMPARE(viewer->song().songName, QStringLiteral("Middle"));
    QTRY_VERIFY(sheet->isCurrentPageDrawn());
    QTRY_VERIFY(findItem(screen, "pageArea")->hasActiveFocus());

    if (pageKey)
        pressPageKey(m_window, Qt::Key_PageUp);
    else
        STEP(click(findItem(screen, "prevButton")));
    QTRY_COMPARE(viewer->song().songName, QStringLiteral("Opener"));
    QCOMPARE(currentScreen(), screen);
    QTRY_VERIFY(sheet->isCurrentPageDrawn());
    if (!pageKey) {
        QCOMPARE(sheet->currentPage(), 0);
        QCOMPARE(sheet->scrollPosition(), 0.0);
        return;
    }
    QCOMPARE(sheet->currentPage(), 1);
    QQuickItem* pageView = findItem(screen, "pageView");
    QTRY_COMPARE(pageView->property("contentX").toReal(), pageView->width());
    // At the page's end: nothing more below, and the view was scrolled there.
    QTRY_VERIFY(!sheet->moreBelow());
    const qreal end = sheet->scrollPosition();
    QVERIFY(end > 0);
    QCOMPARE(findItem(screen, "pageIndicator")->property("text").toString(),
             QStringLiteral("2 / 2"));

    // The next Page Up goes back up the same page, not to another song.
    pressPageKey(m_window, Qt::Key_PageUp);
    QTRY_VERIFY(sheet->scrollPosition() < end);
    QCOMPARE(sheet->currentPage(), 1);
    QCOMPARE(viewer->song().songName, QStringLiteral("Opener"));
}

void TestPlaylistScreens::keysDuringASongChange() {
    QFETCH(int, presses);
    QFETCH(int, gapMs);
    QFETCH(bool, slowRead);
    QFETCH(int, page);

    const QString threeShort = QStringLiteral("[D]\n[nextpage]\n[E]\n[nextpage]\n[F]");
    const QString playlistId =
        seedSet({"Opener", "Middle", "Closer"}, {"[C]", threeShort, "[G]"}, {0, -3, 2});
    navigator().resetToHome();
    navigator().push(RouteName::viewPlaylistSong,
                     viewerArgument(songIdAt(playlistId, 0), playlistId));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QQuickItem* first = currentScreen();
    auto* viewer = first->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->sheet()->pageCount(), 1);
    QTRY_VERIFY(findItem(first, "pageArea")->hasActiveFocus());
    QTRY_COMPARE(findItem(first, "footnote")->property("text").toString(),
                 QStringLiteral("次の曲: Middle  -3"));
    QVERIFY(!findItem(first, "keyShiftLabel")); // a shift of 0 is not shown

    std::optional<StorageHold> hold;
    if (slowRead)
        hold.emplace(services().databaseProvider());
    for (int press = 0; press < presses; ++press)
        pressPageKey(m_window, Qt::Key_PageDown, press == 0 ? 200 : gapMs);
    if (hold)
        hold->release();

    // The same viewer shows the next song: nothing is handed from screen to screen.
    auto* next = viewer;
    QTRY_COMPARE(next->song().songName, QStringLiteral("Middle"));
    QCOMPARE(currentScreen(), first);
    QTRY_COMPARE(next->sheet()->pageCount(), 3);
    QTRY_COMPARE(next->sheet()->currentPage(), page);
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
    QCOMPARE(next->sheet()->currentPage(), page); // nothing more arrives
}

// The notes a viewer made before the language changed are made again in the new one.
void TestPlaylistScreens::viewerNotesFollowTheLanguage() {
    const QString playlistId = seedSet({"Opener", "Closer"}, {"[G] [C] [D] [Em]", "[C]"}, {0, 2});
    navigator().resetToHome();
    navigator().push(RouteName::viewPlaylistSong,
                     viewerArgument(songIdAt(playlistId, 0), playlistId));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QQuickItem* footnote = nullptr;
    QTRY_VERIFY((footnote = findItem(currentScreen(), "footnote")));
    QTRY_COMPARE(footnote->property("text").toString(), QStringLiteral("次の曲: Closer  +2"));
    viewer->setKeyShift(-2); // F: a capo gives the open G shapes back
    QVERIFY2(viewer->capoSuggestionText().startsWith(QStringLiteral("おすすめ: カポ ")),
             qPrintable(viewer->capoSuggestionText()));
    const QString suggested = viewer->capoSuggestionText();
    const auto cleanup = qScopeGuard([] { appSettings().setLanguage(QString()); });

    appSettings().setLanguage(QStringLiteral("en"));
    QCOMPARE(footnote->property("text").toString(), QStringLiteral("Next: Closer  +2"));
    QVERIFY2(viewer->capoSuggestionText().startsWith(QStringLiteral("Suggested: capo ")),
             qPrintable(viewer->capoSuggestionText()));
    appSettings().setLanguage(QStringLiteral("ja"));
    QCOMPARE(footnote->property("text").toString(), QStringLiteral("次の曲: Closer  +2"));
    QCOMPARE(viewer->capoSuggestionText(), suggested);
}

// The spelling chosen in the drawer redraws the page shown at once and keeps it; the choice is
// the kept setting. A set moved into F reads Bb in "auto".
void TestPlaylistScreens::spellingFromTheDrawer() {
    appSettings().setChordSpelling(int(ChordSpelling::Sharps));
    const QString playlistId =
        seedSet({"Moved"}, {QStringLiteral("[C|G]\n[nextpage]\n[F|Eb/G][Am]")}, {5});
    navigator().resetToHome();
    navigator().push(RouteName::viewPlaylistSong,
                     viewerArgument(songIdAt(playlistId, 0), playlistId));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->sheet()->pageCount(), 2);
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    pressPageKey(m_window, Qt::Key_PageDown);
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    QQuickItem* pageView = findItem(screen, "pageView");
    QTRY_COMPARE(pageView->property("contentX").toReal(), pageView->width());
    const auto shownChords = [&] {
        QQuickItem* drawn = nullptr;
        QMetaObject::invokeMethod(pageView, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, drawn),
                                  Q_ARG(int, 1));
        QStringList names;
        for (QQuickItem* slot : findAll(drawn, "chordSlot"))
            if (!slot->property("text").toString().isEmpty())
                names << slot->property("text").toString();
        return names;
    };
    QTRY_COMPARE(shownChords(), QStringList({"A#", "G#/C", "Dm"}));

    QObject* drawer = screen->property("drawer").value<QObject*>();
    struct Choice {
        const char* button;
        ChordSpelling spelling;
        QStringList chords;
    };
    const Choice choices[] = {{"spellingFlats", ChordSpelling::Flats, {"Bb", "Ab/C", "Dm"}},
                              {"spellingSharps", ChordSpelling::Sharps, {"A#", "G#/C", "Dm"}},
                              {"spellingAuto", ChordSpelling::Auto, {"Bb", "Ab/C", "Dm"}}};
    for (const Choice& choice : choices) {
        STEP(click(findItem(screen, "drawerButton")));
        QTRY_VERIFY(drawer->property("opened").toBool());
        STEP(click(findItem(m_window->contentItem(), choice.button)));
        QCOMPARE(appSettings().chordSpelling(), int(choice.spelling));
        QVERIFY(findItem(m_window->contentItem(), choice.button)->property("checked").toBool());
        // A second click on the chosen spelling still shows it, and only it, as chosen.
        STEP(click(findItem(m_window->contentItem(), choice.button)));
        QCOMPARE(appSettings().chordSpelling(), int(choice.spelling));
        for (const Choice& other : choices)
            QCOMPARE(
                findItem(m_window->contentItem(), other.button)->property("highlighted").toBool(),
                &other == &choice);
        // Already drawn anew behind the open drawer, on the same page.
        QTRY_COMPARE(shownChords(), choice.chords);
        QCOMPARE(viewer->sheet()->currentPage(), 1);
        QTest::mouseMove(m_window, QPoint(100, m_window->height() - 40));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QTRY_VERIFY(findItem(screen, "pageArea")->hasActiveFocus());
        QTRY_COMPARE(pageView->property("contentX").toReal(), pageView->width());
    }
    // The first page, in the same key, reads F and C.
    pressPageKey(m_window, Qt::Key_PageUp);
    QTRY_COMPARE(viewer->sheet()->currentPage(), 0);
    QCOMPARE(viewer->sheet()->pages().at(0).rows.at(0).cells.at(0).slotTexts.mid(0, 2),
             QStringList({"F", "C"}));
    appSettings().setChordSpelling(int(ChordSpelling::Sharps));
}

// The set at a glance: numbered names with artist and key shift in large type; the page keys
// and the arrows move the highlight, Enter opens the song, and the keys work right after the
// toggle, after a popup and after coming back from the song.
void TestPlaylistScreens::setAtAGlance() {
    const QString playlistId = seedSet({"Opener", "Middle", "Closer"}, {}, {0, 3, -2});
    navigator().resetToHome();
    navigator().push("/playlist-songs", playlistId);
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QQuickItem* screen = currentScreen();
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"Opener", "Middle", "Closer"}));
    QVERIFY(!findItem(screen, "glanceList"));

    STEP(click(findItem(screen, "glanceAction")));
    QQuickItem* list = findItem(screen, "glanceList");
    QVERIFY(list);
    QVERIFY(!findItem(screen, "playlistSongList"));
    QTRY_VERIFY(list->hasActiveFocus());
    const auto rows = [&] {
        QStringList out;
        for (QQuickItem* row : findAll(list, "glanceRow")) {
            QStringList parts;
            for (const char* name :
                 {"glanceNumber", "glanceName", "glanceArtist", "glanceKeyShift"})
                parts << findAll(row, name).value(0)->property("text").toString();
            out << parts.join(u' ');
        }
        return out;
    };
    QTRY_COMPARE(rows(),
                 QStringList({"1. Opener artist ", "2. Middle artist +3", "3. Closer artist -2"}));
    // Readable at a metre: names as large as the viewer's chords at its usual size.
    const QFont nameFont = findAll(list, "glanceName").value(0)->property("font").value<QFont>();
    QVERIFY2(nameFont.pixelSize() >= 32, qPrintable(QString::number(nameFont.pixelSize())));

    const auto current = [&] { return list->property("currentIndex").toInt(); };
    QCOMPARE(current(), 0);
    const QList<QPair<Qt::Key, int>> moves{
        {Qt::Key_Down, 1},   {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2}, {Qt::Key_Up, 1},
        {Qt::Key_PageUp, 0}, {Qt::Key_PageUp, 0},   {Qt::Key_Right, 1}};
    for (const auto& [key, index] : moves) {
        pressPageKey(m_window, key);
        QCOMPARE(current(), index);
    }

    // A popup takes the keys and gives them back.
    QObject* drawer = screen->property("drawer").value<QObject*>();
    STEP(click(findItem(screen, "drawerButton")));
    QTRY_VERIFY(drawer->property("opened").toBool());
    QTest::mouseMove(m_window, QPoint(100, m_window->height() - 40));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QTRY_VERIFY(list->hasActiveFocus());
    pressPageKey(m_window, Qt::Key_PageDown);
    QCOMPARE(current(), 2);

    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->song().songName, QStringLiteral("Closer"));
    STEP(click(findItem(currentScreen(), "playlistSongsAction")));
    QTRY_VERIFY(screenIs("playlistSongsScreen"));
    QCOMPARE(currentScreen(), screen);
    QTRY_VERIFY(list->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Up);
    QCOMPARE(current(), 1);

    // A tap opens the song too.
    STEP(click(findAll(list, "glanceRow").value(0)));
    QTRY_VERIFY(screenIs("viewPlaylistSongScreen"));
    QTRY_COMPARE(currentScreen()->findChild<ViewSong*>()->song().songName,
                 QStringLiteral("Opener"));
    STEP(click(findItem(currentScreen(), "playlistSongsAction")));
    QTRY_VERIFY(screenIs("playlistSongsScreen"));

    // And back to the list that reorders.
    STEP(click(findItem(screen, "glanceAction")));
    QTRY_VERIFY(!findItem(screen, "glanceList"));
    QTRY_COMPARE(shownRows("playlistSongRow"), QStringList({"Opener", "Middle", "Closer"}));
}

// The capo beside the key: the song's own {capo} to begin with, the suggestion one tap away,
// both stored by 保存; a capo left alone stays the song's.
void TestPlaylistScreens::capoInTheKeyDialog() {
    const QString eb =
        QStringLiteral("{key: Eb}\n{capo: 2}\n[Eb] [Ab] [Bb] [Cm]\n[nextpage]\n[Eb]");
    const QString playlistId = openSetViewer(eb);
    if (QTest::currentTestFailed())
        return;
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->capo(), 2);
    const QString songId = viewer->songId();

    STEP(click(findItem(screen, "keyAction")));
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = findItem(m_window->contentItem(), "capoLabel")));
    QCOMPARE(label->property("text").toString(), QStringLiteral("カポ: 2"));
    QQuickItem* suggestion = findItem(m_window->contentItem(), "capoSuggestion");
    QVERIFY(suggestion && suggestion->isVisible());
    QCOMPARE(suggestion->property("text").toString(),
             QStringLiteral("おすすめ: カポ 1（D フォーム）"));
    STEP(click(suggestion));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("カポ: 1"));
    QVERIFY(!suggestion->isEnabled());
    QTRY_COMPARE(findItem(m_window->contentItem(), "capoPicker")->property("contentY").toReal(),
                 50.0);
    // Two semitones up the song sounds in F: D shapes at the third fret.
    STEP(click(findItem(m_window->contentItem(), "keyPlus")));
    STEP(click(findItem(m_window->contentItem(), "keyPlus")));
    QTRY_COMPARE(suggestion->property("text").toString(),
                 QStringLiteral("おすすめ: カポ 3（D フォーム）"));
    STEP(click(findItem(m_window->contentItem(), "capoPlus")));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("カポ: 2"));
    STEP(click(findItem(m_window->contentItem(), "keySave")));

    // The same viewer, laid out again once both are stored.
    QTRY_COMPARE(viewer->relation().songKey, qint64(2));
    QCOMPARE(currentScreen(), screen);
    services().databaseProvider().drain();
    auto stored = services().relateSongToPlaylistService().getRelation(playlistId, songId);
    stored.waitForFinished();
    // Back at the song's own fret: the set goes on following the song's {capo}.
    QCOMPARE(stored.result().capo, std::nullopt);
    QCOMPARE(stored.result().songKey, qint64(2));
    QCOMPARE(viewer->keyShift(), 2);
    QCOMPARE(viewer->capo(), 2);

    screen = currentScreen();
    STEP(click(findItem(screen, "keyAction")));
    QTRY_VERIFY((label = findItem(m_window->contentItem(), "capoLabel")));
    STEP(click(findItem(m_window->contentItem(), "capoSuggestion")));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("カポ: 3"));
    STEP(click(findItem(m_window->contentItem(), "keySave")));
    QTRY_COMPARE(viewer->relation().capo, std::optional<qint64>(3));
    QCOMPARE(currentScreen(), screen);
    services().databaseProvider().drain();
    auto chosen = services().relateSongToPlaylistService().getRelation(playlistId, songId);
    chosen.waitForFinished();
    QCOMPARE(chosen.result().capo, std::optional<qint64>(3));
    QTRY_COMPARE(currentScreen()->findChild<ViewSong*>()->capo(), 3);

    // キャンセル puts the stored capo back and writes nothing.
    screen = currentScreen();
    viewer = screen->findChild<ViewSong*>();
    STEP(click(findItem(screen, "keyAction")));
    QTRY_VERIFY((label = findItem(m_window->contentItem(), "capoLabel")));
    STEP(click(findItem(m_window->contentItem(), "capoMinus")));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("カポ: 2"));
    STEP(click(findItem(m_window->contentItem(), "keyCancel")));
    QTRY_VERIFY(!findItem(m_window->contentItem(), "capoLabel"));
    QCOMPARE(viewer->capo(), 3);
    QCOMPARE(currentScreen(), screen);
    services().databaseProvider().drain();
    auto kept = services().relateSongToPlaylistService().getRelation(playlistId, songId);
    kept.waitForFinished();
    QCOMPARE(kept.result().capo, std::optional<qint64>(3));
}

// Sets of one name show their song count and first song, and songs of one name and artist their
// first words, in every list that shows them; a name of its own shows nothing more.
void TestPlaylistScreens::equalNamesToldApart() {
    Store store;
    const auto song = [&](const QString& id, const QString& name, const QString& artist,
                          const QString& source, qint64 sort) {
        store.songDao.createSong(Song{id, name, artist, source, sort});
    };
    song("a", "Alone", "artist", "[C]", 6);
    song("x", "Twin", "Duo", "{comment:Intro}\n[C|G]\nthe first twin's words", 5);
    song("y", "twin ", "duo", "[G]\n\nsecond twin, a much longer line of words", 4);
    // The same name by someone else is told apart by the artist already shown.
    song("z", "Twin", QString(), "[D]\nthird", 3);
    const auto set = [&](const QString& id, const QString& name, const QStringList& members,
                         qint64 sort) {
        store.playlistDao.createPlaylist(Playlist{id, name, sort});
        for (qsizetype i = 0; i < members.size(); ++i)
            store.relationDao.createRelation(
                RelateSongToPlaylist{members[i], id, 0, members.size() - i});
    };
    set("p1", "練習", {"x", "a"}, 4);
    set("p2", "練習", {"a"}, 3);
    set("p3", "LIVE ", {}, 2);
    set("p4", "Live", {"y", "x", "z"}, 1);
    store.db.drain();

    const auto shown = [](QAbstractItemModel* model, int role) {
        QMap<QString, QString> byId;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            byId.insert(index.data(Qt::UserRole + 1).toString(), index.data(role).toString());
        }
        return byId;
    };
    const QMap<QString, QString> sets{{"p1", "2 曲・1 曲目「Twin」"},
                                      {"p2", "1 曲・1 曲目「Alone」"},
                                      {"p3", "曲なし"},
                                      {"p4", "3 曲・1 曲目「twin 」"}};
    const QMap<QString, QString> songs{{"a", "artist"},
                                       {"x", "Duo　「the first twin's words」"},
                                       {"y", "duo　「second twin, a much long…」"},
                                       {"z", ""}};

    PlaylistAll playlists;
    QAbstractItemModelTester playlistTester(playlists.playlists());
    playlists.setApp(&store.app);
    playlists.start();
    QTRY_COMPARE(shown(playlists.playlists(), PlaylistListModel::DetailRole), sets);

    Home home;
    home.setApp(&store.app);
    home.start();
    QTRY_COMPARE(shown(home.songs(), SongListModel::SubtitleRole), songs);

    const QMap<QString, QString> setSongs{{"x", songs["x"]}, {"y", songs["y"]}, {"z", ""}};
    PlaylistSongs setScreen;
    setScreen.setArgument(QStringLiteral("p4"));
    setScreen.setApp(&store.app);
    setScreen.start();
    QTRY_COMPARE(shown(setScreen.songs(), SongListModel::SubtitleRole), setSongs);
    setScreen.setActive(false);

    // The chooser, and the chosen songs of a set being edited.
    EditPlaylist editor;
    editor.setArgument(QStringLiteral("p4"));
    editor.setApp(&store.app);
    editor.start();
    QTRY_COMPARE(shown(editor.songChoiceFilter(), SongListModel::SubtitleRole), songs);
    QTRY_COMPARE(shown(editor.chosenSongsModel(), SongListModel::SubtitleRole), setSongs);

    // The shown list follows a renamed first song, and sets renamed apart show their names
    // alone again.
    store.songDao.update(Song{"x", "Twin II", "Duo", "[C]", 5});
    QTRY_COMPARE(shown(playlists.playlists(), PlaylistListModel::DetailRole).value("p1"),
                 QStringLiteral("2 曲・1 曲目「Twin II」"));
    store.playlistDao.update(Playlist{"p2", "本番", 3});
    QTRY_COMPARE(shown(playlists.playlists(), PlaylistListModel::DetailRole).value("p1"),
                 QString());

    // In the window, the playlist list's rows carry it as their subtitle.
    services().playlistDao().createPlaylist(Playlist{"w1", "同名", 90});
    services().playlistDao().createPlaylist(Playlist{"w2", "同名", 91});
    services().relateSongToPlaylistDao().createRelation(RelateSongToPlaylist{"none", "w2", 0, 1});
    services().songDao().createSong(Song{"none", "Solo", QString(), "[C]", 99});
    services().databaseProvider().drain();
    navigator().resetToHome();
    QTRY_VERIFY(screenIs("homeScreen"));
    STEP(click(findItem(currentScreen(), "playlistsAction")));
    QTRY_VERIFY(screenIs("playlistAllScreen"));
    const auto subtitles = [&] {
        QStringList found;
        for (QQuickItem* row : findAll(currentScreen(), "playlistRow")) {
            if (row->property("title").toString() == QStringLiteral("同名"))
                found << row->property("subtitle").toString();
        }
        return found;
    };
    QTRY_COMPARE(subtitles(), QStringList({"1 曲・1 曲目「Solo」", "曲なし"}));
}

// Supplies main(). The moc output included below covers UrlRecorder as well as the test class,
// both declared in this .cpp file.
QTEST_MAIN(TestPlaylistScreens)
#include "tst_playlist_screens.moc"
