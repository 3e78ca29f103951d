#include "util/error_reporter.h"

#include "util/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>

namespace {
// A message repeated within the time a snack bar is shown would only hide the one before it.
constexpr qint64 kRepeatWindowMs = 4000;
} // namespace

ErrorReporter::ErrorReporter(QString logDirectory, QObject* parent)
    : QObject(parent) {
    if (logDirectory.isEmpty())
        logDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_logFilePath = QDir(logDirectory).filePath(QStringLiteral("verlume.log"));
    m_retry.setInterval(30000);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ErrorReporter::flushPending);
}

void ErrorReporter::report(const QString& userMessage, const QString& detail) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, userMessage, detail] { write(userMessage, detail); },
            Qt::QueuedConnection);
        return;
    }
    write(userMessage, detail);
}

void ErrorReporter::write(const QString& userMessage, const QString& detail) {
    const QString line =
        QStringLiteral("%1 %2 | %3\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), userMessage, detail);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    m_pending.append(line.toUtf8());
    flushPending();

    if (userMessage.isEmpty())
        return;
    if (userMessage == m_lastMessage && m_sinceLastMessage.isValid() &&
        m_sinceLastMessage.elapsed() < kRepeatWindowMs)
        return;
    m_lastMessage = userMessage;
    m_sinceLastMessage.start();
    emit messageRaised(userMessage);
}

void ErrorReporter::flushPending() {
    if (m_pending.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_logFilePath).absolutePath());
    QFile file(m_logFilePath);
    // Unbuffered, so that a write that stops part-way (the disk filled up) tells how much of it
    // reached the file; the rest stays pending and nothing is written twice.
    errno = 0;
    if (file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        const qint64 written = file.write(m_pending);
        if (written > 0) {
            m_midLine = m_pending.at(written - 1) != '\n';
            m_pending.remove(0, written);
        }
        if (!m_pending.isEmpty())
            m_failure = errno ? SafeFile::systemReason(errno) : SafeFile::deviceReason(file);
        file.close();
    } else {
        m_failure = errno ? SafeFile::systemReason(errno) : SafeFile::deviceReason(file);
    }
    if (m_pending.isEmpty()) {
        m_logFailing = false;
        return;
    }

    if (m_pending.size() > maxPendingBytes) {
        // Whole lines go, the oldest first. When the file holds the start of the first of them,
        // a line break ends it there, so that the next kept line starts a line of its own.
        const qsizetype room = maxPendingBytes - (m_midLine ? 1 : 0);
        const qsizetype cut = m_pending.indexOf('\n', m_pending.size() - room);
        m_pending.remove(0, cut < 0 ? m_pending.size() - room : cut + 1);
        if (m_midLine)
            m_pending.prepend('\n');
    }
    if (!m_logFailing) {
        m_logFailing = true;
        const QString warning =
            tr("cannot write the log %1 (%2); keeping its lines until it can be written")
                .arg(m_logFilePath, m_failure);
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    }
    m_retry.start();
}

void ErrorReporter::writePendingBeforeExit() {
    flushPending();
    m_retry.stop();
    if (m_pending.isEmpty())
        return;
    // Every line went to standard error when it was reported; say how many the log lacks. A
    // leading line break only ends a line that the log holds in part.
    const qsizetype lines = m_pending.count('\n') - (m_pending.startsWith('\n') ? 1 : 0);
    const QString warning =
        tr("the log %1 could not be written (%2): its last %Ln lines are missing "
           "from it and were shown here only",
           nullptr, int(lines))
            .arg(m_logFilePath, m_failure);
    std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    m_pending.clear();
}

ErrorReporter& errorReporter() {
    static ErrorReporter reporter;
    return reporter;
}
