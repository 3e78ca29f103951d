#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "views/screen_model.h"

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
    CountingScreen(Navigator& navigator, SnackBarHost& snackBar, LoadPolicy policy)
        : ScreenModel(navigator, snackBar, policy) {}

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

private:
    Navigator m_navigator{nullptr};
    SnackBarHost m_snackBar{nullptr};
};

void TestScreenPieces::loadOnceWaitsItsPause_data() {
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("list") << 200;
    QTest::newRow("detail") << 100;
}

// The pause is a promised minimum: the reads must see every write issued before it ends.
void TestScreenPieces::loadOnceWaitsItsPause() {
    QFETCH(int, pauseMs);
    CountingScreen screen(m_navigator, m_snackBar,
                          LoadPolicy::once(std::chrono::milliseconds(pauseMs)));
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

void TestScreenPieces::repeatingLoadsFollowActive() {
    CountingScreen screen(m_navigator, m_snackBar,
                          LoadPolicy::repeating(std::chrono::milliseconds(50)));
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
    CountingScreen screen(m_navigator, m_snackBar,
                          LoadPolicy::repeating(std::chrono::milliseconds(50)));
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
    CountingScreen screen(m_navigator, m_snackBar,
                          LoadPolicy::repeating(std::chrono::milliseconds(20)));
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

QTEST_MAIN(TestScreenPieces)
#include "tst_screen_pieces.moc"
