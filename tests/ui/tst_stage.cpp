#include "ui/page_key_press.h"
#include "ui_fixture.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "sheet/chord_sheet_pages.h"
#include "sheet/page_fit.h"
#include "sheet/page_keys.h"
#include "views/view_song.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// A page of `lines` text rows with a chord row after every second one.
QString tallPage(int lines) {
    QString page;
    for (int line = 1; line <= lines; ++line) {
        page += QStringLiteral("line %1 of the verse\n").arg(line);
        if (line % 2 == 0)
            page += QStringLiteral("[C|G/B][Am7][F#7/D|Bbm7]\n");
    }
    return page;
}

enum class Popup { KeyDialog, Drawer, Confirmation, ShareDialog };

} // namespace

Q_DECLARE_METATYPE(Popup)

// The viewer as a player uses it on stage: the window changes size and goes full screen, the
// popups are escaped, and the page keys come from a pedal.
class TestStage : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { openAppWindow(QSize(1200, 778)); }
    void init();
    void cleanup();

    void bounceIsOnePress_data();
    void bounceIsOnePress();
    void pressesApartFromABounce_data();
    void pressesApartFromABounce();
    void escapeClosesThePopupFirst_data();
    void escapeClosesThePopupFirst();
    void escapeGoesPastAToolTip();
    void fitFollowsTheWindow_data();
    void fitFollowsTheWindow();
    void readingPlaceSurvivesAResize_data();
    void readingPlaceSurvivesAResize();

private:
    // A set of one song; its viewer opened and its page drawn.
    ViewSong* openViewer(const QString& source);
    QQuickItem* find(const QString& name) const { return findItem(currentScreen(), name); }
    QQuickItem* currentFlickable() const;
    void resizeTo(const QSize& size);
};

void TestStage::init() {
    // 100 %, out of "fit".
    appSettings().resetZoom();
    if (m_window->visibility() == QWindow::FullScreen)
        m_window->showNormal();
    resizeTo(QSize(1200, 778));
    navigator().resetToHome();
}

void TestStage::cleanup() {
    // The share dialog's press starts sharing.
    QObject* sharing =
        m_engine->singletonInstance<QObject*>(qmlTypeId("Verlume.Screens", 1, 0, "Sharing"));
    if (sharing && sharing->property("active").toBool())
        QMetaObject::invokeMethod(sharing, "stop");
    settle(services().databaseProvider());
}

void TestStage::resizeTo(const QSize& size) {
    m_window->resize(size);
    QTRY_COMPARE(m_window->size(), size);
}

ViewSong* TestStage::openViewer(const QString& source) {
    const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    services().songDao().createSong(Song{songId, "Harbour", "", source, 1});
    services().playlistDao().createPlaylist(Playlist{playlistId, "Set", 1});
    services().relateSongToPlaylistDao().createRelation(
        RelateSongToPlaylist{songId, playlistId, 0, 1});
    services().databaseProvider().drain();
    navigator().push(RouteName::viewPlaylistSong,
                     QVariantMap{{"songId", songId}, {"playlistId", playlistId}});
    ViewSong* viewer = nullptr;
    const bool ready = QTest::qWaitFor([&] {
        if (!currentScreen() || currentScreen()->objectName() != "viewPlaylistSongScreen" ||
            m_stack->property("busy").toBool())
            return false;
        viewer = currentScreen()->findChild<ViewSong*>();
        return viewer && viewer->sheet()->pageCount() > 0 &&
               viewer->sheet()->isCurrentPageDrawn() && find("pageArea")->hasActiveFocus();
    });
    return ready ? viewer : nullptr;
}

QQuickItem* TestStage::currentFlickable() const {
    auto* viewer = currentScreen()->findChild<ViewSong*>();
    QQuickItem* pageView = find("pageView");
    QQuickItem* page = nullptr;
    QMetaObject::invokeMethod(pageView, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, page),
                              Q_ARG(int, viewer->sheet()->currentPage()));
    return page ? findAll(page, "pageFlickable").value(0) : nullptr;
}

// Which presses the filter takes for a bounce, by their times: a bounce of a bounce is one
// too, and a clock that went back starts afresh.
void TestStage::bounceIsOnePress_data() {
    QTest::addColumn<QList<quint64>>("times");
    QTest::addColumn<QList<bool>>("bounces");

    QTest::newRow("20 ms apart") << QList<quint64>{1000, 1020} << QList<bool>{false, true};
    QTest::newRow("49 and 50 ms") << QList<quint64>{1000, 1049, 1099}
                                  << QList<bool>{false, true, false};
    QTest::newRow("a train of bounces")
        << QList<quint64>{1000, 1030, 1060, 1090} << QList<bool>{false, true, true, true};
    QTest::newRow("a deliberate double tap")
        << QList<quint64>{1000, 1100, 1300} << QList<bool>{false, false, false};
    QTest::newRow("a clock that went back")
        << QList<quint64>{5000, 10} << QList<bool>{false, false};
}

void TestStage::bounceIsOnePress() {
    QFETCH(QList<quint64>, times);
    QFETCH(QList<bool>, bounces);
    PageKeyBounce filter;
    for (qsizetype i = 0; i < times.size(); ++i)
        QCOMPARE(filter.isBounce(times[i]), bounces[i]);
}

// Inside a song too, not only at a song change: a bounce scrolls a tall page once, a double
// tap twice, and a held key (auto-repeat) still scrolls.
void TestStage::pressesApartFromABounce_data() {
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("scrolls");

    QTest::newRow("bounce, 20 ms") << 20 << 1;
    QTest::newRow("double tap, 200 ms") << 200 << 2;
}

void TestStage::pressesApartFromABounce() {
    QFETCH(int, gapMs);
    QFETCH(int, scrolls);
    ViewSong* viewer = openViewer(tallPage(60));
    QVERIFY(viewer);
    ChordSheetPages* sheet = viewer->sheet();
    QVERIFY(sheet->moreBelow());

    QSignalSpy scrolled(sheet, &ChordSheetPages::scrollRequested);
    pressPageKey(m_window, Qt::Key_PageDown);
    pressPageKey(m_window, Qt::Key_PageDown, quint64(gapMs));
    QCOMPARE(scrolled.size(), scrolls);
    QCOMPARE(sheet->currentPage(), 0);
    QTRY_VERIFY(qAbs(currentFlickable()->property("contentY").toReal() - sheet->scrollPosition()) <
                0.5);

    QKeyEvent held(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
    QGuiApplication::sendEvent(m_window, &held);
    QCOMPARE(scrolled.size(), scrolls + 1);
}

void TestStage::escapeClosesThePopupFirst_data() {
    QTest::addColumn<Popup>("popup");
    QTest::newRow("key dialog") << Popup::KeyDialog;
    QTest::newRow("drawer") << Popup::Drawer;
    QTest::newRow("confirmation") << Popup::Confirmation;
    QTest::newRow("share dialog") << Popup::ShareDialog;
}

// In full screen, Escape with a popup open closes the popup (the key dialog as キャンセル) and
// the window stays full screen with the keys on the pages; the next Escape leaves full screen.
void TestStage::escapeClosesThePopupFirst() {
    QFETCH(Popup, popup);
    ViewSong* viewer = openViewer(QStringLiteral("[C]\n[nextpage]\n[G]"));
    QVERIFY(viewer);
    m_window->showFullScreen();
    QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
    QQuickItem* screen = currentScreen();
    // The screen laid out for the full-screen window before anything on it is clicked.
    QTRY_COMPARE(screen->width(), qreal(m_window->width()));

    // The popup object, whose `visible` tells whether it is shown.
    QObject* shown = nullptr;
    switch (popup) {
    case Popup::KeyDialog:
        STEP(click(findItem(screen, "keyAction")));
        shown = screen->findChild<QObject*>("songKeyDialog");
        QVERIFY(shown);
        QTRY_VERIFY(shown->property("opened").toBool());
        STEP(click(findItem(m_window, "keyPlus")));
        QCOMPARE(viewer->keyShift(), 1);
        break;
    case Popup::Drawer:
        STEP(click(findItem(screen, "drawerButton")));
        shown = screen->property("drawer").value<QObject*>();
        break;
    case Popup::Confirmation:
        // The confirmation of a deletion, on the song's editor.
        navigator().push(RouteName::editSong, viewer->song().songId);
        QTRY_VERIFY(currentScreen()->objectName() == "editSongScreen");
        screen = currentScreen();
        STEP(click(findItem(screen, "deleteAction")));
        shown = screen->findChild<QObject*>("confirmDialog");
        break;
    case Popup::ShareDialog:
        STEP(click(findItem(screen, "shareButton")));
        shown = screen->findChild<QObject*>("shareDialog");
        break;
    }
    QVERIFY(shown);
    QTRY_VERIFY(shown->property("opened").toBool());

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!shown->property("visible").toBool());
    QCOMPARE(m_window->visibility(), QWindow::FullScreen);
    QCOMPARE(currentScreen(), screen); // nothing was confirmed: the editor stays
    if (popup == Popup::KeyDialog)
        QCOMPARE(viewer->keyShift(), 0);
    if (popup != Popup::Confirmation)
        QTRY_VERIFY(findItem(screen, "pageArea")->hasActiveFocus());

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
}

// A tool tip under the pointer takes no keys: Escape leaves full screen at once.
void TestStage::escapeGoesPastAToolTip() {
    QVERIFY(openViewer(QStringLiteral("[C]")));
    m_window->showFullScreen();
    QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
    QQuickItem* share = findItem(currentScreen(), "shareButton");
    QTRY_COMPARE(currentScreen()->width(), qreal(m_window->width()));
    // As hovering shows it (the offscreen platform has no hover effects).
    QQmlExpression show(qmlContext(share), share, QStringLiteral("ToolTip.show(toolTipText)"));
    show.evaluate();
    QVERIFY(!show.hasError());
    const auto tipShown = [&] {
        const QList<QQuickItem*> texts = findAll(m_window->contentItem(), QString());
        return std::any_of(texts.cbegin(), texts.cend(), [](const QQuickItem* item) {
            return item->isVisible() && item->property("text").toString() == "ブラウザーで共有";
        });
    };
    QTRY_VERIFY(tipShown());

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
}

// In fit mode the pages follow the window: after a resize either way and after going full
// screen, the song is laid out as if it had been opened at that size, on the same page.
void TestStage::fitFollowsTheWindow_data() {
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");      // an empty size: full screen
    QTest::addColumn<bool>("fitFirst"); // or only once the window has its new size

    QTest::newRow("1200x778 to 800x600") << QSize(1200, 778) << QSize(800, 600) << true;
    QTest::newRow("800x600 to 1200x778") << QSize(800, 600) << QSize(1200, 778) << true;
    QTest::newRow("1200x778 to full screen") << QSize(1200, 778) << QSize() << true;
    QTest::newRow("fit chosen after a resize") << QSize(1200, 778) << QSize(800, 600) << false;
}

void TestStage::fitFollowsTheWindow() {
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(bool, fitFirst);
    if (fitFirst)
        appSettings().fitZoom();
    resizeTo(from);
    const QString source = QStringLiteral("[C]\nshort\n[nextpage]\n") + tallPage(8);
    ViewSong* viewer = openViewer(source);
    QVERIFY(viewer);
    ChordSheetPages* sheet = viewer->sheet();
    pressPageKey(m_window, Qt::Key_PageDown);
    QTRY_COMPARE(sheet->currentPage(), 1);
    const QList<qreal> before = sheet->pageFactors();

    if (to.isValid()) {
        resizeTo(to);
    } else {
        m_window->showFullScreen();
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
    }
    QQuickItem* pageArea = find("pageArea");
    // The page area under the app bar and above the arrow row.
    QTRY_COMPARE(QSizeF(pageArea->width(), pageArea->height() + 56 + 70), QSizeF(m_window->size()));
    if (!fitFirst)
        appSettings().fitZoom();
    const QSizeF area(pageArea->width(), pageArea->height());
    QTRY_COMPARE(sheet->pageAreaSize(), area);
    // As the song would be laid out when opened at this size.
    ChordSheetPages fresh;
    fresh.setChordSpelling(appSettings().chordSpelling());
    fresh.setWindowSize(m_window->size());
    fresh.setPageAreaSize(area);
    fresh.setFit(true);
    fresh.layOut(source, 0);
    QTRY_COMPARE(sheet->pageFactors(), fresh.pageFactors());
    QTRY_COMPARE(sheet->pagesForView(), fresh.pagesForView());
    QVERIFY(sheet->pageFactors() != before);
    QCOMPARE(sheet->currentPage(), 1);
    // Drawn at that size: as tall as measured, the cue shown only when it is taller than the
    // page area (a page held at the chord floor).
    const qreal measured = PageFit::contentHeight(fresh.pages()[1], area.width());
    QTRY_VERIFY(sheet->isCurrentPageDrawn());
    QTRY_VERIFY(currentFlickable() &&
                qAbs(currentFlickable()->property("contentHeight").toReal() - measured) < 1);
    // Down to the last row that shows something: the song's last line feed makes an empty row.
    ChordSheetPage shown = fresh.pages()[1];
    while (!shown.rows.isEmpty() && shown.rows.last().kind == ChordSheetRow::Kind::TextTable &&
           shown.rows.last().text.isEmpty())
        shown.rows.removeLast();
    const qreal readable = PageFit::contentHeight(shown, area.width());
    QTRY_COMPARE(findAll(currentScreen(), "moreBelowCue").value(0)->isVisible(),
                 readable > area.height() + 1);
}

// A resize and back: the reader is where they were, in the middle of a tall page and at its
// end, where a larger window (shorter rows, a taller page area) pushes the view up for a while.
void TestStage::readingPlaceSurvivesAResize_data() {
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("presses"); // Page Down from the top; -1: to the page's end

    QTest::newRow("at 100 %, two views down") << false << 2;
    QTest::newRow("at 100 %, at the end") << false << -1;
    QTest::newRow("fit, at the end") << true << -1;
}

void TestStage::readingPlaceSurvivesAResize() {
    QFETCH(bool, fit);
    QFETCH(int, presses);
    if (fit)
        appSettings().fitZoom();
    resizeTo(QSize(800, 600));
    ViewSong* viewer = openViewer(tallPage(60));
    QVERIFY(viewer);
    ChordSheetPages* sheet = viewer->sheet();
    for (int press = 0; presses < 0 ? sheet->moreBelow() : press < presses; ++press) {
        QVERIFY(press < 40);
        pressPageKey(m_window, Qt::Key_PageDown);
        QTRY_VERIFY(qAbs(currentFlickable()->property("contentY").toReal() -
                         sheet->scrollPosition()) < 0.5);
    }
    QCOMPARE(sheet->currentPage(), 0);
    const qreal place = sheet->scrollPosition();
    QVERIFY(place > 0);

    resizeTo(QSize(1200, 778));
    QTRY_COMPARE(sheet->pageAreaSize().width(), 1200.0);
    resizeTo(QSize(800, 600));
    QTRY_COMPARE(sheet->pageAreaSize(),
                 QSizeF(find("pageArea")->width(), find("pageArea")->height()));
    QTRY_VERIFY2(qAbs(currentFlickable()->property("contentY").toReal() - place) < 1,
                 qPrintable(QStringLiteral("%1, was %2")
                                .arg(currentFlickable()->property("contentY").toReal())
                                .arg(place)));
    QVERIFY(qAbs(sheet->scrollPosition() - place) < 1);
}

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
