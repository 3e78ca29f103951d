/*
 * Runs the application's real main window against services kept in the test-mode data directory,
 * and checks what a desktop sees of it. The services are built once and shared by the tests, while
 * each window comes from an engine local to its test, so closing one engine and loading the next
 * stands in for a restart. What passes between such windows is the stored "window" settings group,
 * which the geometry tests clear first. The placement arithmetic is also checked alone, as a table
 * of rectangles that needs no window.
 */
#include "ui_fixture.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/screen_awake.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"

#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

// A statically linked QML plugin must be referenced like this, or the linker may drop it and the
// module's import fails at run time.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

// The window as desktops see it: its title, and where it opens.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    // Test mode has to come first: the paths read afterwards, including the directory removed
    // here, then lie apart from the user's own data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        UiSetup::prepareApplication();
        m_services = std::make_unique<AppServices>(AppServices::Options{});
        // The tests close windows and open new ones.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void titleNamesTheCurrentScreen() {
        QQmlApplicationEngine engine;
        QQuickWindow* window = load(engine);
        QVERIFY(window);
        QTRY_COMPARE(window->title(), QString("SONGS — Verlume"));

        navigator().push(RouteName::newSong);
        QTRY_COMPARE(window->title(), QString("曲の追加 — Verlume"));

        QQuickItem* stack = findItem(window, "stack");
        // The wait for the new title above ensures that the pushed screen is current before it is
        // looked up here.
        auto* page = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
        // An empty screen title leaves the application name alone, without the dash.
        page->setProperty("title", QString());
        QCOMPARE(window->title(), QString("Verlume"));
        page->setProperty("title", QString("Let It Be - The Beatles"));
        QCOMPARE(window->title(), QString("Let It Be - The Beatles — Verlume"));

        navigator().close();
        QTRY_COMPARE(window->title(), QString("SONGS — Verlume"));
    }

    // Three windows in turn: the first is placed and closed, the second must return there and is
    // closed maximised, the third must open maximised yet still know the placed rectangle.
    void windowReopensAsItWasClosed() {
        // Clears what earlier tests or runs stored, so that the first window really is a first
        // run.
        QSettings().remove("window");
        const QRect placed(30, 40, 500, 400);
        {
            QQmlApplicationEngine engine;
            QQuickWindow* window = load(engine);
            QVERIFY(window);
            // First run: the preferred size, as much of it as the screen allows with room for
            // a title bar and borders.
            const QRect available = window->screen()->availableGeometry();
            QCOMPARE(window->size(),
                     AppSettings::firstRunSize.boundedTo(
                         available.marginsRemoved(AppSettings::unmeasuredFrame).size()));
            QVERIFY(
                available.contains(window->geometry().marginsAdded(AppSettings::unmeasuredFrame)));
            // geometry() answers at once; the window hears of its new size a little later.
            QSignalSpy resized(window, &QWindow::widthChanged);
            window->setGeometry(placed);
            QTRY_VERIFY(!resized.isEmpty());
            window->close();
        }
        {
            // The inner block has destroyed the previous engine and its window, so this one can
            // only learn its place from the settings.
            QQmlApplicationEngine engine;
            QQuickWindow* window = load(engine);
            QVERIFY(window);
            QCOMPARE(window->geometry(), placed);
            QCOMPARE(window->visibility(), QWindow::Windowed);
            window->showMaximized();
            QTRY_COMPARE(window->visibility(), QWindow::Maximized);
            window->close();
        }
        QQmlApplicationEngine engine;
        QQuickWindow* window = load(engine);
        QVERIFY(window);
        QTRY_COMPARE(window->visibility(), QWindow::Maximized);
        window->showNormal(); // back to the size it had before it was maximised
        QTRY_COMPARE(window->geometry(), placed);
    }

    // F11 toggles, Escape leaves, and the full-screen geometry is never kept as the window's own:
    // from a window and from a maximised one, and when the program closes while full screen.
    void fullScreenKeys_data() {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("leaveByEscape");
        QTest::newRow("window, F11 twice") << false << false;
        QTest::newRow("window, F11 and Escape") << false << true;
        QTest::newRow("maximised, F11 and Escape") << true << true;
    }
    // Each row goes through full screen twice: once left by key, once closed while still in it.
    void fullScreenKeys() {
        QFETCH(bool, maximized);
        QFETCH(bool, leaveByEscape);
        QSettings().remove("window");
        const QRect placed(30, 40, 500, 400);
        {
            QQmlApplicationEngine engine;
            QQuickWindow* window = load(engine);
            QVERIFY(window);
            // The spy is set up before the resize so the signal can't be missed; closing or
            // switching state too early could use the old size.
            QSignalSpy resized(window, &QWindow::widthChanged);
            window->setGeometry(placed);
            QTRY_VERIFY(!resized.isEmpty());
            const QWindow::Visibility before = maximized ? QWindow::Maximized : QWindow::Windowed;
            if (maximized) {
                window->showMaximized();
                QTRY_COMPARE(window->visibility(), QWindow::Maximized);
            }
            // Escape does nothing to a window that is not full screen.
            QTest::keyClick(window, Qt::Key_Escape);
            QCOMPARE(window->visibility(), before);

            QTest::keyClick(window, Qt::Key_F11);
            QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
            // Full screen covers the screen's whole geometry, panels included, not just the
            // available part.
            QTRY_COMPARE(window->geometry(), window->screen()->geometry());
            QTest::keyClick(window, leaveByEscape ? Qt::Key_Escape : Qt::Key_F11);
            QTRY_COMPARE(window->visibility(), before);
            // A maximised window's rectangle is up to the desktop, so that row checks the placed
            // one only after reopening and showNormal().
            if (!maximized)
                QTRY_COMPARE(window->geometry(), placed);

            // Closed while full screen: it reopens as it was before.
            QTest::keyClick(window, Qt::Key_F11);
            QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
            window->close();
        }
        QQmlApplicationEngine engine;
        QQuickWindow* window = load(engine);
        QVERIFY(window);
        QTRY_COMPARE(window->visibility(), maximized ? QWindow::Maximized : QWindow::Windowed);
        window->showNormal();
        QTRY_COMPARE(window->geometry(), placed);
        window->close();
    }

    // The screen saver is held off while a viewer is the current screen, and let go on any other
    // screen and when the window closes.
    void viewersKeepTheScreenAwake() {
        const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        services().songDao().createSong(Song{songId, "Let It Be", "The Beatles", "[C]", 1});
        services().playlistDao().createPlaylist(Playlist{playlistId, "Set", 1});
        services().relateSongToPlaylistDao().createRelation(
            RelateSongToPlaylist{songId, playlistId, 0, 1});
        // Runs the queued inserts now, so the viewers opened below find their song and playlist.
        services().databaseProvider().drain();

        QQmlApplicationEngine engine;
        QQuickWindow* window = load(engine);
        QVERIFY(window);
        const ScreenAwake& awake = screenAwake();
        QTRY_COMPARE(window->title(), QString("SONGS — Verlume"));
        QVERIFY(!awake.held());

        navigator().push(RouteName::viewSong, songId);
        QTRY_VERIFY(awake.held());
        // The viewer stays on the stack beneath the editor, yet the hold must go; closing the
        // editor makes the viewer current and must bring it back.
        navigator().push(RouteName::editSong, songId);
        QTRY_VERIFY(!awake.held());
        navigator().close();
        QTRY_VERIFY(awake.held());
        navigator().closeToBottom();
        QTRY_VERIFY(!awake.held());
        navigator().push(RouteName::viewPlaylistSong,
                         QVariantMap{{"songId", songId}, {"playlistId", playlistId}});
        QTRY_VERIFY(awake.held());
        window->close();
        // The engine is still alive here, so the release has to come from closing the window, not
        // from destroying it.
        QTRY_VERIFY(!awake.held());
    }

    // A null saved rectangle means a first run. Saved and expected rectangles exclude the frame,
    // whose margins are given as left, top, right, bottom.
    void windowOpensWithinTheScreen_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 32, 1366, 736); // 1366×768 under a 32-pixel top panel
        // Centred in the available area: (1366 - 1100) / 2 = 133 across, and 32 + (736 - 660) / 2
        // = 70 down.
        QTest::newRow("first run, centred")
            << QRect() << laptop << QMargins() << QRect(133, 70, 1100, 660);
        QTest::newRow("first run, small screen")
            << QRect() << QRect(0, 0, 1024, 600) << QMargins() << QRect(0, 0, 1024, 600);
        QTest::newRow("saved and on screen")
            << QRect(50, 60, 900, 500) << laptop << QMargins() << QRect(50, 60, 900, 500);
        // Moved left only as far as needed: 1366 - 800 = 566. The height already fits, so y stays
        // 100.
        QTest::newRow("saved on a second screen to the right, now gone")
            << QRect(1500, 100, 800, 600) << laptop << QMargins() << QRect(566, 100, 800, 600);
        QTest::newRow("saved above the panel")
            << QRect(-40, 0, 800, 600) << laptop << QMargins() << QRect(0, 32, 800, 600);
        QTest::newRow("saved larger than the screen")
            << QRect(0, 0, 1920, 1080) << laptop << QMargins() << QRect(0, 32, 1366, 736);
        QTest::newRow("screen with an offset")
            << QRect(100, 100, 800, 600) << QRect(1920, 0, 1366, 768) << QMargins()
            << QRect(1920, 100, 800, 600);
        // A title bar of 37 pixels and borders of 1: the whole window stays on the screen.
        const QMargins frame(1, 37, 1, 1);
        // The frame is taken off the room first: 800 - 1 - 1 = 798 wide and 600 - 37 - 1 = 562
        // high.
        QTest::newRow("first run on 800×600, framed")
            << QRect() << QRect(0, 0, 800, 600) << frame << QRect(1, 37, 798, 562);
        // The top moves to 32 + 37 = 69, below both panel and title bar.
        QTest::newRow("saved with the title bar above the screen")
            << QRect(100, 10, 600, 400) << laptop << frame << QRect(100, 69, 600, 400);
        QTest::newRow("saved filling the screen, framed")
            << QRect(0, 0, 1366, 768) << laptop << frame << QRect(1, 69, 1364, 698);
        // The right limit is 1366 - 1 - 400 = 965, the bottom one 768 - 1 - 300 = 467.
        QTest::newRow("saved past the right and bottom edges, framed")
            << QRect(1000, 500, 400, 300) << laptop << frame << QRect(965, 467, 400, 300);
        // An 80-pixel title bar leaves no room in 60, so the frame is disregarded and the window
        // fills the area.
        QTest::newRow("frame larger than the screen")
            << QRect() << QRect(0, 0, 100, 60) << QMargins(0, 80, 0, 0) << QRect(0, 0, 100, 60);
    }
    void windowOpensWithinTheScreen() {
        QFETCH(QRect, saved);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(fitWindowGeometry(saved, available, AppSettings::firstRunSize, frame), expected);
    }

private:
    AppServices& services() const { return *m_services; }
    // The navigator of the window loaded last.
    Navigator& navigator() const { return *m_app->navigator(); }

    // Returns null if the QML fails to load, its root is not a window, or the window is not
    // exposed in time, so callers check the result. The engine owns the window: the pointer must
    // not be used after the engine is gone.
    QQuickWindow* load(QQmlApplicationEngine& engine) {
        UiSetup::prepareEngine(engine);
        // Replaced on each load, so navigator() follows the newest window; it must not be called
        // before the first load.
        m_app = &AppContext::install(engine, *m_services);
        engine.load(QUrl("qrc:/qt/qml/Verlume/app/Main.qml"));
        if (engine.rootObjects().isEmpty())
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // Outlives the engines, which are local to the tests; rows written by one test remain for the
    // next.
    std::unique_ptr<AppServices> m_services;
    AppContext* m_app = nullptr;
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
