#include "util/error_reporter.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#ifdef Q_OS_UNIX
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
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "tst_error_reporter.moc"
