#include "ui_fixture.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "lists/playlist_list_model.h"
#include "lists/song_list_model.h"
#include "sheet/chord_sheet_pages.h"
#include "sheet/page_fit.h"
#include "sheet/page_keys.h"
#include "views/name_input.h"
#include "views/screen_model.h"

#include <QAbstractItemModelTester>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// A screen whose load reads a counter; `failNext` makes the next load throw.
class CountingScreen : public ScreenModel {
public:
    CountingScreen(AppContext* app, LoadPolicy policy)
        : ScreenModel(policy) {
        setApp(app);
    }

    int reads = 0;
    bool failNext = false;
    QElapsedTimer clock;
    QList<qint64> readTimes;

protected:
    QCoro::Task<> _loadData() override {
        readTimes << clock.elapsed();
        if (failNext) {
            failNext = false;
            throw std::runtime_error("read failed");
        }
        ++reads;
        co_return;
    }
};

// Pages that count the turns with no page to go to, as a playlist viewer steps songs there.
class SteppingViewer : public ChordSheetPages {
public:
    SteppingViewer() {
        connect(this, &ChordSheetPages::pastLastPage, this, [this] { ++pastLast; });
        connect(this, &ChordSheetPages::beforeFirstPage, this, [this] { ++beforeFirst; });
    }
    int pastLast = 0;
    int beforeFirst = 0;
};

// Songs named by their ids; "b*" gives b a changed name.
SongList songs(const QString& ids) {
    SongList out;
    for (const QString& part : ids.split(u' ', Qt::SkipEmptyParts)) {
        const bool renamed = part.endsWith(u'*');
        const QString id = renamed ? part.chopped(1) : part;
        out << Song{id, renamed ? id + QStringLiteral(" (new)") : id, QStringLiteral("artist"),
                    QString(), 0};
    }
    return out;
}

QString order(const SongListModel& model) {
    QStringList out;
    for (const Song& song : model.songs())
        out << song.songId;
    return out.join(u' ');
}

// Counts what a reload told the view.
struct Changes {
    explicit Changes(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++moved; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++changed; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    int inserted = 0, removed = 0, moved = 0, changed = 0, resets = 0;
};

} // namespace

// The pieces that screens are built from, on their own.
class TestScreenPieces : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTest::qWait(0); }

    void loadOnceWaitsItsPause_data();
    void loadOnceWaitsItsPause();
    void repeatingLoadsFollowActive();
    void repeatingRefreshReadsAgain();
    void repeatingFailureStopsUntilRefresh();
    void loadWaitsForItsApp();

    void dropRule_data();
    void dropRule();
    void reloadInPlace_data();
    void reloadInPlace();
    void reloadsWaitForTheDrag();
    void playlistRows();

    void pageTurnsAndEnds();
    void pageScrollStops_data();
    void pageScrollStops();
    void pageKeysWaitForTheDrawnPage();
    void sameLayoutKeepsTheDrawnPages();
    void fitStaysWithinHalfAndFull_data();
    void fitStaysWithinHalfAndFull();
    void nameInputRule();

private:
    ScreenStore m_store;
};

void TestScreenPieces::loadOnceWaitsItsPause_data() {
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("list") << 200;
    QTest::newRow("detail") << 100;
}

// The pause is a promised minimum: the reads must see every write issued before it ends.
void TestScreenPieces::loadOnceWaitsItsPause() {
    QFETCH(int, pauseMs);
    CountingScreen screen(&m_store.app, LoadPolicy::once(std::chrono::milliseconds(pauseMs)));
    screen.clock.start();
    screen.start();
    screen.refresh();
    QVERIFY(screen.isRefreshing());
    QTRY_VERIFY(!screen.isRefreshing());
    QVERIFY(screen.isLoadFinished());
    QCOMPARE(screen.reads, 1);
    QVERIFY2(screen.readTimes.first() >= pauseMs, qPrintable(QString::number(screen.readTimes[0])));

    // A later refresh reads nothing again and ends at once.
    screen.refresh();
    QVERIFY(!screen.isRefreshing());
    QTest::qWait(pauseMs + 50);
    QCOMPARE(screen.reads, 1);
    QCOMPARE(screen.loadsEnded(), 1);
}

// QML may complete a screen before its `app` binding has a value: nothing is read until it has
// one, and a screen never moves to another window's services.
void TestScreenPieces::loadWaitsForItsApp() {
    CountingScreen screen(nullptr, LoadPolicy::once(std::chrono::milliseconds(0)));
    screen.componentComplete();
    QTest::qWait(20);
    QCOMPARE(screen.loadsEnded(), 0);

    screen.setApp(&m_store.app);
    QTRY_COMPARE(screen.loadsEnded(), 1);
    QCOMPARE(screen.reads, 1);

    ScreenStore other;
    QTest::ignoreMessage(QtWarningMsg, "a screen's app is set once");
    screen.setApp(&other.app);
    QCOMPARE(screen.app(), &m_store.app);
}

void TestScreenPieces::repeatingLoadsFollowActive() {
    CountingScreen screen(&m_store.app, LoadPolicy::repeating(std::chrono::milliseconds(50)));
    screen.clock.start();
    screen.start();
    QTRY_VERIFY(screen.reads >= 3);
    for (qsizetype i = 1; i < screen.readTimes.size(); ++i)
        QVERIFY(screen.readTimes[i] - screen.readTimes[i - 1] >= 50);

    // Covered: the load under way ends, no new one starts.
    QSignalSpy underWay(&screen, &ScreenModel::loadEnded);
    screen.setActive(false);
    underWay.wait(300); // the load under way, if any, may still end
    const int whenCovered = screen.reads;
    QTest::qWait(200);
    QCOMPARE(screen.reads, whenCovered);

    // Shown again: loading resumes within one cycle.
    QSignalSpy ended(&screen, &ScreenModel::loadEnded);
    screen.setActive(true);
    QVERIFY(ended.wait(1000));
    QCOMPARE(screen.reads, whenCovered + 1);
    QTRY_VERIFY(screen.reads >= whenCovered + 3);
}

void TestScreenPieces::repeatingRefreshReadsAgain() {
    CountingScreen screen(&m_store.app, LoadPolicy::repeating(std::chrono::milliseconds(50)));
    screen.start();
    QTRY_VERIFY(screen.reads >= 1);
    QSignalSpy underWay(&screen, &ScreenModel::loadEnded);
    screen.setActive(false);
    underWay.wait(300); // the load under way, if any, may still end
    const int before = screen.reads;

    // Even while covered, a pull reads again, and the indicator goes with that load.
    screen.refresh();
    QVERIFY(screen.isRefreshing());
    QTRY_VERIFY(!screen.isRefreshing());
    QCOMPARE(screen.reads, before + 1);
    QTest::qWait(150);
    QCOMPARE(screen.reads, before + 1);
}

void TestScreenPieces::repeatingFailureStopsUntilRefresh() {
    CountingScreen screen(&m_store.app, LoadPolicy::repeating(std::chrono::milliseconds(20)));
    screen.failNext = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("load failed"));
    QSignalSpy ended(&screen, &ScreenModel::loadEnded);
    screen.start();
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.first().first().toBool(), false);
    QVERIFY(screen.isLoadFinished());
    QTest::qWait(120);
    QCOMPARE(screen.reads, 0);

    int readsWhenRefreshed = -1;
    connect(&screen, &ScreenModel::refreshingChanged, this, [&] {
        if (!screen.isRefreshing())
            readsWhenRefreshed = screen.reads;
    });
    screen.refresh();
    QTRY_VERIFY(!screen.isRefreshing());
    QCOMPARE(readsWhenRefreshed, 1);
    QTRY_VERIFY(screen.reads >= 3); // the cycle runs again
}

// A list reports the old position and the drop position, the gap counted with the row still in
// place; the model lands the row and announces the order, also when nothing moved.
void TestScreenPieces::dropRule_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dropPosition");
    QTest::addColumn<QString>("order");

    QTest::newRow("top to bottom") << 0 << 4 << "b c d a";
    QTest::newRow("bottom to top") << 3 << 0 << "d a b c";
    QTest::newRow("down by one") << 0 << 2 << "b a c d";
    QTest::newRow("up by one") << 2 << 1 << "a c b d";
    QTest::newRow("dropped in place") << 1 << 1 << "a b c d";
    QTest::newRow("dropped just below itself") << 2 << 3 << "a b c d";
    QTest::newRow("from out of range") << 4 << 0 << "";
    QTest::newRow("drop out of range") << 0 << 5 << "";
    QTest::newRow("negative") << -1 << 2 << "";
}

void TestScreenPieces::dropRule() {
    QFETCH(int, from);
    QFETCH(int, dropPosition);
    QFETCH(QString, order);

    SongListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSongs(songs("a b c d"));
    QSignalSpy reordered(&model, &ReorderableListModel::reordered);
    model.beginDrag();

    const bool valid = !order.isEmpty();
    QCOMPARE(model.drop(from, dropPosition), valid);
    QCOMPARE(::order(model), valid ? order : QStringLiteral("a b c d"));
    QCOMPARE(reordered.size(), valid ? 1 : 0);
    QVERIFY(!model.isDragging());
}

void TestScreenPieces::reloadInPlace_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("changes"); // inserted, removed, moved, changed

    QTest::newRow("unchanged") << "a b c"
                               << "a b c" << QList<int>{0, 0, 0, 0};
    QTest::newRow("first load") << ""
                                << "a b c" << QList<int>{0, 0, 0, 0}; // one reset instead
    QTest::newRow("all gone") << "a b c"
                              << "" << QList<int>{0, 3, 0, 0};
    QTest::newRow("one added on top") << "a b c"
                                      << "n a b c" << QList<int>{1, 0, 0, 0};
    QTest::newRow("one removed") << "a b c d"
                                 << "a c d" << QList<int>{0, 1, 0, 0};
    QTest::newRow("renamed") << "a b c"
                             << "a b* c" << QList<int>{0, 0, 0, 1};
    QTest::newRow("last to top") << "a b c d"
                                 << "d a b c" << QList<int>{0, 0, 1, 0};
    QTest::newRow("top to last") << "a b c d"
                                 << "b c d a" << QList<int>{0, 0, 3, 0};
    QTest::newRow("mixed") << "a b c d"
                           << "c* e a" << QList<int>{1, 2, 1, 1};
    // Neighbours are told together: a renumbering changes every row at once.
    QTest::newRow("all changed") << "a b c d"
                                 << "a* b* c* d*" << QList<int>{0, 0, 0, 1};
    QTest::newRow("a run added between changed rows") << "a b c"
                                                      << "a* n m b* c" << QList<int>{1, 0, 0, 2};
}

// A reload changes only the rows that changed, never by a reset, so a view keeps its delegates;
// only the first load, with no delegates to keep, is one reset rather than a signal per row.
void TestScreenPieces::reloadInPlace() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QList<int>, changes);

    SongListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSongs(songs(before));
    Changes seen(model);
    QSignalSpy counts(&model, &ReorderableListModel::countChanged);

    QVERIFY(model.setSongs(songs(after)));

    QCOMPARE(model.songs(), songs(after));
    QCOMPARE(seen.resets, songs(before).isEmpty() && !songs(after).isEmpty() ? 1 : 0);
    QCOMPARE(seen.inserted, changes[0]);
    QCOMPARE(seen.removed, changes[1]);
    QVERIFY2(seen.moved <= changes[2], qPrintable(QString::number(seen.moved)));
    QCOMPARE(seen.changed, changes[3]);
    QCOMPARE(counts.size(), songs(before).size() == songs(after).size() ? 0 : 1);
}

void TestScreenPieces::reloadsWaitForTheDrag() {
    SongListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSongs(songs("a b c"));

    // A reload during a drag waits; a cancelled drag lets the last one in.
    model.beginDrag();
    QVERIFY(!model.setSongs(songs("a b")));
    QVERIFY(!model.setSongs(songs("a b c d")));
    QCOMPARE(order(model), QStringLiteral("a b c"));
    model.cancelDrag();
    QCOMPARE(order(model), QStringLiteral("a b c d"));

    // A drop makes what was read before it stale: the held reload and a read issued earlier.
    const int readAt = model.dropCount();
    model.beginDrag();
    QVERIFY(!model.setSongs(songs("a b c d")));
    QVERIFY(model.drop(0, 4));
    QCOMPARE(order(model), QStringLiteral("b c d a"));
    QVERIFY(!model.setSongs(songs("a b c d"), readAt));
    QCOMPARE(order(model), QStringLiteral("b c d a"));
    QVERIFY(model.setSongs(songs("b c d a e"), model.dropCount()));
    QCOMPARE(order(model), QStringLiteral("b c d a e"));
}

void TestScreenPieces::playlistRows() {
    PlaylistListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPlaylists({Playlist{"p1", "Live", 2}, Playlist{"p2", "Practice", 1}});
    model.setPlaylists({Playlist{"p2", "Practice", 2}, Playlist{"p1", "Live set", 1}});
    QCOMPARE(model.rowCount(), 2);
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(model.data(model.index(0), roles.key("playlistId")).toString(), QStringLiteral("p2"));
    QCOMPARE(model.data(model.index(1), roles.key("name")).toString(), QStringLiteral("Live set"));
    QVERIFY(model.drop(1, 0));
    QCOMPARE(model.playlists().first().playlistId, QStringLiteral("p1"));
}

void TestScreenPieces::pageTurnsAndEnds() {
    SteppingViewer viewer;
    QSignalSpy turns(&viewer, &ChordSheetPages::turnRequested);

    // Nothing laid out yet: no turns; whether an end means anything is the screen's call.
    viewer.setNext();
    viewer.setPrev();
    QCOMPARE(turns.size(), 0);
    QCOMPARE(viewer.pastLast, 1);
    QCOMPARE(viewer.beforeFirst, 1);

    viewer.setWindowSize({1000, 600});
    viewer.layOut(QStringLiteral("[D]\n[nextpage]\n[Am]\n[nextpage]\n[G]"), -2);
    QCOMPARE(viewer.pageCount(), 3);
    // The key shift is the caller's: D two semitones down is C.
    QCOMPARE(viewer.pages().first().rows.first().cells.first().slotTexts.first(),
             QStringLiteral("C"));
    QCOMPARE(viewer.pages().first().height, 600.0);

    viewer.setNext();
    viewer.setNext();
    QCOMPARE(viewer.currentPage(), 2);
    QCOMPARE(turns.size(), 2);
    QCOMPARE(viewer.pastLast, 1);
    viewer.setNext();
    QCOMPARE(viewer.currentPage(), 2);
    QCOMPARE(viewer.pastLast, 2);
    viewer.turnFinished();
    viewer.trackPosition(0.2); // the user flicks back to the first page
    QCOMPARE(viewer.currentPage(), 0);
    viewer.setPrev();
    QCOMPARE(viewer.beforeFirst, 2);
    QCOMPARE(turns.size(), 2);
}

// Rows 100 high (bottoms 100, 200, ...) in a view 350 high, unless a case says otherwise.
void TestScreenPieces::pageScrollStops_data() {
    QTest::addColumn<QList<qreal>>("bottoms");
    QTest::addColumn<bool>("down");
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("to");

    QList<qreal> tens;
    for (int row = 1; row <= 10; ++row)
        tens << row * 100.0;
    // Down: the last row wholly in view goes to the top; never past the end (650).
    QTest::newRow("down from the top") << tens << true << 0.0 << 200.0;
    QTest::newRow("down from a row's middle") << tens << true << 150.0 << 400.0;
    QTest::newRow("down stops at the end") << tens << true << 600.0 << 650.0;
    QTest::newRow("down at the end stays") << tens << true << 650.0 << 650.0;
    // Up: the first row wholly in view goes to the bottom; never above the top.
    QTest::newRow("up from the end") << tens << false << 650.0 << 450.0;
    QTest::newRow("up near the top") << tens << false << 100.0 << 0.0;
    QTest::newRow("up at the top stays") << tens << false << 0.0 << 0.0;
    // One row taller than the view: a whole view at a time.
    QTest::newRow("down a tall row") << QList<qreal>{2000} << true << 0.0 << 350.0;
    QTest::newRow("up a tall row") << QList<qreal>{2000} << false << 700.0 << 350.0;
    // A thin first row would make the key move a sliver.
    QTest::newRow("down past a thin row") << QList<qreal>{10, 340, 1000} << true << 0.0 << 350.0;
}

void TestScreenPieces::pageScrollStops() {
    QFETCH(QList<qreal>, bottoms);
    QFETCH(bool, down);
    QFETCH(qreal, from);
    QFETCH(qreal, to);
    const qreal viewport = 350;
    const qreal height = bottoms.last();
    QCOMPARE(down ? PageScroll::down(bottoms, height, viewport, from)
                  : PageScroll::up(bottoms, viewport, from),
             to);
}

// A key before the page is drawn waits for it; once drawn, keys scroll, then turn, in order.
// A viewer rereads its song when the editor above it closes. The view keeps its pages when they
// come out the same (only the names changed) and reports nothing; the keys must still act.
void TestScreenPieces::sameLayoutKeepsTheDrawnPages() {
    const QString source = QStringLiteral("[D]\n[nextpage]\n[Am]");
    SteppingViewer viewer;
    QSignalSpy scrolls(&viewer, &ChordSheetPages::scrollRequested);
    viewer.setWindowSize({1000, 600});
    viewer.setPageAreaSize({1000, 350});
    viewer.layOut(source, 0);
    viewer.setPageGeometry(0, 500, {100, 200, 300, 400, 500});

    viewer.layOut(source, 0);
    QVERIFY(viewer.isCurrentPageDrawn());
    QVERIFY(viewer.moreBelow());
    viewer.pageDown();
    QCOMPARE(scrolls.size(), 1);
    QCOMPARE(scrolls[0][1].toReal(), 150.0);

    // Other pages are drawn anew: the keys wait for them.
    viewer.layOut(source, 2);
    QVERIFY(!viewer.isCurrentPageDrawn());
    viewer.pageDown();
    QCOMPARE(scrolls.size(), 1);
}

void TestScreenPieces::pageKeysWaitForTheDrawnPage() {
    SteppingViewer viewer;
    QSignalSpy turns(&viewer, &ChordSheetPages::turnRequested);
    QSignalSpy scrolls(&viewer, &ChordSheetPages::scrollRequested);
    viewer.setWindowSize({1000, 600});
    viewer.setPageAreaSize({1000, 350});
    viewer.pageDown(); // before the song: kept
    viewer.layOut(QStringLiteral("[D]\n[nextpage]\n[Am]"), 0);
    viewer.pageDown(); // before the page is drawn: kept
    QCOMPARE(turns.size(), 0);
    QCOMPARE(scrolls.size(), 0);

    // 500 high: the first key scrolls to the end (150), the second turns.
    viewer.setPageGeometry(0, 500, {100, 200, 300, 400, 500});
    QVERIFY(!scrolls.isEmpty());
    QCOMPARE(scrolls[0][0].toInt(), 0);
    QCOMPARE(scrolls[0][1].toReal(), 150.0);
    QVERIFY(scrolls[0][2].toBool());
    QCOMPARE(viewer.currentPage(), 1);
    QVERIFY(!viewer.moreBelow());
    // Back: the first page opens at its end, then scrolls up to its top.
    viewer.setPageGeometry(1, 100, {100});
    viewer.pageUp();
    QCOMPARE(viewer.currentPage(), 0);
    QCOMPARE(viewer.scrollPosition(), 150.0);
    viewer.pageUp();
    QCOMPARE(viewer.scrollPosition(), 0.0);
    QVERIFY(viewer.moreBelow());
    viewer.pageUp();
    QCOMPARE(viewer.beforeFirst, 1);

    // Four keys wait at most.
    SteppingViewer waiting;
    waiting.setWindowSize({1000, 600});
    waiting.setPageAreaSize({1000, 350});
    for (int press = 0; press < 6; ++press)
        waiting.pageDown();
    waiting.layOut(QStringLiteral("a\n[nextpage]\nb\n[nextpage]\nc"), 0);
    // Pages that fit: each key turns once the page it acts on is drawn.
    for (int page = 0; page < 3; ++page) {
        QCOMPARE(waiting.currentPage(), page);
        waiting.setPageGeometry(page, 100, {100});
    }
    QCOMPARE(waiting.currentPage(), 2);
    QCOMPARE(waiting.pastLast, 2);
}

// The page laid out at its normal size: `lines` text lines at base size 30, 900 wide.
void TestScreenPieces::fitStaysWithinHalfAndFull_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short: not above 100 %") << 1 << "full";
    QTest::newRow("too tall: in between") << 6 << "between";
    QTest::newRow("far too tall: not below 50 %") << 80 << "half";
}

void TestScreenPieces::fitStaysWithinHalfAndFull() {
    QFETCH(int, lines);
    QFETCH(QString, expected);
    const qreal areaHeight = 500;
    QStringList text;
    for (int line = 0; line < lines; ++line)
        text << QStringLiteral("line %1 [C][G]").arg(line) << QStringLiteral("words");
    QList<ChordSheetPage> pages;
    // Chords of 40 px stay above the chord floor down to 50 %.
    ChordSourceUtil::generateChordList(text.join(u'\n'), pages, 600, 0, 40);
    const qreal factor = PageFit::fitFactor(pages[0], 900, areaHeight);
    QVERIFY(factor >= 0.5 && factor <= 1.0);
    const qreal normal = PageFit::contentHeight(pages[0], 900);
    const qreal half = PageFit::contentHeight(PageFit::scaled(pages[0], 0.5), 900);
    if (expected == "full") {
        QVERIFY(normal <= areaHeight);
        QCOMPARE(factor, 1.0);
    } else if (expected == "half") {
        QVERIFY(half > areaHeight);
        QCOMPARE(factor, 0.5);
    } else {
        QVERIFY(normal > areaHeight && half <= areaHeight);
        // The largest that fits: a little larger does not.
        QVERIFY(PageFit::contentHeight(PageFit::scaled(pages[0], factor), 900) <= areaHeight);
        QVERIFY(PageFit::contentHeight(PageFit::scaled(pages[0], factor + 0.02), 900) > areaHeight);
    }
}

// Only a required name has a rule, checked when the user saves; both are cut at 100.
void TestScreenPieces::nameInputRule() {
    NameInput required(true);
    NameInput optional(false);
    QVERIFY(!required.validate());
    QCOMPARE(required.error(), QStringLiteral("テキストを入力してください。"));
    QVERIFY(optional.validate());
    QCOMPARE(optional.error(), QString());

    QSignalSpy changes(&required, &NameInput::textChanged);
    required.setText(QString(101, u'x'));
    QCOMPARE(required.text(), QString(100, u'x'));
    QCOMPARE(required.error(), QStringLiteral("テキストを入力してください。")); // until checked
    QVERIFY(required.validate());
    QCOMPARE(required.error(), QString());
    // The field held one more than the input: announced again so the field takes the cut text.
    required.setText(QString(101, u'x'));
    QCOMPARE(changes.size(), 2);
}

QTEST_MAIN(TestScreenPieces)
#include "tst_screen_pieces.moc"
