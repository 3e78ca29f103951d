#include "util/error_reporter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Collects what the code under test writes to standard error.
class StderrCapture {
public:
    StderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text() {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A disk that fills up after `room` more bytes of the files this process writes: a write stops
// part-way there, and every write after it fails. Lifted when it goes out of scope.
class DiskRoom {
public:
    explicit DiskRoom(rlim_t room) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN); // fail the write, do not end the process
        rlimit limit = m_saved;
        limit.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskRoom() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
#endif

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestErrorReporter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writesEveryReportToTheLog() {
        QTemporaryDir dir;
        ErrorReporter reporter(dir.path());
        QSignalSpy raised(&reporter, &ErrorReporter::messageRaised);
        reporter.report("保存できませんでした。", "UPDATE songs -- disk I/O error");
        reporter.report({}, "launch failed");
        const QByteArray log = fileBytes(reporter.logFilePath());
        QVERIFY(log.contains("保存できませんでした。 | UPDATE songs -- disk I/O error\n"));
        QVERIFY(log.contains("launch failed\n"));
        QCOMPARE(log.count('\n'), 2); // each line once
        QCOMPARE(raised.count(), 1);  // an empty message is logged only
        QCOMPARE(reporter.pendingBytes(), 0);
    }

    // The log sits on a full device; the lines wait in memory and reach the file once there is
    // room, in order and each once, and standard error hears of the failure only once.
    void keepsLinesWhileTheDiskIsFull() {
#ifndef Q_OS_UNIX
        QSKIP("needs a device that is always full");
#else
        if (!QFile::exists("/dev/full"))
            QSKIP("needs a device that is always full");
        QTemporaryDir dir;
        ErrorReporter reporter(dir.path());
        reporter.setRetryInterval(50);
        QVERIFY(QFile::link("/dev/full", reporter.logFilePath()));

        StderrCapture captured;
        reporter.report("保存できませんでした。", "first failure");
        reporter.report("保存できませんでした。", "second failure");
        QVERIFY(reporter.pendingBytes() > 0);
        const QByteArray err = captured.text();
        QCOMPARE(err.count("cannot write the log"), 1);
        QVERIFY(err.contains("first failure")); // the reports themselves still reach stderr

        QVERIFY(QFile::remove(reporter.logFilePath())); // room again
        QTRY_COMPARE(reporter.pendingBytes(), 0);       // written by the retry alone
        const QByteArray log = fileBytes(reporter.logFilePath());
        QCOMPARE(log.count("first failure"), 1);
        QCOMPARE(log.count("second failure"), 1);
        QVERIFY(log.indexOf("first failure") < log.indexOf("second failure"));

        reporter.report({}, "third");
        QVERIFY(fileBytes(reporter.logFilePath()).endsWith("| third\n"));
#endif
    }

    // Whatever the outage did to the kept lines, the log holds whole lines afterwards, each once
    // and in order, the newest of them kept, and nothing between them.
    void keepsWholeLinesThroughAnOutage_data() {
        QTest::addColumn<int>("room"); // bytes the disk takes before it is full
        QTest::addColumn<int>("lines");
        QTest::newRow("a line cut part-way") << 100 << 1;
        QTest::newRow("more than is kept, while full") << 0 << 150;
        QTest::newRow("a line cut part-way, then more than is kept") << 100 << 150;
    }
    void keepsWholeLinesThroughAnOutage() {
#ifndef Q_OS_UNIX
        QSKIP("needs a limit on file sizes");
#else
        QFETCH(int, room);
        QFETCH(int, lines);
        QTemporaryDir dir;
        ErrorReporter reporter(dir.path());
        reporter.setRetryInterval(3600 * 1000); // only a new report writes
        const QString filler(10000, u'x');
        {
            StderrCapture captured; // every report is echoed there
            DiskRoom disk{rlim_t(room)};
            for (int i = 0; i < lines; ++i)
                reporter.report({}, QStringLiteral("line %1 ").arg(i) + filler);
            QVERIFY(reporter.pendingBytes() > 0);
            QVERIFY(reporter.pendingBytes() <= ErrorReporter::maxPendingBytes);
        }
        reporter.report({}, QStringLiteral("after the outage"));
        QCOMPARE(reporter.pendingBytes(), 0);

        const QByteArray log = fileBytes(reporter.logFilePath());
        QVERIFY(log.endsWith("| after the outage\n"));
        QList<QByteArray> logLines = log.split('\n');
        logLines.removeLast(); // after the last line break
        // The first line may be the start of one that the disk took part of.
        const bool cutFirst = room > 0 && lines > 1;
        if (cutFirst)
            QCOMPARE(logLines.takeFirst().size(), room);
        const QRegularExpression whole(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\S+  \\| (line \\d+ x{10000}|after the outage)$"));
        for (const QByteArray& line : logLines)
            QVERIFY2(whole.match(QString::fromUtf8(line)).hasMatch(), line.left(60).constData());
        QVERIFY(logLines.size() >= 2);
        QVERIFY(logLines.at(logLines.size() - 2)
                    .contains(QByteArray("| line ") + QByteArray::number(lines - 1) + ' '));
        if (lines == 1)
            QCOMPARE(logLines.size(), 2); // the cut line, completed, and the new one
#endif
    }

    // At the end of the process the kept lines go into the log if there is room again, and
    // otherwise standard error says once that the log lacks them.
    void writesKeptLinesBeforeExit_data() {
        QTest::addColumn<bool>("roomAgain");
        QTest::newRow("room again") << true;
        QTest::newRow("still full") << false;
    }
    void writesKeptLinesBeforeExit() {
#ifndef Q_OS_UNIX
        QSKIP("needs a device that is always full");
#else
        QFETCH(bool, roomAgain);
        if (!QFile::exists("/dev/full"))
            QSKIP("needs a device that is always full");
        QTemporaryDir dir;
        ErrorReporter reporter(dir.path());
        reporter.setRetryInterval(3600 * 1000);
        QVERIFY(QFile::link("/dev/full", reporter.logFilePath()));
        StderrCapture captured;
        reporter.report({}, "first");
        reporter.report({}, "second");
        if (roomAgain)
            QVERIFY(QFile::remove(reporter.logFilePath()));
        reporter.writePendingBeforeExit();
        QCOMPARE(reporter.pendingBytes(), 0);
        const QByteArray err = captured.text();
        QCOMPARE(err.count("missing from it"), roomAgain ? 0 : 1);
        if (roomAgain) {
            const QByteArray log = fileBytes(reporter.logFilePath());
            QVERIFY(log.contains("| first\n") && log.endsWith("| second\n"));
        } else {
            QVERIFY2(err.contains("last 2 lines"), err.constData());
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "tst_error_reporter.moc"
