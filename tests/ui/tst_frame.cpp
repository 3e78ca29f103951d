/*
 * Drives the program's real QML window with mouse clicks and navigator calls, then reads the
 * visible result back through object names and properties. One set of services lasts for the whole
 * run, while every test function and every data row gets its own engine, window and page stack, so
 * depth counts start at 1 each time. Navigation, drawer and dialogs work asynchronously, so most
 * checks poll, and clicks wait until page transitions have ended. Stored settings outlast a single
 * test, so the tests that change the language or the zoom put them back.
 */
#include "ui_fixture.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "util/error_reporter.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// A statically linked plugin needs this reference; without it the linker may drop the plugin, and
// the imports of its QML module would fail at run time.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

// Records the addresses handed to the browser instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name "open" given to setUrlHandler and passes one
    // QUrl, so name, signature and slot status must stay as they are.
    void open(const QUrl& url) { opened << url; }
};

// The window, the route stack, the drawer, the confirmation dialog and the snack bar.
class TestFrame : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. Test mode has to be switched on first, because it
    // redirects writableLocation(): otherwise the recursive removal would hit the user's real data
    // directory. The removal in turn precedes the services, so they start without data from an
    // earlier run.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        UiSetup::prepareApplication();
        m_services = std::make_unique<AppServices>(AppServices::Options{});
    }

    // Runs before each test function and before each data row, so no test sees pages left by
    // another. The context is installed ahead of load(), because the QML bindings are evaluated
    // while Main.qml is loading.
    void init() {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        UiSetup::prepareEngine(*m_engine);
        m_app = &AppContext::install(*m_engine, *m_services);
        m_engine->load(QUrl("qrc:/qt/qml/Verlume/app/Main.qml"));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // The clicks sent by the tests need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_stack = findItem(m_window, "stack");
        QVERIFY(m_stack);
        // The depth of 1 is the start page alone; the depths expected in the tests count from
        // here.
        QTRY_COMPARE(depth(), 1);
    }

    // Destroying the engine also destroys the window it loaded, so m_window and m_stack dangle
    // from here until the next init() sets them again.
    void cleanup() { m_engine.reset(); }

    // Each row gives the name to push, the route expected to answer, and its title. An empty title
    // means that the title is not compared, not that it must be empty.
    void routeTableResolvesEveryName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("title");
        QTest::newRow("songs") << "/"
                               << "/"
                               << "SONGS";
        QTest::newRow("new") << "/new"
                             << "/new"
                             << "曲の追加";
        QTest::newRow("view") << "/view"
                              << "/view"
                              << "";
        QTest::newRow("edit") << "/edit"
                              << "/edit"
                              << "";
        QTest::newRow("playlists") << "/playlist"
                                   << "/playlist"
                                   << "PLAYLISTS";
        QTest::newRow("playlist new") << "/playlist-new"
                                      << "/playlist-new"
                                      << "プレイリストの追加";
        QTest::newRow("playlist songs") << "/playlist-songs"
                                        << "/playlist-songs"
                                        << "";
        QTest::newRow("playlist edit") << "/playlist-edit"
                                       << "/playlist-edit"
                                       << "";
        QTest::newRow("playlist view") << "/playlist-view"
                                       << "/playlist-view"
                                       << "";
        QTest::newRow("import export") << "/import-export"
                                       << "/import-export"
                                       << "IMPORT／EXPORT";
        // Here resolved differs from name, which makes the test expect a logged warning as well as
        // the fallback to the song list. The "empty" row takes the same path.
        QTest::newRow("unknown") << "/nowhere"
                                 << "/"
                                 << "SONGS";
        QTest::newRow("empty") << ""
                               << "/"
                               << "SONGS";
    }
    // A pushed name always adds a page, even when it falls back: "/nowhere" gives depth 2 with the
    // start route on top, and the argument still reaches that page.
    void routeTableResolvesEveryName() {
        QFETCH(QString, name);
        QFETCH(QString, resolved);
        QFETCH(QString, title);
        // The expectation has to be set before push() logs. It works both ways: the warning is
        // kept out of the output, and the test fails if it never comes.
        if (resolved != name) // a fault of the caller: logged, and the song list is shown
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("unknown route name")));
        navigator().push(name, QStringLiteral("argument"));
        // Read at once: a screen whose record does not exist goes back to its list after its
        // load.
        QCOMPARE(depth(), 2);
        QQuickItem* page = currentPage();
        QVERIFY(page);
        QCOMPARE(page->property("routeName").toString(), resolved);
        if (!title.isEmpty()) // screens built with an argument title themselves
            QCOMPARE(page->property("title").toString(), title);
        QCOMPARE(page->property("argument").toString(), QString("argument"));
    }

    // QML names the routes through the Routes singleton: every row of the table has a name there,
    // and every name there is a row of the table (not the fallback).
    void qmlRouteNamesMatchTheTable() {
        QObject* names =
            m_engine->singletonInstance<QObject*>(qmlTypeId("Verlume.Core", 1, 0, "Routes"));
        QVERIFY(names);
        QStringList offered;
        const QMetaObject* meta = names->metaObject();
        // Starting at propertyOffset() skips the properties inherited from QObject; objectName
        // would otherwise count as a route name.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            offered << meta->property(i).read(names).toString();
        QStringList table;
        for (const Route& route : RouteTable::routes())
            table << route.name;
        // Both lists are sorted because the order of declaration doesn't matter here. They stay
        // lists rather than sets, so a name present twice on one side still makes the comparison
        // fail.
        offered.sort();
        table.sort();
        QCOMPARE(offered, table);
    }

    void routeOperationsKeepCoveredPagesAlive() {
        // A QPointer turns null when its object is destroyed, so it can show both that the page
        // survived being covered and, further down, that the reset destroyed it.
        QPointer<QQuickItem> home = currentPage();
        navigator().push(RouteName::playlists);
        navigator().push(RouteName::importExport);
        QTRY_COMPARE(depth(), 3);
        // Replacing swaps the top page only: start page, playlists, import/export becomes start
        // page, playlists, new playlist. The depth is 3 before and after, so it is the route name
        // that proves the change.
        navigator().replace(RouteName::newPlaylist);
        QTRY_COMPARE(depth(), 3);
        QTRY_COMPARE(currentPage()->property("routeName").toString(), RouteName::newPlaylist);
        navigator().close();
        QTRY_COMPARE(depth(), 2);
        navigator().close();
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(currentPage(), home.data()); // the same page, not a new one

        navigator().push(RouteName::playlists);
        navigator().push(RouteName::viewSong, "x");
        QTRY_COMPARE(depth(), 3);
        // The pages are destroyed on their own schedule, possibly after the depth has dropped from
        // 3 to 1, so the check for the old start page is polled too.
        navigator().resetToHome();
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(home.isNull()); // a new song list replaced every page
        QCOMPARE(currentPage()->property("routeName").toString(), RouteName::home);
    }

    // Begins on a page above the song list, so that replacing the top page (depth stays 2) can be
    // told from pushing (3) and from going home (1).
    void drawerEntries() {
        navigator().push(RouteName::newPlaylist);
        QTRY_COMPARE(depth(), 2);
        // The stack is busy while a transition runs. A click is aimed at an item's position, which
        // is not settled until the page has stopped moving.
        QTRY_VERIFY(!busy());

        openDrawer();
        clickItem(m_window, findItem(m_window, "drawerPlaylists"));
        QTRY_COMPARE(currentPage()->property("routeName").toString(), RouteName::playlists);
        QCOMPARE(depth(), 2); // replaced: the song list beneath stays
        QTRY_VERIFY(!busy());

        openDrawer();
        clickItem(m_window, findItem(m_window, "drawerImportExport"));
        QTRY_COMPARE(currentPage()->property("routeName").toString(), RouteName::importExport);
        QCOMPARE(depth(), 2);
        QCOMPARE(currentPage()->property("title").toString(), QString("IMPORT／EXPORT"));
        QTRY_VERIFY(!busy());

        // Both schemes are diverted, so the help page is recorded and no browser starts, whether
        // its address is a local file or on the web.
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        openDrawer();
        clickItem(m_window, findItem(m_window, "drawerHelp"));
        QTRY_COMPARE(recorder.opened.size(), 1);
        QVERIFY(recorder.opened.first().toString().endsWith("help.html"));
        QCOMPARE(depth(), 2);
        QVERIFY(drawerOf(currentPage())->property("opened").toBool()); // HELP leaves it open
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");

        // The drawer is still open after HELP, so the entry is clicked without opening it again.
        clickItem(m_window, findItem(m_window, "drawerSongs"));
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(currentPage()->property("routeName").toString(), RouteName::home);
    }

    // The drawer's language choice shows at once, everywhere: texts of the QML, the route
    // table's titles, the window title, messages a view-model keeps, dialogs, the help page.
    void languageSwitchesAtOnce() {
        navigator().push(RouteName::newPlaylist);
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(!busy());
        QQuickItem* screen = currentPage();
        // Saving without a name makes the screen keep an error message. It is produced before any
        // switch, so the later checks show that a message already on display is translated too.
        clickItem(m_window, findItem(screen, "saveButton")); // the name is required
        QTRY_VERIFY(findItem(screen, "playlistNameFieldError"));
        // The dialog is built by the test and given the window's content item as parent, which
        // places it in this window, where findItem() can reach its buttons. The scoped pointer
        // destroys it at the end of the test, before cleanup() takes the engine away.
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Verlume.Controls\nConfirmDialog {}", QUrl());
        QScopedPointer<QObject> dialog(component.createWithInitialProperties(
            {{"parent", QVariant::fromValue(m_window->contentItem())}}));
        QVERIFY2(dialog, qPrintable(component.errorString()));
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        // The check macros return from the function on failure, so the restoring is done by a
        // guard that runs on every way out. It is declared after the recorder and therefore runs
        // before the recorder is destroyed.
        const auto unset = qScopeGuard([] {
            QDesktopServices::unsetUrlHandler("file");
            appSettings().setLanguage(QString()); // a failed run leaves no choice behind
        });

        // One expected text: the object name of an item, the property to read, and its value in
        // either language.
        struct Shown {
            const char* item;
            const char* property;
            QString japanese;
            QString english;
        };
        // The two language names read the same in both columns: each is written in its own
        // language, so a user can find it whatever is shown now.
        const QList<Shown> texts = {
            {"drawerSongs", "text", "SONGS", "Songs"},
            {"drawerPlaylists", "text", "PLAYLISTS", "Playlists"},
            {"drawerImportExport", "text", "IMPORT／EXPORT", "Import / Export"},
            {"drawerHelp", "text", "HELP", "Help"},
            {"languageLabel", "text", "言語", "Language"},
            {"languageSystem", "text", "システムに従う", "System"},
            {"languageJapanese", "text", "日本語", "日本語"},
            {"languageEnglish", "text", "English", "English"},
            {"appBarTitle", "text", "プレイリストの追加", "Add Playlist"},
            {"playlistNameFieldError", "text", "テキストを入力してください。",
             "Please enter a name."},
            {"confirmYes", "text", "はい", "Yes"},
            {"confirmNo", "text", "いいえ", "No"},
        };
        // One full pass: choose the language in the drawer, compare every text, the window title
        // and the help page, then close everything so that the next pass can start from a closed
        // drawer. A failing check returns from this lambda only, not from the test around it.
        const auto expectShown = [&](bool english, const QString& code) {
            openDrawer();
            STEP(clickItem(m_window,
                           findItem(m_window, english ? "languageEnglish" : "languageJapanese")));
            QTRY_COMPARE(appSettings().language(), code);
            // The dialog is opened after the switch and over the open drawer, so its buttons and
            // the drawer's entries can be compared in the same loop.
            QMetaObject::invokeMethod(dialog.get(), "open");
            QTRY_VERIFY(dialog->property("opened").toBool());
            for (const Shown& shown : texts) {
                QQuickItem* item = findItem(m_window, shown.item);
                QVERIFY2(item, shown.item);
                QCOMPARE(item->property(shown.property).toString(),
                         english ? shown.english : shown.japanese);
            }
            // The window title is made of the page's title and the program name, so it has to
            // follow the language as well.
            QCOMPARE(m_window->title(),
                     (english ? QString("Add Playlist") : QString("プレイリストの追加")) +
                         QString(" — Verlume"));
            // The wait is on visible rather than opened, since opened turns false as soon as
            // closing begins, while visible holds until the closing animation has ended. Until
            // then the dialog could still take the clicks meant for the drawer.
            QMetaObject::invokeMethod(dialog.get(), "close");
            QTRY_VERIFY(!dialog->property("visible").toBool());
            // The choice is highlighted, and HELP opens the page of the language shown.
            QVERIFY(findItem(m_window, english ? "languageEnglish" : "languageJapanese")
                        ->property("highlighted")
                        .toBool());
            STEP(clickItem(m_window, findItem(m_window, "drawerHelp")));
            QTRY_VERIFY(!recorder.opened.isEmpty());
            // takeLast() also empties the list, so the second pass waits for an address of its own
            // instead of finding the first one.
            QCOMPARE(recorder.opened.takeLast().fileName(),
                     english ? QString("help_en.html") : QString("help.html"));
            // HELP leaves the drawer open, and openDrawer() needs it closed to click the button on
            // the page.
            QMetaObject::invokeMethod(drawerOf(currentPage()), "close");
            QTRY_VERIFY(!drawerOf(currentPage())->property("visible").toBool());
        };
        // English comes first because the system language is Japanese: this way the first pass is
        // a visible change, and the second switches back.
        STEP(expectShown(true, "en"));
        // Kept for the next run.
        QCOMPARE(AppSettings(nullptr).language(), QString("en"));
        STEP(expectShown(false, "ja"));

        // Following the system again: these tests run under a Japanese system.
        openDrawer();
        STEP(clickItem(m_window, findItem(m_window, "languageSystem")));
        QTRY_COMPARE(appSettings().language(), QString());
        QVERIFY(findItem(m_window, "languageSystem")->property("highlighted").toBool());
        QCOMPARE(findItem(m_window, "drawerSongs")->property("text").toString(), QString("SONGS"));
        QCOMPARE(AppSettings(nullptr).language(), QString());
    }

    // The drawer lists the routes the table gives an entry, in the table's order and under their
    // titles, then HELP; each entry opens its route's screen.
    void drawerIsBuiltFromTheRouteTable() {
        // The expected entries come from the table itself, so a new drawer route needs no change
        // here.
        const QList<Route> routes = RouteTable::drawerRoutes();
        QVERIFY(!routes.isEmpty());
        navigator().push(RouteName::newSong);
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(!busy());
        openDrawer();
        QQuickItem* content = drawerContent();
        QVERIFY(content);
        QStringList shown;
        QStringList texts;
        // Entries are recognised by the "drawer" prefix of their object names. The header shares
        // the prefix and is excluded by name; other children, such as the language choices, are
        // passed over.
        for (QQuickItem* child : content->childItems()) {
            const QString name = child->objectName();
            if (name.startsWith("drawer") && name != "drawerHeader") {
                shown << name;
                texts << child->property("text").toString();
            }
        }
        QStringList expected;
        QStringList titles;
        for (const Route& route : routes) {
            expected << route.drawerEntry;
            titles << route.shownTitle();
        }
        // Nothing is sorted here, so the order counts too, with HELP last.
        QCOMPARE(shown, expected + QStringList{"drawerHelp"});
        QCOMPARE(texts, titles + QStringList{"HELP"});

        for (const Route& route : routes) {
            // On the first pass the drawer is still open from the comparison above. Later passes
            // ask the page now on top, which may be a new one with its own closed drawer, so the
            // state is read again each time.
            if (!drawerOf(currentPage())->property("opened").toBool())
                openDrawer();
            clickItem(m_window, findItem(drawerContent(), route.drawerEntry));
            QTRY_COMPARE(currentPage()->property("routeName").toString(), route.name);
            QTRY_VERIFY(!busy());
        }
    }

    void confirmDialog() {
        QQmlComponent component(m_engine.get());
        // The inline QML adds a counter to the dialog, so that each confirmed signal can be
        // counted from C++.
        component.setData("import QtQuick\nimport Verlume.Controls\n"
                          "ConfirmDialog { property int confirmations: 0;"
                          " onConfirmed: confirmations++ }",
                          QUrl());
        QScopedPointer<QObject> dialog(component.createWithInitialProperties(
            {{"parent", QVariant::fromValue(m_window->contentItem())}}));
        QVERIFY2(dialog, qPrintable(component.errorString()));
        QMetaObject::invokeMethod(dialog.get(), "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("width").toReal(), 311.0);

        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5)); // outside
        QVERIFY(dialog->property("visible").toBool());

        QQuickItem* yes = findItem(m_window, "confirmYes");
        // Two clicks must give two signals: the dialog neither closes nor blocks its button after
        // the first.
        clickItem(m_window, yes);
        clickItem(m_window, yes);
        QCOMPARE(dialog->property("confirmations").toInt(), 2);
        QVERIFY(dialog->property("visible").toBool()); // closing is the caller's job

        clickItem(m_window, findItem(m_window, "confirmNo"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Still 2, as No closes the dialog without confirming.
        QCOMPARE(dialog->property("confirmations").toInt(), 2);
    }

    void snackBarOutlivesNavigationAndLeavesAfterFourSeconds() {
        // No bar exists until the first message is shown, so the one found below was made by
        // show().
        QQuickItem* bar = findItem(m_window->contentItem(), "snackBar");
        QVERIFY(!bar);
        QElapsedTimer shown;
        // Started before show(), so the elapsed time can't come out shorter than the time the bar
        // was on screen.
        shown.start();
        snackBarHost().show("追加しました");
        navigator().push(RouteName::playlists);
        QTRY_COMPARE(depth(), 2);
        bar = findItem(m_window, "snackBar");
        QVERIFY(bar);
        QCOMPARE(findItem(bar, "snackBarText")->property("text").toString(),
                 QString("追加しました"));
        QVERIFY(bar->isVisible());
        // Together with the lower limit below this brackets the four seconds loosely: a bar gone
        // after 1.5 s fails there, one still visible 5.5 s from here fails now. The slack absorbs
        // a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5500);
        // Hidden much before its four seconds means the navigation cut it short.
        QVERIFY2(shown.elapsed() >= 3000, qPrintable(QString::number(shown.elapsed())));
    }

    void unhandledFailuresAreLoggedAndShown() {
        // Removing the old log first ensures that the text found at the end was written by this
        // report.
        QFile::remove(errorReporter().logFilePath());
        errorReporter().report("保存できませんでした。", "UPDATE songs -- disk I/O error");
        QQuickItem* bar = nullptr;
        // The assignment sits inside the condition, so the search is repeated until the bar
        // appears and the pointer is ready for the next line.
        QTRY_VERIFY((bar = findItem(m_window, "snackBar")));
        // The bar shows exactly the first text; the technical detail goes to the log and not to
        // the user.
        QCOMPARE(findItem(bar, "snackBarText")->property("text").toString(),
                 QString("保存できませんでした。"));
        QFile log(errorReporter().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("disk I/O error"));
    }

    void zoomClimbsItsStepsAndSurvivesARestart() {
        {
            // The block ends this object's life before another reads the stored zoom, as a restart
            // would. From 1.0, one step in gives 1.1 and two steps out give 0.9. Twenty steps then
            // reach each limit and stop there. Steps of 0.1 throughout would get from 0.5 to only
            // 2.5, so the steps must be wider further up.
            AppSettings settings(nullptr);
            settings.resetZoom();
            settings.zoomIn();
            QCOMPARE(settings.sheetZoom(), 1.1);
            settings.zoomOut();
            settings.zoomOut();
            QCOMPARE(settings.sheetZoom(), 0.9);
            for (int i = 0; i < 20; ++i)
                settings.zoomOut();
            QCOMPARE(settings.sheetZoom(), 0.5);
            for (int i = 0; i < 20; ++i)
                settings.zoomIn();
            QCOMPARE(settings.sheetZoom(), 3.0);
            settings.setSheetZoom(1.5);
        }
        AppSettings restarted(nullptr);
        QCOMPARE(restarted.sheetZoom(), 1.5);
        // The zoom is stored, so it is set back to 1.0 for the tests that follow.
        restarted.resetZoom();
        QCOMPARE(AppSettings(nullptr).sheetZoom(), 1.0);
    }

    // A zoom stored by hand, or by an older build, is brought into 50–300 % when the program
    // starts.
    void storedZoomClampedAtStart_data() {
        // The stored value is a QVariant, so that a row can hold text as well as a number.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("above 300 %") << QVariant(5.0) << 3.0;
        QTest::newRow("below 50 %") << QVariant(0.1) << 0.5;
        QTest::newRow("negative") << QVariant(-2.0) << 0.5;
        QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << 1.0;
        // Infinity counts as unusable, like text, and gives the default of 1.0; plain clamping
        // would have given 3.0.
        QTest::newRow("infinite") << QVariant(qInf()) << 1.0;
        QTest::newRow("within") << QVariant(2.0) << 2.0;
    }
    void storedZoomClampedAtStart() {
        QFETCH(QVariant, stored);
        QFETCH(qreal, zoom);
        // Written straight to the settings, past the checks of AppSettings, and before the object
        // is constructed, because the correction under test happens at its start.
        QSettings().setValue(QStringLiteral("viewer/zoom"), stored);
        AppSettings started(nullptr);
        QCOMPARE(started.sheetZoom(), zoom);
        started.resetZoom();
    }

private:
    // The stack is read through its QML properties by name, so renaming one there breaks these
    // helpers at run time and not at compile time.
    int depth() const { return m_stack->property("depth").toInt(); }
    bool busy() const { return m_stack->property("busy").toBool(); }
    QQuickItem* currentPage() const {
        return qvariant_cast<QQuickItem*>(m_stack->property("currentItem"));
    }
    // Each page offers its own drawer, so the result belongs to the given page and must be fetched
    // again after navigation. It is null if the page has no such property.
    static QObject* drawerOf(QQuickItem* page) {
        return qvariant_cast<QObject*>(page->property("drawer"));
    }
    // The items of the current screen's drawer; a covered screen has a drawer of its own.
    QQuickItem* drawerContent() const {
        // A drawer is a popup, whose items live in the window's overlay and not beneath the page,
        // so the search starts at the drawer's content item.
        const auto* drawer = drawerOf(currentPage());
        return findItem(qvariant_cast<QQuickItem*>(drawer->property("contentItem")),
                        "drawerContent");
    }
    // Expects a closed drawer and a page at rest, since it clicks the button on the page.
    void openDrawer() {
        QObject* drawer = drawerOf(currentPage());
        QVERIFY(drawer);
        QQuickItem* button = findItem(currentPage(), "drawerButton");
        clickItem(m_window, button);
        QTRY_VERIFY(drawer->property("opened").toBool());
        // At position 1.0 the drawer has slid in fully, so its entries are where the following
        // clicks will aim.
        QTRY_VERIFY(drawer->property("position").toReal() == 1.0);
    }

    Navigator& navigator() const { return *m_app->navigator(); }
    SnackBarHost& snackBarHost() const { return *m_app->snackBar(); }

    // The window's engine goes before the services its screens use.
    std::unique_ptr<AppServices> m_services;
    // Members are destroyed in reverse order of declaration, so the engine has to stay declared
    // below the services.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    AppContext* m_app = nullptr;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_stack = nullptr;
};

// The macro creates the application object and runs the private slots as tests. The .moc file is
// included below because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
