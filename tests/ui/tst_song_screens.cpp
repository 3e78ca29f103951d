#include "ui/page_key_press.h"
#include "ui_fixture.h"

#include "app/route_table.h"
#include "core/write_probe.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "dao/dao_support.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/song_service.h"
#include "views/edit_song.h"
#include "views/home.h"
#include "views/new_song.h"
#include "views/save_target.h"
#include "views/view_song.h"
#include "widgets/chord_diagram_strip.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

struct Store : ScreenStore {
    // Stores songs with the given ids and sort keys as they are, bypassing the service's rules.
    void put(const QStringList& ids, const QList<qint64>& keys, const QString& source = {}) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            songDao.createSong(
                Song{ids[i], ids[i].toUpper(), QStringLiteral("artist"), source, keys.value(i)});
        db.drain();
    }
};

// "id:key", top first, as the song list would read them.
QStringList stored(SongDao& dao, DatabaseProvider& db) {
    db.drain();
    auto pending = dao.getSongs();
    pending.waitForFinished();
    QStringList out;
    for (const Song& song : pending.result())
        out << QStringLiteral("%1:%2").arg(song.songId).arg(song.itemSort);
    return out;
}

Song fetch(SongDao& dao, const QString& songId) {
    auto pending = dao.getSongById(songId);
    pending.waitForFinished();
    return pending.result();
}

QStringList memberships(DatabaseProvider& db, const QString& songId) {
    auto pending = DaoSupport::selectAll<RelateSongToPlaylist>(
        db, QStringLiteral("SELECT * FROM relate_song_to_playlist WHERE songId = ?"), {songId});
    pending.waitForFinished();
    QStringList out;
    for (const RelateSongToPlaylist& relation : pending.result())
        out << relation.playlistId;
    return out;
}

QStringList ids(const SongListModel& model) {
    QStringList out;
    for (const Song& song : model.songs())
        out << song.songId;
    return out;
}

QQuickItem* find(QQuickItem* root, const QString& objectName) {
    const QList<QQuickItem*> all = findAll(root, objectName);
    for (QQuickItem* item : all) {
        if (item->isVisible())
            return item;
    }
    return all.value(0);
}

QString text(const QQuickItem* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Keeps the storage queue waiting until released, so that a screen's read cannot finish before.
class StorageHold {
public:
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
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// A page of `lines` numbered text lines, with a chord row after every third.
QString numberedPage(const QString& name, int lines) {
    QString page = QStringLiteral("{comment:%1}\n").arg(name);
    for (int line = 1; line <= lines; ++line) {
        page += QStringLiteral("%1 line %2 la la la\n").arg(name).arg(line);
        if (line % 3 == 0)
            page += QStringLiteral("[C][G/B][Am|G][F]\n");
    }
    return page;
}

// The song markup of a three-page chord sheet, with a comment line on the first page.
const QString threePages = QStringLiteral("{comment:Intro}\n[C][G]\nla la\n[nextpage]\n"
                                          "[Am]\n[nextpage]\n[F|G]\nおわり");

} // namespace

class TestSongScreens : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { openAppWindow(); }
    void init();
    void cleanup() { settle(services().databaseProvider()); }

    // The view-models over a database of their own.
    void dropStoresWholeOrder();
    void listShowsChangesFromElsewhere();
    void listLoadsAfterPauseAndRefreshOnlyWaits();
    void validation_data();
    void validation();
    void saveShowsSuccessOnlyOnceStored_data();
    void saveShowsSuccessOnlyOnceStored();
    void viewerLayoutAndTitle_data();
    void viewerLayoutAndTitle();
    void pageTracking();

    // The real screens in the application window.
    void addSongFlow();
    void nameFieldCutsAtLimit_data();
    void nameFieldCutsAtLimit();
    void markupFieldHeight_data();
    void markupFieldHeight();
    void editKeepsTypingAndSaves();
    void editKeepsLongStoredNames();
    void pasteConvertsAsOneUndoStep_data();
    void pasteConvertsAsOneUndoStep();
    void pasteFillsEmptyNamesAndLeavingAsks();
    void viewerSavesChordPro();
    void deleteFlow();
    void dragAcrossScroll();
    void viewerPageTurns();
    void viewerSizes();
    void viewerTurnKeys_data();
    void viewerTurnKeys();
    void diagramStrip();
    void guessedKeySetByThePlayer();
    void viewerZoomKeys();
    void pedalReadsEveryRow_data();
    void pedalReadsEveryRow();
    void searchNarrowsSongList();

private:
    void waitForScreen(const QString& objectName);
    void typeInto(QQuickItem* field, const QString& ascii);
    QString seedSong(const QString& name, const QString& artist, const QString& source);
};

void TestSongScreens::init() {
    if (!m_window)
        return;
    m_window->resize(1200, 800);
    appSettings().resetZoom();
    // What a test left typed is dropped without the question.
    navigator().setLeaveGuard(nullptr);
    navigator().resetToHome();
    STEP(waitForScreen(QStringLiteral("homeScreen")));
    QTRY_COMPARE(m_stack->property("depth").toInt(), 1);
}

void TestSongScreens::waitForScreen(const QString& objectName) {
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == objectName &&
                !m_stack->property("busy").toBool());
}

void TestSongScreens::typeInto(QQuickItem* field, const QString& ascii) {
    STEP(click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : ascii)
        QTest::keyClick(m_window, c.toLatin1());
}

QString TestSongScreens::seedSong(const QString& name, const QString& artist,
                                  const QString& source) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    services().songDao().createSong(Song{id, name, artist, source, 1000});
    services().databaseProvider().drain();
    return id;
}

void TestSongScreens::listLoadsAfterPauseAndRefreshOnlyWaits() {
    Store store;
    store.put({"a", "b", "c"}, {1, 3, 2});
    Home home;
    home.setApp(&store.app);
    QElapsedTimer clock;
    qint64 loadedAfter = -1;
    // A first fill arrives as one reset.
    connect(home.songs(), &QAbstractItemModel::modelReset, this,
            [&] { loadedAfter = clock.elapsed(); });
    clock.start();
    home.start();
    home.refresh();
    QVERIFY(home.isRefreshing());

    QTRY_VERIFY(!home.isRefreshing());
    QCOMPARE(ids(*home.songs()), QStringList({"b", "c", "a"}));
    QVERIFY2(loadedAfter >= 200, qPrintable(QString::number(loadedAfter)));

    // Another screen changes the songs; a refresh does not read them again.
    store.put({"e"}, {10});
    home.refresh();
    QVERIFY(!home.isRefreshing());
    QCOMPARE(ids(*home.songs()), QStringList({"b", "c", "a"}));
}

// The library folder and other programs store songs without the screen: the list shows them
// while it is shown, and a covered list reads once when it is shown again.
void TestSongScreens::listShowsChangesFromElsewhere() {
    Store store;
    store.put({"a"}, {1});
    Home home;
    home.setApp(&store.app);
    home.start();
    QTRY_COMPARE(ids(*home.songs()), QStringList({"a"}));

    store.put({"b"}, {2});
    QTRY_COMPARE(ids(*home.songs()), QStringList({"b", "a"}));

    home.setActive(false);
    // A read asked for while the list was shown still runs.
    QTest::qWait(600);
    const int loadsWhileShown = home.loadsEnded();
    store.put({"c"}, {3});
    store.put({"d"}, {4});
    QTest::qWait(600);
    QCOMPARE(home.loadsEnded(), loadsWhileShown);
    home.setActive(true);
    QTRY_COMPARE(ids(*home.songs()), QStringList({"d", "c", "b", "a"}));
    QCOMPARE(home.loadsEnded(), loadsWhileShown + 1);
}

// A drop stores the whole list as n … 1, also in place: that is what makes equal keys distinct.
void TestSongScreens::dropStoresWholeOrder() {
    Store store;
    store.put({"a", "b", "c", "d"}, {7, 7, 7, 2});
    Home home;
    home.setApp(&store.app);
    home.start();
    QTRY_COMPARE(home.songs()->rowCount(), 4);
    const QStringList loaded = ids(*home.songs());

    QVERIFY(home.songs()->drop(1, 2)); // just below itself: no move
    QCOMPARE(ids(*home.songs()), loaded);
    QStringList expected;
    for (qsizetype i = 0; i < loaded.size(); ++i)
        expected << QStringLiteral("%1:%2").arg(loaded[i]).arg(loaded.size() - i);
    QCOMPARE(stored(store.songDao, store.db), expected);

    QVERIFY(home.songs()->drop(0, 4)); // top to bottom
    QCOMPARE(stored(store.songDao, store.db),
             QStringList({loaded[1] + ":4", loaded[2] + ":3", loaded[3] + ":2", loaded[0] + ":1"}));
}

void TestSongScreens::validation_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    const QString thumbs = QStringLiteral("👍");
    const QString ga = QStringLiteral("か\u3099"); // one character of two code points
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one blank") << QStringLiteral(" ") << QStringLiteral(" ");
    QTest::newRow("101 letters") << QString(101, u'x') << QString(100, u'x');
    QTest::newRow("101 emoji") << thumbs.repeated(101) << thumbs.repeated(100);
    QTest::newRow("101 combined kana") << ga.repeated(101) << ga.repeated(100);
}

void TestSongScreens::validation() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    Store store;
    NewSong screen;
    screen.setApp(&store.app);
    QSignalSpy resets(&store.navigator, &Navigator::resetRequested);
    screen.setSongName(typed);
    screen.setArtistName(typed);
    QCOMPARE(screen.songName(), kept);
    QCOMPARE(screen.artistName(), kept);
    QVERIFY(screen.nameError().isEmpty()); // nothing is checked before the save

    const bool saved = screen.save();

    QCOMPARE(saved, !kept.isEmpty());
    QCOMPARE(screen.nameError(),
             kept.isEmpty() ? QStringLiteral("テキストを入力してください。") : QString());
    if (saved) {
        // The screen leaves once the song is stored.
        QTRY_COMPARE(resets.size(), 1);
        QCOMPARE(store.snackBar.lastMessage(), QStringLiteral("追加しました"));
        const Song song = fetch(store.songDao, screen.newSongId());
        QCOMPARE(song.songName, kept);
        QCOMPARE(song.artistName, kept);
    } else {
        QCOMPARE(resets.size(), 0);
        QCOMPARE(store.snackBar.lastMessage(), QString());
        QVERIFY(fetch(store.songDao, screen.newSongId()).isEmpty());
    }
}

void TestSongScreens::saveShowsSuccessOnlyOnceStored_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("refused"); // the store has become read-only

    QTest::newRow("add") << false << false;
    QTest::newRow("add, read-only store") << false << true;
    QTest::newRow("update") << true << false;
    QTest::newRow("update, read-only store") << true << true;
}

// The success message and the navigation come only once the song is stored, as another program
// reads the file; a refused write shows neither and keeps what the user typed. A second press
// while the first save is written is ignored.
void TestSongScreens::saveShowsSuccessOnlyOnceStored() {
    QFETCH(bool, editing);
    QFETCH(bool, refused);

    QStringList events; // each with the stored name as another connection saw it at that moment
    Store store;
    store.put({"s"}, {1});
    std::unique_ptr<SongEditor> screen;
    QString songId = QStringLiteral("s");
    if (editing) {
        auto edit = store.screen<EditSong>();
        edit->setArgument(songId);
        edit->start();
        QTRY_VERIFY(edit->isLoadFinished());
        QCOMPARE(edit->songName(), QStringLiteral("S"));
        screen = std::move(edit);
    } else {
        auto add = store.screen<NewSong>();
        songId = add->newSongId();
        screen = std::move(add);
    }
    screen->setSongName(QStringLiteral("Typed"));
    screen->setArtistName(QStringLiteral("Band"));
    screen->setSource(QStringLiteral("[G]la"));
    if (refused)
        refuseWrites(store.db);

    const auto storedName = [&] {
        return committedValue(
                   store.db.filePath(),
                   QStringLiteral("SELECT songName FROM songs WHERE songId = '%1'").arg(songId))
            .toString();
    };
    QObject watcher;
    connect(&store.snackBar, &SnackBarHost::messagePosted, &watcher,
            [&](const QString& message) { events << message + "|" + storedName(); });
    connect(&store.navigator, &Navigator::resetRequested, &watcher,
            [&] { events << "reset|" + storedName(); });
    connect(&store.navigator, &Navigator::replaceRequested, &watcher,
            [&] { events << "replace|" + storedName(); });

    {
        QueueHold hold(store.db);
        QVERIFY(screen->save());
        QVERIFY(!screen->save()); // pressed again while the first is written
        QCoreApplication::processEvents();
        QCOMPARE(events, QStringList());
        QVERIFY(screen->isWriting());
    }
    QTRY_VERIFY(!screen->isWriting());

    if (refused) {
        QCOMPARE(events, QStringList());
        QCOMPARE(storedName(), editing ? QStringLiteral("S") : QString());
        QCOMPARE(screen->songName(), QStringLiteral("Typed"));
        QCOMPARE(screen->artistName(), QStringLiteral("Band"));
        QCOMPARE(screen->source(), QStringLiteral("[G]la"));
        return;
    }
    const QStringList expected = editing ? QStringList{"replace|Typed", "更新しました|Typed"}
                                         : QStringList{"reset|Typed", "追加しました|Typed"};
    QCOMPARE(events, expected);
}

void TestSongScreens::viewerLayoutAndTitle_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("title");

    QTest::newRow("stored song") << "Anna" << true << QStringLiteral("Yesterday - Anna");
    QTest::newRow("no artist") << "" << true << QStringLiteral("Yesterday");
    QTest::newRow("id not stored") << "Anna" << false << QString();
}

void TestSongScreens::viewerLayoutAndTitle() {
    QFETCH(QString, artist);
    QFETCH(bool, stored);
    QFETCH(QString, title);

    Store store;
    store.songDao.createSong(Song{"y", "Yesterday", artist, threePages, 1});
    store.db.drain();
    ViewSong viewer;
    viewer.setApp(&store.app);
    QSignalSpy resets(&store.navigator, &Navigator::resetRequested);
    viewer.setArgument(stored ? QStringLiteral("y") : QStringLiteral("missing"));
    viewer.sheet()->setWindowSize({1200, 800});
    viewer.start();
    QCOMPARE(viewer.title(), QString()); // no bare separator before the load
    QCOMPARE(viewer.sheet()->pageCount(), 0);
    QSignalSpy turns(viewer.sheet(), &ChordSheetPages::turnRequested);
    viewer.sheet()->setNext();
    viewer.sheet()->setPrev();
    QCOMPARE(turns.size(), 0);
    QCOMPARE(viewer.sheet()->currentPage(), 0);

    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.title(), title);
    if (!stored) {
        // A song that is gone sends the reader back to the list, with a word why.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(store.snackBar.lastMessage(), QStringLiteral("曲が見つかりません"));
        QCOMPARE(viewer.sheet()->pageCount(), 0);
        return;
    }
    QCOMPARE(resets.size(), 0);
    QCOMPARE(viewer.sheet()->pageCount(), 3);
    const ChordSheetPage& first = viewer.sheet()->pages().first();
    QCOMPARE(first.height, 800.0);
    QCOMPARE(first.rows[0].kind, ChordSheetRow::Kind::Comment);
    QCOMPARE(first.rows[0].fontSize, 28.8);
    QCOMPARE(first.rows[1].cells[0].fontSize, 36.0);
    QCOMPARE(first.rows[2].fontSize, 36.0);

    // The layout belongs to the window size at load time.
    viewer.sheet()->setWindowSize({1600, 1000});
    QCOMPARE(viewer.sheet()->pages().first().height, 800.0);

    QSignalSpy pushes(&store.navigator, &Navigator::pushRequested);
    viewer.edit();
    QCOMPARE(pushes.size(), 1);
    QCOMPARE(pushes[0][1].toMap().value("argument"), viewer.songId());
}

void TestSongScreens::pageTracking() {
    Store store;
    store.songDao.createSong(Song{"t", "T", "A", threePages, 1});
    store.db.drain();
    ViewSong viewer;
    viewer.setApp(&store.app);
    viewer.setArgument(QStringLiteral("t"));
    viewer.sheet()->setWindowSize({1200, 800});
    viewer.start();
    QTRY_COMPARE(viewer.sheet()->pageCount(), 3);

    // A scroll by the user: the nearest page, the ends for an overscroll.
    const QList<QPair<qreal, int>> positions{{0.4, 0}, {0.6, 1}, {1.5, 2}, {3.7, 2}, {-0.8, 0}};
    for (const auto& [position, page] : positions) {
        viewer.sheet()->trackPosition(position);
        QCOMPARE(viewer.sheet()->currentPage(), page);
    }

    // During a requested turn the passing positions do not pull the page back.
    QSignalSpy turns(viewer.sheet(), &ChordSheetPages::turnRequested);
    viewer.sheet()->setNext();
    QCOMPARE(turns.size(), 1);
    QCOMPARE(turns[0][0].toInt(), 1);
    viewer.sheet()->trackPosition(0.1);
    QCOMPARE(viewer.sheet()->currentPage(), 1);
    viewer.sheet()->turnFinished();
    viewer.sheet()->trackPosition(1.9);
    QCOMPARE(viewer.sheet()->currentPage(), 2);
}

void TestSongScreens::addSongFlow() {
    STEP(click(find(currentScreen(), "addSongButton")));
    STEP(waitForScreen("newSongScreen"));
    QQuickItem* screen = currentScreen();

    // Saving without a name only shows the message.
    STEP(click(find(screen, "saveButton")));
    QTRY_COMPARE(text(find(screen, "songNameFieldError")),
                 QStringLiteral("テキストを入力してください。"));
    QCOMPARE(currentScreen(), screen);

    QQuickItem* name = find(screen, "songNameField");
    STEP(typeInto(name, "Lemon "));
    QInputMethodEvent composed; // Japanese arrives from the input method
    composed.setCommitString(QStringLiteral("米津玄師"));
    QCoreApplication::sendEvent(name, &composed);
    QCOMPARE(text(name), QStringLiteral("Lemon 米津玄師"));
    QCOMPARE(text(find(screen, "songNameFieldCounter")), QStringLiteral("10/100"));

    STEP(click(find(screen, "saveButton")));
    STEP(waitForScreen("homeScreen"));
    QCOMPARE(m_stack->property("depth").toInt(), 1);
    QQuickItem* snackBar = find(m_window->contentItem(), "snackBar");
    QVERIFY(snackBar->isVisible());
    QCOMPARE(text(find(snackBar, "snackBarText")), QStringLiteral("追加しました"));
    // On top of the list, with an empty artist.
    QTRY_VERIFY(!findAll(currentScreen(), "rowTitle").isEmpty());
    QTRY_COMPARE(text(find(currentScreen(), "rowTitle")), QStringLiteral("Lemon 米津玄師"));
    auto pending = services().songService().getSongs();
    pending.waitForFinished();
    const Song top = pending.result().first();
    QCOMPARE(top.songName, QStringLiteral("Lemon 米津玄師"));
    QCOMPARE(top.artistName, QString());
    QCOMPARE(top.source, QString());
}

void TestSongScreens::nameFieldCutsAtLimit_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("composed");

    QTest::newRow("song name, typed") << QStringLiteral("songNameField") << false;
    QTest::newRow("artist name, typed") << QStringLiteral("artistNameField") << false;
    QTest::newRow("song name, composition") << QStringLiteral("songNameField") << true;
}

void TestSongScreens::nameFieldCutsAtLimit() {
    QFETCH(QString, field);
    QFETCH(bool, composed);

    navigator().push(RouteName::newSong);
    STEP(waitForScreen("newSongScreen"));
    QQuickItem* input = find(currentScreen(), field);
    STEP(typeInto(input, QString(composed ? 100 : 101, u'a')));
    if (composed) {
        // The field holds 100; the input method adds two more characters while composing.
        QInputMethodEvent preedit(QStringLiteral("あい"), {});
        QCoreApplication::sendEvent(input, &preedit);
        QCOMPARE(input->property("preeditText").toString(), QStringLiteral("あい"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("あい"));
        QCoreApplication::sendEvent(input, &commit);
    }

    QCOMPARE(text(input), QString(100, u'a'));
    QCOMPARE(text(find(currentScreen(), field + "Counter")), QStringLiteral("100/100"));
}

void TestSongScreens::markupFieldHeight_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("shownLines");

    QTest::newRow("add, empty") << RouteName::newSong << 0 << 10;
    QTest::newRow("add, 14 lines") << RouteName::newSong << 14 << 14;
    QTest::newRow("add, 30 lines") << RouteName::newSong << 30 << 20;
    QTest::newRow("edit, empty") << RouteName::editSong << 0 << 5;
    QTest::newRow("edit, 7 lines") << RouteName::editSong << 7 << 7;
    QTest::newRow("edit, 30 lines") << RouteName::editSong << 30 << 20;
}

void TestSongScreens::markupFieldHeight() {
    QFETCH(QString, route);
    QFETCH(int, lines);
    QFETCH(int, shownLines);

    navigator().push(route, QStringLiteral("no such song"));
    STEP(waitForScreen(route == RouteName::newSong ? "newSongScreen" : "editSongScreen"));
    auto* editor = currentScreen()->findChild<SongEditor*>();
    QQuickItem* field = find(currentScreen(), "sourceField");
    QQuickItem* frame = find(currentScreen(), "sourceScroll");
    QVERIFY(editor && field && frame);
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("[C]line %1").arg(i);
    editor->setSource(text.join(u'\n'));

    const int lineSpacing = QFontMetrics(field->property("font").value<QFont>()).lineSpacing();
    const qreal padding =
        field->property("topPadding").toReal() + field->property("bottomPadding").toReal();
    QTRY_COMPARE(frame->height(), shownLines * lineSpacing + padding);
}

void TestSongScreens::editKeepsTypingAndSaves() {
    const QString id = seedSong("Old name", "Band", "[C]\nline");
    const Song before = fetch(services().songDao(), id);

    navigator().push(RouteName::editSong, id);
    STEP(waitForScreen("editSongScreen"));
    QQuickItem* screen = currentScreen();
    QQuickItem* name = find(screen, "songNameField");
    QTRY_COMPARE(text(name), QStringLiteral("Old name"));
    QCOMPARE(screen->property("title").toString(), QStringLiteral("Old name"));
    QCOMPARE(text(find(screen, "artistNameField")), QStringLiteral("Band"));
    QCOMPARE(text(find(screen, "sourceField")), QStringLiteral("[C]\nline"));

    STEP(typeInto(name, "!!"));
    m_window->resize(700, 500);
    QTRY_COMPARE(screen->width(), 700.0);
    QCOMPARE(text(name), QStringLiteral("Old name!!"));
    QCOMPARE(screen->property("title").toString(), QStringLiteral("Old name"));

    STEP(click(find(screen, "saveButton")));
    STEP(waitForScreen("viewSongScreen"));
    QQuickItem* snackBar = find(m_window->contentItem(), "snackBar");
    QCOMPARE(text(find(snackBar, "snackBarText")), QStringLiteral("更新しました"));
    // The arrows stay clear of the bar while it is shown.
    QQuickItem* arrows = find(currentScreen(), "arrowButtons");
    QTRY_VERIFY(arrows->mapToScene({0, arrows->height()}).y() <= snackBar->mapToScene({0, 0}).y());
    QTRY_COMPARE(currentScreen()->property("title").toString(),
                 QStringLiteral("Old name!! - Band"));
    QTRY_COMPARE(fetch(services().songDao(), id).songName, QStringLiteral("Old name!!"));
    QCOMPARE(fetch(services().songDao(), id).itemSort, before.itemSort);
}

// An imported song may have names longer than a field takes: opened and saved unchanged, they
// stay whole; typing cannot lengthen them, and only what the user deletes goes.
void TestSongScreens::editKeepsLongStoredNames() {
    const QString longName = QStringLiteral("歌").repeated(150) + QString(150, u'n');
    const QString longArtist = QString(120, u'a');
    const QString id = seedSong(longName, longArtist, "[C]");

    navigator().push(RouteName::editSong, id);
    STEP(waitForScreen("editSongScreen"));
    QQuickItem* screen = currentScreen();
    QQuickItem* name = find(screen, "songNameField");
    QTRY_COMPARE(text(name), longName);
    QCOMPARE(text(find(screen, "songNameFieldCounter")), QStringLiteral("300/100"));
    QCOMPARE(text(find(screen, "artistNameField")), longArtist);

    STEP(click(find(screen, "saveButton")));
    STEP(waitForScreen("viewSongScreen"));
    QTRY_COMPARE(currentScreen()->property("title").toString(), longName + " - " + longArtist);
    QCOMPARE(fetch(services().songDao(), id).songName, longName);
    QCOMPARE(fetch(services().songDao(), id).artistName, longArtist);

    navigator().push(RouteName::editSong, id);
    STEP(waitForScreen("editSongScreen"));
    screen = currentScreen();
    name = find(screen, "songNameField");
    QTRY_COMPARE(text(name), longName);
    STEP(click(name));
    QTRY_VERIFY(name->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_End);
    QTest::keyClick(m_window, 'x'); // at the end of a text that is already over the limit
    QCOMPARE(text(name), longName);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    QCOMPARE(text(name), longName.chopped(1));
    QCOMPARE(text(find(screen, "songNameFieldCounter")), QStringLiteral("299/100"));
    STEP(click(find(screen, "saveButton")));
    STEP(waitForScreen("viewSongScreen"));
    QTRY_COMPARE(fetch(services().songDao(), id).songName, longName.chopped(1));
}

void TestSongScreens::pasteConvertsAsOneUndoStep_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");

    const QString song = QStringLiteral("[C]\nline\n");
    QTest::newRow("ChordPro at the end: lyric lines, their switch first")
        << song << 9 << 9 << "{title: X}\r\n{soc}\r\n[G]la [D]lu\r\n{eoc}"
        << "{chords: inline}\n[C]\nline\n{comment:Chorus}\n[G]la [D]lu";
    QTest::newRow("ChordPro over a selection") << song << 4 << 8 << "[Am]Am I [F]blue"
                                               << "{chords: inline}\n[C]\n[Am]Am I [F]blue\n";
    QTest::newRow("chords over words") << song << 9 << 9 << "C     G\nHello there"
                                       << "{chords: inline}\n[C]\nline\n[C]Hello [G]there";
    QTest::newRow("own markup over a selection") << song << 0 << 9 << "[Am][F|G]\nC G\nwords"
                                                 << "[Am][F|G]\nC G\nwords";
    QTest::newRow("into a song with lyric lines: no second switch")
        << "{chords: inline}\n[C]la\n"
        << 23 << 23 << "[Am]Am I [F]blue"
        << "{chords: inline}\n[C]la\n[Am]Am I [F]blue";
    QTest::newRow("into an old song the switch would change: chord lines over words")
        << "Intro: [C][G] la\n"
        << 17 << 17 << "[Am]Am I [F]blue"
        << "Intro: [C][G] la\n[Am][F]\nAm I blue";
}

// What the markup shows in full is pasted as it is; ChordPro and chords over words go in
// converted, and one undo gives back the field as it was before the paste.
void TestSongScreens::pasteConvertsAsOneUndoStep() {
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);

    const QString id = seedSong("Paste", "", before);
    navigator().push("/edit", id);
    STEP(waitForScreen("editSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* editor = screen->findChild<SongEditor*>();
    QQuickItem* field = find(screen, "sourceField");
    QVERIFY(editor && field);
    QTRY_COMPARE(text(field), before);
    STEP(click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(QMetaObject::invokeMethod(field, "select", Q_ARG(int, selectionStart),
                                      Q_ARG(int, selectionEnd)));

    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keySequence(m_window, QKeySequence::Paste);
    QCOMPARE(text(field), after);
    QCOMPARE(editor->source(), after);
    QTest::keySequence(m_window, QKeySequence::Undo);
    QCOMPARE(text(field), before);
    QCOMPARE(editor->source(), before);
}

// A song pasted into the empty add form brings its name and artist; leaving with what was typed
// asks first, through the drawer as through the toolbar, and only "破棄する" leaves.
void TestSongScreens::pasteFillsEmptyNamesAndLeavingAsks() {
    STEP(click(find(currentScreen(), "addSongButton")));
    STEP(waitForScreen("newSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* editor = screen->findChild<SongEditor*>();
    QQuickItem* field = find(screen, "sourceField");
    QVERIFY(editor && field);
    STEP(click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    QGuiApplication::clipboard()->setText(
        QStringLiteral("{title: Lemon}\n{artist: Kenshi}\n[Am]la [F]lu"));
    QTest::keySequence(m_window, QKeySequence::Paste);
    QCOMPARE(text(find(screen, "songNameField")), QStringLiteral("Lemon"));
    QCOMPARE(text(find(screen, "artistNameField")), QStringLiteral("Kenshi"));
    QVERIFY(editor->hasUnsavedChanges());

    // The toolbar's way home asks; "編集を続ける" keeps the screen and what it holds.
    STEP(click(find(screen, "homeAction")));
    auto* dialog = screen->findChild<QObject*>(QStringLiteral("leaveDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(currentScreen(), screen);
    STEP(click(findItem(m_window->contentItem(), "confirmNo")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(currentScreen(), screen);
    QCOMPARE(text(find(screen, "songNameField")), QStringLiteral("Lemon"));

    // The drawer's entries go through the same question; "破棄する" leaves.
    navigator().replace(RouteName::importExport);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(currentScreen(), screen);
    STEP(click(findItem(m_window->contentItem(), "confirmYes")));
    STEP(waitForScreen("importExportScreen"));
    auto pending = services().songService().getSongs();
    pending.waitForFinished();
    for (const Song& song : pending.result())
        QVERIFY(song.songName != u"Lemon" || song.artistName != u"Kenshi");
}

// The viewer's action suggests the song's name made safe as a file name and writes the song
// whole; a path that cannot take it is reported, and nothing is said to be saved.
void TestSongScreens::viewerSavesChordPro() {
    const QString id = seedSong("AC/DC", "X", "{comment:A}\n[C|G]\nla");
    navigator().push("/view", id);
    STEP(waitForScreen("viewSongScreen"));
    QQuickItem* screen = currentScreen();
    QTRY_COMPARE(screen->property("title").toString(), QStringLiteral("AC/DC - X"));
    auto* dialog = screen->findChild<QObject*>(QStringLiteral("chordProSaveDialog"));
    QVERIFY(dialog);
    STEP(click(find(screen, "chordProAction")));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), QStringLiteral("AC_DC.cho"));

    QTemporaryDir dir;
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // The answer the dialog hands on when the user accepts it.
    auto* target = find(screen, "chordProAction")->findChild<SaveTarget*>();
    QVERIFY(target);
    target->choose(QUrl::fromLocalFile(dir.filePath("song.cho")));
    QFile file(dir.filePath("song.cho"));
    QTRY_VERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{title: AC/DC}\n{artist: X}\n{x_verlume_id: ") +
                                 id.toUtf8() + "}\n{comment: A}\n| [C] [G] |\nla\n");
    QCOMPARE(snackBarHost().lastMessage(), QStringLiteral("「song.cho」に保存しました"));

    auto* viewer = screen->findChild<ViewSong*>();
    QVERIFY(viewer);
    viewer->exportChordPro(dir.path());
    QVERIFY2(snackBarHost().lastMessage().startsWith(QStringLiteral("書き出せませんでした")),
             qPrintable(snackBarHost().lastMessage()));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestSongScreens::deleteFlow() {
    const QString id = seedSong("Doomed", "Band", QString());
    const QString other = seedSong("Stays", "Band", QString());
    for (const QString& playlist : {QStringLiteral("p1"), QStringLiteral("p2")})
        services().relateSongToPlaylistDao().createRelation(
            RelateSongToPlaylist{id, playlist, 0, 1});
    services().databaseProvider().drain();
    QCOMPARE(memberships(services().databaseProvider(), id).size(), 2);

    navigator().push(RouteName::editSong, id);
    STEP(waitForScreen("editSongScreen"));
    QQuickItem* screen = currentScreen();
    QTRY_COMPARE(text(find(screen, "songNameField")), QStringLiteral("Doomed"));

    STEP(click(find(screen, "deleteAction")));
    QQuickItem* no = find(m_window->contentItem(), "confirmNo");
    STEP(click(no));
    QTRY_VERIFY(!no->isVisible());
    QCOMPARE(currentScreen(), screen);
    services().databaseProvider().drain();
    QCOMPARE(memberships(services().databaseProvider(), id).size(), 2);
    QVERIFY(!fetch(services().songDao(), id).isEmpty());

    STEP(click(find(screen, "deleteAction")));
    STEP(click(find(m_window->contentItem(), "confirmYes")));
    STEP(waitForScreen("homeScreen"));
    QCOMPARE(m_stack->property("depth").toInt(), 1);
    QTRY_VERIFY(findAll(currentScreen(), "songRow").size() > 0);
    QStringList shown;
    for (QQuickItem* row : findAll(currentScreen(), "songRow"))
        shown << row->property("key").toString();
    QVERIFY(!shown.contains(id));
    QVERIFY(shown.contains(other));
    QVERIFY(memberships(services().databaseProvider(), id).isEmpty());
    QVERIFY(fetch(services().songDao(), id).isEmpty());
}

// A drag that scrolls the list far past the lifted row's own slot, down and back up: the row
// lands at the far end each time and the stored order follows.
void TestSongScreens::dragAcrossScroll() {
    DaoSupport::change(services().databaseProvider(), QStringLiteral("DELETE FROM songs"), {});
    QStringList seeded;
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("drag-%1").arg(i, 2, 10, QChar(u'0'));
        services().songDao().createSong(Song{id, id, QStringLiteral("artist"), QString(), 40 - i});
        seeded << id;
    }
    navigator().resetToHome();
    STEP(waitForScreen("homeScreen"));
    QQuickItem* screen = currentScreen();
    auto* home = screen->findChild<Home*>();
    QVERIFY(home);
    QTRY_COMPARE(home->songs()->rowCount(), 40);
    QCOMPARE(ids(*home->songs()), seeded);
    QQuickItem* list = find(screen, "songList");
    auto* view = list->property("view").value<QQuickItem*>();
    QVERIFY(view);

    const auto storedIds = [this] {
        services().databaseProvider().drain();
        auto pending = services().songDao().getSongs();
        pending.waitForFinished();
        QStringList out;
        for (const Song& song : pending.result())
            out << song.songId;
        return out;
    };
    // Holds the handle of `row` at an edge until the list has scrolled to its far end.
    const auto dragToEdge = [&](int row, bool down) {
        QQuickItem* handle = nullptr;
        QTRY_VERIFY([&] {
            for (QQuickItem* item : findAll(view, "songRow")) {
                const QRectF inList = item->mapRectToItem(list, item->boundingRect());
                if (item->property("index").toInt() == row && item->isVisible() &&
                    inList.top() >= 0 && inList.bottom() <= list->height())
                    handle = find(item, "dragHandle");
            }
            return handle != nullptr;
        }());
        const QPoint start =
            handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        const QPointF listTop = list->mapToScene({0, 0});
        const QPoint edge(start.x(), int(listTop.y() + (down ? list->height() - 1 : 1)));
        QTest::mousePress(m_window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window, start + (edge - start) * step / 10, 10);
        // A move can shift the view's origin, and the room under the last row changes with
        // the snack bar: the bounds are taken afresh each time.
        const auto atEnd = [&] {
            const qreal origin = view->property("originY").toReal();
            const qreal contentY = view->property("contentY").toReal();
            if (!down)
                return contentY <= origin - view->property("topMargin").toReal() + 0.5;
            return contentY >= origin + view->property("contentHeight").toReal() +
                                   view->property("bottomMargin").toReal() - view->height() - 0.5;
        };
        QTRY_VERIFY_WITH_TIMEOUT(atEnd(), 20000);
        // The lifted row's own slot has scrolled out of view and its delegate is gone.
        for (QQuickItem* item : findAll(view, "songRow"))
            QVERIFY(!item->property("isLifted").toBool());
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, edge, 10);
    };

    STEP(dragToEdge(0, true));
    QStringList expected = seeded.mid(1) << seeded.first();
    QCOMPARE(ids(*home->songs()), expected);
    QCOMPARE(storedIds(), expected);
    QVERIFY(!home->songs()->isDragging());
    QVERIFY(view->property("interactive").toBool()); // the wheel and flicks work again
    QVERIFY(!find(list, "liftedRow")->isVisible());

    // Scrolled by the user so that the last row is in the middle of the list.
    QQuickItem* last = nullptr;
    QTRY_VERIFY([&] {
        for (QQuickItem* item : findAll(view, "songRow")) {
            if (item->property("index").toInt() == 39 && item->isVisible())
                last = item;
        }
        return last != nullptr;
    }());
    view->setProperty("contentY", last->y() - view->height() / 2);
    STEP(dragToEdge(39, false));
    QCOMPARE(ids(*home->songs()), seeded);
    QCOMPARE(storedIds(), seeded);
    // No gap left behind: every row sits in its own slot.
    for (QQuickItem* row : findAll(view, "songRow"))
        QCOMPARE(row->property("shift").toReal(), 0.0);
}

void TestSongScreens::viewerPageTurns() {
    const QString id = seedSong("Three", "Pages", threePages);
    StorageHold hold(services().databaseProvider()); // the viewer's read waits behind it
    navigator().push(RouteName::viewSong, id);
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == "viewSongScreen");
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QQuickItem* pageView = find(screen, "pageView");
    QQuickItem* pageArea = find(screen, "pageArea");
    QVERIFY(viewer && pageView && pageArea);
    // The page area takes the keys when the viewer opens, without a click.
    QTRY_VERIFY(pageArea->hasActiveFocus());

    // Before the load: no pages, the keys move nothing yet; they are kept and act in order once
    // the pages are drawn. (The buttons are still sliding in.)
    QSignalSpy turns(viewer->sheet(), &ChordSheetPages::turnRequested);
    pressPageKey(m_window, Qt::Key_Right);
    pressPageKey(m_window, Qt::Key_Left);
    QVERIFY(!viewer->isLoadFinished());
    QCOMPARE(viewer->sheet()->currentPage(), 0);
    QCOMPARE(pageView->property("contentX").toReal(), 0.0);
    QCOMPARE(turns.size(), 0);
    hold.release();

    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    QTRY_COMPARE(turns.size(), 2);
    QCOMPARE(turns[0][0].toInt(), 1);
    QCOMPARE(turns[1][0].toInt(), 0);
    QTRY_COMPARE(pageView->property("contentX").toReal(), 0.0);
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Three - Pages"));
    pressPageKey(m_window, Qt::Key_Right);
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    pressPageKey(m_window, Qt::Key_Left);
    QCOMPARE(viewer->sheet()->currentPage(), 0);
    QTRY_COMPARE(pageView->property("contentX").toReal(), 0.0);
    STEP(click(find(screen, "prevButton")));
    QCOMPARE(viewer->sheet()->currentPage(), 0);

    // A press on the page gives it the keys; two quick presses end on the third page.
    STEP(click(pageArea));
    QTRY_VERIFY(pageArea->hasActiveFocus());
    const qreal width = pageView->width();
    pressPageKey(m_window, Qt::Key_Right);
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    // The second press comes while the first turn is still near its start.
    QTRY_VERIFY(pageView->property("contentX").toReal() > 0);
    QVERIFY(pageView->property("contentX").toReal() < width / 2);
    pressPageKey(m_window, Qt::Key_Right);
    QCOMPARE(viewer->sheet()->currentPage(), 2);
    QTRY_COMPARE(pageView->property("contentX").toReal(), 2 * width);
    QCOMPARE(viewer->sheet()->currentPage(), 2);

    // At the end the right arrow does nothing; the arrow buttons keep the keys working.
    STEP(click(find(screen, "nextButton")));
    pressPageKey(m_window, Qt::Key_Right);
    QCOMPARE(viewer->sheet()->currentPage(), 2);
    pressPageKey(m_window, Qt::Key_Left);
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    QTRY_COMPARE(pageView->property("contentX").toReal(), width);

    // A drag to the left flicks on to the last page, which becomes the current one.
    const QPoint start = pageArea->mapToScene({width * 0.8, 200}).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, start - QPoint(int(width * 0.06 * step), 0), 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start - QPoint(int(width * 0.6), 0), 10);
    QTRY_COMPARE(viewer->sheet()->currentPage(), 2);
    QTRY_COMPARE(pageView->property("contentX").toReal(), 2 * width);
}

void TestSongScreens::viewerSizes() {
    const QString id = seedSong("Sizes", "Window", threePages);
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);

    QCOMPARE(find(screen, "viewerBody")->height(), 744.0);
    QCOMPARE(find(screen, "pageArea")->height(), 674.0);
    QQuickItem* page = find(screen, "chordPage");
    QVERIFY(page);
    QCOMPARE(page->size(), QSizeF(1200, 674));
    const QVariantMap firstPage = viewer->sheet()->pagesForView().first().toMap();
    const QVariantList rows = firstPage.value("rows").toList();
    QCOMPARE(rows[0].toMap().value("fontSize").toReal(), 28.8);
    QCOMPARE(rows[2].toMap().value("fontSize").toReal(), 36.0);

    // Areas follow the window; the font sizes stay as laid out.
    m_window->resize(1500, 900);
    QTRY_COMPARE(find(screen, "viewerBody")->height(), 844.0);
    QCOMPARE(find(screen, "pageArea")->height(), 774.0);
    QTRY_COMPARE(find(screen, "chordPage")->size(), QSizeF(1500, 774));
    QCOMPARE(viewer->sheet()->pages().first().rows[2].fontSize, 36.0);
}

// Pedals send Page Down / Page Up: they turn as the arrows do, from the middle of three pages.
void TestSongScreens::viewerTurnKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page");

    QTest::newRow("Right Arrow") << int(Qt::Key_Right) << 2;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 2;
    QTest::newRow("Left Arrow") << int(Qt::Key_Left) << 0;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Down Arrow, ignored") << int(Qt::Key_Down) << 1;
    QTest::newRow("Space, ignored") << int(Qt::Key_Space) << 1;
}

void TestSongScreens::viewerTurnKeys() {
    QFETCH(int, key);
    QFETCH(int, page);

    const QString id = seedSong("Pedal", "Band", threePages);
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QQuickItem* pageView = find(currentScreen(), "pageView");
    QVERIFY(viewer && pageView);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    QTRY_VERIFY(find(currentScreen(), "pageArea")->hasActiveFocus());
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    const qreal width = pageView->width();
    pressPageKey(m_window, Qt::Key_PageDown);
    QCOMPARE(viewer->sheet()->currentPage(), 1);
    QTRY_COMPARE(pageView->property("contentX").toReal(), width);

    pressPageKey(m_window, Qt::Key(key));
    QCOMPARE(viewer->sheet()->currentPage(), page);
    QTRY_COMPARE(pageView->property("contentX").toReal(), page * width);
    // At either end the same key again stays there.
    pressPageKey(m_window, Qt::Key(key));
    QCOMPARE(viewer->sheet()->currentPage(), page);
}

// The diagram strip: Ctrl+G shows the song's shapes over all its pages, once each in the order
// they come; a tap picks the next voicing, kept for the next viewer; the page keys still turn
// the pages under it, and hiding it gives the pages their room back.
void TestSongScreens::diagramStrip() {
    AppSettings& settings = appSettings();
    settings.setChordDiagrams(false);
    settings.setTuning(QStringLiteral("Standard"));
    for (const QString& chord : {"C", "G/B", "Am7", "F"})
        settings.setVoicingPick(QStringLiteral("Standard"), chord, QString());
    const QString source =
        QStringLiteral("[C] [G/B] [C]\nline\n[nextpage]\n[Am7] [F]\n[nextpage]\n[G/B]\nend\n");
    const QString id = seedSong("Diagrams", "Band", source);
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QQuickItem* bar = find(currentScreen(), "chordDiagramsBar");
    QQuickItem* pager = find(currentScreen(), "viewerBody");
    QVERIFY(viewer && bar && pager);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(find(currentScreen(), "pageArea")->hasActiveFocus());

    QTest::keyClick(m_window, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(settings.chordDiagrams());
    QTRY_VERIFY(bar->isVisible());
    auto* strip = bar->property("strip").value<ChordDiagramStrip*>();
    QVERIFY(strip);
    QStringList names;
    for (const QVariant& diagram : strip->diagrams())
        names.append(diagram.toMap().value("name").toString());
    QCOMPARE(names, (QStringList{"C", "G/B", "Am7", "F"}));
    QTRY_COMPARE(pager->y(), bar->height());
    QVERIFY(pager->y() > 0);

    // A tap on the second diagram: its next voicing, kept, and the keys back on the pages.
    const QList<Voicing> shapes = ChordVoicings::voicingsFor(QStringLiteral("G/B"));
    QVERIFY(shapes.size() > 1);
    QQuickItem* list = find(bar, "diagramList");
    QVERIFY(list);
    QTRY_VERIFY(list->property("count").toInt() == 4);
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      list->mapToScene(QPointF(100 + 6 + 50, 50)).toPoint());
    QTRY_COMPARE(strip->diagrams().at(1).toMap().value("index").toInt(), 1);
    QCOMPARE(settings.voicingPick(QStringLiteral("Standard"), QStringLiteral("G/B")),
             shapes[1].text());
    QCOMPARE(strip->diagrams().at(0).toMap().value("index").toInt(), 0);
    QTRY_VERIFY(find(currentScreen(), "pageArea")->hasActiveFocus());

    // The page keys turn the pages under the strip, to the last row of each.
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    for (int page = 1; page < 3; ++page) {
        pressPageKey(m_window, Qt::Key_PageDown);
        QTRY_COMPARE(viewer->sheet()->currentPage(), page);
        QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    }

    // Another tuning: the diagrams are worked out for it.
    settings.setTuning(QStringLiteral("DADGAD"));
    const Tuning dadgad = settings.diagramTuning();
    QCOMPARE(dadgad.name, QStringLiteral("DADGAD"));
    QCOMPARE(strip->diagrams().at(0).toMap().value("frets").toString(),
             ChordVoicings::voicingsFor(QStringLiteral("C"), dadgad).first().text());
    settings.setTuning(QStringLiteral("Standard"));

    // The next viewer shows the pick; Ctrl+G there hides the strip and the pages move up.
    navigator().resetToHome();
    STEP(waitForScreen("homeScreen"));
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    bar = find(currentScreen(), "chordDiagramsBar");
    pager = find(currentScreen(), "viewerBody");
    QVERIFY(bar && pager);
    strip = bar->property("strip").value<ChordDiagramStrip*>();
    QTRY_COMPARE(strip->diagrams().size(), 4);
    QCOMPARE(strip->diagrams().at(1).toMap().value("frets").toString(), shapes[1].text());
    QTRY_VERIFY(find(currentScreen(), "pageArea")->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!settings.chordDiagrams());
    QTRY_VERIFY(!bar->isVisible());
    QTRY_COMPARE(pager->y(), 0.0);
}

// Numbers count from a key guessed from the chords, shown as guessed; the player sets the key
// they see, which is stored as the song's own and counts from then on.
void TestSongScreens::guessedKeySetByThePlayer() {
    Store store;
    store.songDao.createSong(
        Song{"g", "Guess", "A", QStringLiteral("[Am]a [Dm]b [E7]c [Am]d [C]e\n"), 1});
    store.db.drain();
    ViewSong viewer;
    viewer.setApp(&store.app);
    viewer.setArgument(QStringLiteral("g"));
    viewer.sheet()->setWindowSize({1200, 800});
    viewer.sheet()->setNotation(int(ChordNotation::Notation::Nashville));
    viewer.start();
    QTRY_VERIFY(viewer.isLoadFinished());
    QCOMPARE(viewer.sheet()->shapeKeyName(), QStringLiteral("Am"));
    QVERIFY(viewer.sheet()->keyGuessed());
    QCOMPARE(viewer.sheet()->pages().first().rows.first().cells.first().slotTexts.first(),
             QStringLiteral("1m"));

    viewer.setShownKey(QStringLiteral("C"));
    QTRY_COMPARE(viewer.sheet()->shapeKeyName(), QStringLiteral("C"));
    QVERIFY(!viewer.sheet()->keyGuessed());
    const QList<ChordSheetPage>& pages = viewer.sheet()->pages();
    QStringList numbers;
    for (const ChordSheetRow& row : pages.first().rows) {
        for (const ChordSheetCell& cell : row.cells) {
            if (!cell.blank)
                numbers.append(cell.slotTexts.first());
        }
    }
    QCOMPARE(numbers, (QStringList{"6m", "2m", "37", "6m", "1"}));
    auto stored = store.songDao.getSongById(QStringLiteral("g"));
    store.db.drain();
    QTRY_VERIFY(stored.isFinished());
    QVERIFY2(stored.result().source.startsWith(QStringLiteral("{key: C}\n[Am]a")),
             qPrintable(stored.result().source));
}

// The zoom keys scale the sheet's fonts on the page being read, and 100 % is the layout of old.
void TestSongScreens::viewerZoomKeys() {
    const QString id = seedSong("Zoom", "Band", threePages);
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QQuickItem* pageView = find(currentScreen(), "pageView");
    QVERIFY(viewer && pageView);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    const QVariantList atHundred = viewer->sheet()->pagesForView();
    const qreal width = pageView->width();
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    pressPageKey(m_window, Qt::Key_PageDown);
    pressPageKey(m_window, Qt::Key_PageDown);
    QCOMPARE(viewer->sheet()->currentPage(), 2);
    QTRY_COMPARE(pageView->property("contentX").toReal(), 2 * width);

    struct Step {
        Qt::Key key;
        qreal zoom;
    };
    // From 100 %: Ctrl+Plus, Ctrl+= (the same key unshifted), Ctrl+Minus, Ctrl+0.
    const QList<Step> steps{{Qt::Key_Plus, 1.1},   {Qt::Key_Equal, 1.25}, {Qt::Key_Plus, 1.5},
                            {Qt::Key_Minus, 1.25}, {Qt::Key_0, 1.0},      {Qt::Key_Minus, 0.9}};
    for (const Step& step : steps) {
        QTest::keyClick(m_window, step.key, Qt::ControlModifier);
        QCOMPARE(appSettings().sheetZoom(), step.zoom);
        QCOMPARE(viewer->sheet()->zoom(), step.zoom);
        // Page 3 holds a chord row and a text row; base size 36 at 1200 wide.
        const ChordSheetPage& shown = viewer->sheet()->pages().at(2);
        QCOMPARE(shown.rows[0].cells[0].fontSize, 36.0 * step.zoom);
        QCOMPARE(shown.rows[1].fontSize, 36.0 * step.zoom);
        QCOMPARE(viewer->sheet()->pageCount(), 3);
        QCOMPARE(viewer->sheet()->currentPage(), 2);
        // The view stays on that page and draws the new size.
        QQuickItem* drawn = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(pageView, "itemAtIndex",
                                              Q_RETURN_ARG(QQuickItem*, drawn), Q_ARG(int, 2)) &&
                    drawn);
        QTRY_COMPARE(find(drawn, "textCellText")->property("font").value<QFont>().pixelSize(),
                     qRound(36.0 * step.zoom));
        QTRY_COMPARE(pageView->property("contentX").toReal(), 2 * width);
        QCOMPARE(viewer->sheet()->currentPage(), 2);
        if (qFuzzyCompare(step.zoom, 1.0))
            QCOMPARE(viewer->sheet()->pagesForView(), atHundred);
    }

    // The keys still turn after a zoom, once the page is drawn anew.
    pressPageKey(m_window, Qt::Key_PageUp);
    QTRY_COMPARE(viewer->sheet()->currentPage(), 1);
    QTRY_COMPARE(pageView->property("contentX").toReal(), width);
}

// A pedal sending only Page Down (then only Page Up) reads every row: a page taller than the
// page area scrolls by the visible height less one row, and turns only with its end in view;
// going back opens a page at its end. In "fit" each page is as large as fits, and the keys
// only turn.
void TestSongScreens::pedalReadsEveryRow_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("fit");

    QTest::newRow("1200x800") << QSize(1200, 800) << false;
    QTest::newRow("800x600") << QSize(800, 600) << false;
    QTest::newRow("fit, 1200x800") << QSize(1200, 800) << true;
}

void TestSongScreens::pedalReadsEveryRow() {
    QFETCH(QSize, window);
    QFETCH(bool, fit);

    m_window->resize(window);
    QTRY_COMPARE(m_window->size(), window);
    if (fit)
        appSettings().fitZoom();
    // Three windows tall, a short page, one and a half windows that end with cells whose names
    // only fit stacked, which makes their row taller.
    const QString stacked = QStringLiteral("[F#m7-5/C#|Bbmaj7/D|C#dim7|G#7sus4][F#7/D|Bbm7]\n");
    const QString id = seedSong("Long", "Band",
                                numberedPage("tall", 24) + "[nextpage]\n[Am]\nshort\n" +
                                    "[nextpage]\n" + numberedPage("medium", 8) + stacked);
    navigator().push(RouteName::viewSong, id);
    STEP(waitForScreen("viewSongScreen"));
    QQuickItem* screen = currentScreen();
    auto* viewer = screen->findChild<ViewSong*>();
    QQuickItem* pageView = find(screen, "pageView");
    QQuickItem* pageArea = find(screen, "pageArea");
    QVERIFY(viewer && pageView && pageArea);
    QTRY_COMPARE(viewer->sheet()->pageCount(), 3);
    QTRY_VERIFY(pageArea->hasActiveFocus());
    const qreal viewport = pageArea->height();
    const qreal width = pageView->width();

    const auto pageItem = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(pageView, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, index));
        return item;
    };
    const auto flickable = [&](int index) {
        QQuickItem* item = pageItem(index);
        return item ? findAll(item, "pageFlickable").value(0) : nullptr;
    };
    // -1 for a page the view has not drawn.
    const auto contentHeight = [&](int index) {
        QQuickItem* item = flickable(index);
        return item ? item->property("contentHeight").toReal() : -1.0;
    };
    // Down to the last row that shows something: the empty row that the line feed before a
    // page break makes is nothing to reveal.
    const auto readableHeight = [&](int index) {
        QQuickItem* item = pageItem(index);
        QQuickItem* rowsItem = item ? findAll(item, "pageRows").value(0) : nullptr;
        if (!rowsItem)
            return -1.0;
        QList<QQuickItem*> drawn = rowsItem->childItems();
        drawn.removeIf([](const QQuickItem* row) { return row->height() <= 0; });
        std::sort(drawn.begin(), drawn.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        const QList<ChordSheetRow>& rows = viewer->sheet()->pages()[index].rows;
        qsizetype last = rows.size() - 1;
        while (last >= 0 && rows[last].kind == ChordSheetRow::Kind::TextTable &&
               rows[last].text.trimmed().isEmpty())
            --last;
        return last >= 0 && last < drawn.size() ? drawn[last]->y() + drawn[last]->height()
                                                : contentHeight(index);
    };
    const auto top = [&](int index) {
        QQuickItem* item = flickable(index);
        return item ? item->property("contentY").toReal() : -1.0;
    };
    // The view at rest: the current page in place, scrolled where the viewer sent it.
    const auto settled = [&] {
        const int page = viewer->sheet()->currentPage();
        return flickable(page) &&
               qAbs(pageView->property("contentX").toReal() - page * width) < 0.5 &&
               qAbs(top(page) - viewer->sheet()->scrollPosition()) < 1e-6;
    };
    QTRY_VERIFY(viewer->sheet()->isCurrentPageDrawn());
    QTRY_VERIFY(settled());
    QCOMPARE(find(screen, "pageIndicator")->property("text").toString(), QStringLiteral("1 / 3"));

    if (fit) {
        // Tall pages stop at 50 %, a short one stays at 100 %, the rest are in between and fit.
        const QList<qreal> factors = viewer->sheet()->pageFactors();
        QCOMPARE(factors[0], 0.5);
        QCOMPARE(factors[1], 1.0);
        QVERIFY2(factors[2] > 0.5 && factors[2] < 1.0, qPrintable(QString::number(factors[2])));
        for (int page = 0; page < 3; ++page) {
            const QList<ChordSheetRow>& rows = viewer->sheet()->pages()[page].rows;
            QCOMPARE(rows[1].fontSize, 0.03 * width * factors[page]);
        }
        // Even 50 % is too tall for the first page: the pedal still reveals its rest first.
        QVERIFY(contentHeight(0) > viewport);
        int presses = 0;
        while (viewer->sheet()->currentPage() == 0 && presses < 10) {
            const bool endInView = top(0) + viewport >= readableHeight(0) - 0.5;
            pressPageKey(m_window, Qt::Key_PageDown);
            ++presses;
            QTRY_VERIFY(settled());
            QVERIFY(endInView || viewer->sheet()->currentPage() == 0);
        }
        QVERIFY2(presses > 1, "the first page turned with rows still below");
        QCOMPARE(viewer->sheet()->currentPage(), 1);
        pressPageKey(m_window, Qt::Key_PageDown);
        QCOMPARE(viewer->sheet()->currentPage(), 2);
        QTRY_VERIFY(settled());
        QVERIFY(contentHeight(2) <= viewport);
        QVERIFY2(contentHeight(2) > 0.85 * viewport, qPrintable(QString::number(contentHeight(2))));
        QCOMPARE(top(2), 0.0);
        QVERIFY(!find(screen, "moreBelowCue")->isVisible());
        pressPageKey(m_window, Qt::Key_PageUp);
        pressPageKey(m_window, Qt::Key_PageUp);
        QCOMPARE(viewer->sheet()->currentPage(), 0);
        return;
    }

    QVERIFY2(contentHeight(0) >= 2.5 * viewport, qPrintable(QString::number(contentHeight(0))));
    // The first two pages end with an empty row.
    QVERIFY(readableHeight(0) < contentHeight(0) - 10);

    // Page Down from the first row to the last row of the last page.
    struct Shown {
        int page;
        qreal top;
    };
    QList<Shown> walk{{0, 0}};
    for (int press = 0; press < 30; ++press) {
        const Shown before = walk.last();
        const bool endInView = before.top + viewport >= readableHeight(before.page) - 0.5;
        QCOMPARE(find(screen, "moreBelowCue")->isVisible(), !endInView);
        pressPageKey(m_window, Qt::Key_PageDown);
        QTRY_VERIFY(settled());
        const Shown after{viewer->sheet()->currentPage(), top(viewer->sheet()->currentPage())};
        if (after.page == before.page && qAbs(after.top - before.top) < 0.5) {
            QVERIFY(endInView && before.page == 2); // only the song's end stops the pedal
            break;
        }
        if (after.page != before.page) {
            QVERIFY2(endInView, qPrintable(QString("turned from page %1 at %2 of %3")
                                               .arg(before.page)
                                               .arg(before.top)
                                               .arg(contentHeight(before.page))));
            QCOMPARE(after.page, before.page + 1);
            QCOMPARE(after.top, 0.0);
        } else {
            // Down by less than the view: what was at the bottom is still in sight. Only the
            // last rows of a page may be a short step away.
            QVERIFY(after.top > before.top + viewport / 4 ||
                    after.top + viewport >= readableHeight(before.page) - 0.5);
            QVERIFY2(after.top < before.top + viewport - 10,
                     qPrintable(QString("%1 -> %2").arg(before.top).arg(after.top)));
        }
        walk << after;
    }
    QCOMPARE(walk.last().page, 2);
    QVERIFY(contentHeight(2) > viewport && contentHeight(2) < 2 * viewport);
    // Tall page: at least three views, so at least two scrolls before the turn.
    QVERIFY(std::count_if(walk.cbegin(), walk.cend(), [](const Shown& s) { return s.page == 0; }) >=
            3);

    // Page Up back to the very top: pages open at their end, the rows just played.
    for (int press = 0; press < 30; ++press) {
        const Shown before{viewer->sheet()->currentPage(), top(viewer->sheet()->currentPage())};
        pressPageKey(m_window, Qt::Key_PageUp);
        QTRY_VERIFY(settled());
        const Shown after{viewer->sheet()->currentPage(), top(viewer->sheet()->currentPage())};
        if (after.page == before.page && qAbs(after.top - before.top) < 0.5) {
            QCOMPARE(before.page, 0);
            QCOMPARE(before.top, 0.0);
            break;
        }
        if (after.page != before.page) {
            QCOMPARE(before.top, 0.0);
            QCOMPARE(after.page, before.page - 1);
            QCOMPARE(after.top, qMax<qreal>(0, contentHeight(after.page) - viewport));
        } else {
            QVERIFY(after.top < before.top - viewport / 4 || after.top == 0);
            QVERIFY(after.top + viewport > before.top + 10);
        }
    }
    QCOMPARE(viewer->sheet()->currentPage(), 0);
    QCOMPARE(top(0), 0.0);

    // The wheel still scrolls, and the next key goes on from there.
    const QPoint middle = pageArea->mapToScene({width / 2, viewport / 2}).toPoint();
    QWheelEvent wheel(middle, m_window->mapToGlobal(middle), {}, {0, -360}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &wheel);
    QTRY_VERIFY(top(0) > 0);
    QTRY_VERIFY(!flickable(0)->property("moving").toBool());
    QTRY_VERIFY(qAbs(viewer->sheet()->scrollPosition() - top(0)) < 0.5);
    const qreal wheeled = top(0);
    pressPageKey(m_window, Qt::Key_PageDown);
    QTRY_VERIFY(settled());
    QVERIFY(top(0) > wheeled + viewport / 4);
}

// The search narrows the real list by name or artist, kana and width aside; a narrowed list
// opens the right songs and cannot be reordered; Escape brings the whole list back.
void TestSongScreens::searchNarrowsSongList() {
    DaoSupport::change(services().databaseProvider(), QStringLiteral("DELETE FROM songs"), {});
    services().songDao().createSong(Song{"s1", "Lemon", QStringLiteral("よねづ"), QString(), 4});
    services().songDao().createSong(Song{"s2", QStringLiteral("桜"), "Band", QString(), 3});
    services().songDao().createSong(Song{"s3", "Flamingo", QStringLiteral("ヨネヅ"), QString(), 2});
    services().songDao().createSong(Song{"s4", QStringLiteral("Ｈｅｌｌｏ"), "x", QString(), 1});
    services().databaseProvider().drain();
    const QStringList all{"s1:4", "s2:3", "s3:2", "s4:1"};
    navigator().resetToHome();
    STEP(waitForScreen("homeScreen"));
    QQuickItem* screen = currentScreen();
    auto* home = screen->findChild<Home*>();
    QVERIFY(home);
    QTRY_COMPARE(home->songs()->rowCount(), 4);
    QQuickItem* list = find(screen, "songList");
    auto* view = list->property("view").value<QQuickItem*>();
    const auto shown = [&] {
        QStringList keys;
        QList<QQuickItem*> rows = findAll(view, "songRow");
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        for (QQuickItem* row : rows) {
            if (row->isVisible())
                keys << row->property("key").toString();
        }
        return keys;
    };
    QTRY_COMPARE(shown(), QStringList({"s1", "s2", "s3", "s4"}));
    QVERIFY(!find(screen, "searchField")->isVisible());

    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QQuickItem* field = find(screen, "searchField");
    QTRY_VERIFY(field->isVisible() && field->hasActiveFocus());
    QInputMethodEvent typed; // katakana finds the artist stored in hiragana, and the other way
    typed.setCommitString(QStringLiteral("ヨネ"));
    QCoreApplication::sendEvent(field, &typed);
    QTRY_COMPARE(shown(), QStringList({"s1", "s3"}));
    QVERIFY(!find(list, "dragHandle")->isVisible());

    // A press where the handle was and a drag below the next row move nothing.
    QSignalSpy reordered(home->songs(), &SongListModel::reordered);
    QQuickItem* firstRow = nullptr;
    for (QQuickItem* row : findAll(view, "songRow"))
        if (row->isVisible() && row->property("index").toInt() == 0)
            firstRow = row;
    QVERIFY(firstRow);
    const QPoint start =
        firstRow->mapToScene({firstRow->width() - 30, firstRow->height() / 2}).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, start + QPoint(0, 20 * step), 10);
    QVERIFY(!home->songs()->isDragging());
    QVERIFY(!find(list, "liftedRow")->isVisible());
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start + QPoint(0, 200), 10);
    QTRY_VERIFY(!view->property("moving").toBool());
    QCOMPARE(reordered.size(), 0);
    QCOMPARE(ids(*home->songs()), QStringList({"s1", "s2", "s3", "s4"}));
    QCOMPARE(stored(services().songDao(), services().databaseProvider()), all);
    QCOMPARE(shown(), QStringList({"s1", "s3"}));

    // The second row shown is the third song.
    QQuickItem* secondRow = nullptr;
    for (QQuickItem* row : findAll(view, "songRow"))
        if (row->isVisible() && row->property("index").toInt() == 1)
            secondRow = row;
    QVERIFY(secondRow);
    STEP(click(find(secondRow, "rowTitle")));
    STEP(waitForScreen("viewSongScreen"));
    QCOMPARE(currentScreen()->findChild<ViewSong*>()->songId(), QStringLiteral("s3"));
    navigator().close();
    STEP(waitForScreen("homeScreen"));
    QCOMPARE(shown(), QStringList({"s1", "s3"}));

    // Escape in the field: the whole list, draggable again.
    STEP(click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(shown(), QStringList({"s1", "s2", "s3", "s4"}));
    QVERIFY(!field->isVisible());
    QVERIFY(find(list, "dragHandle")->isVisible());

    // Typed half-width, found full-width; clearing the field shows everything.
    STEP(click(find(screen, "searchAction")));
    QTRY_VERIFY(field->hasActiveFocus());
    for (const char c : QByteArray("HEL"))
        QTest::keyClick(m_window, c);
    QTRY_COMPARE(shown(), QStringList({"s4"}));
    QTest::keyClick(m_window, Qt::Key_Backspace);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    QTRY_COMPARE(shown(), QStringList({"s1", "s2", "s3", "s4"}));
    QVERIFY(find(list, "dragHandle")->isVisible());
    QCOMPARE(stored(services().songDao(), services().databaseProvider()), all);
}

QTEST_MAIN(TestSongScreens)
#include "tst_song_screens.moc"
