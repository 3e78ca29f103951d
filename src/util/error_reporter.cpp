#include "util/error_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {
// A message repeated within the time a snack bar is shown would only hide the one before it.
constexpr qint64 kRepeatWindowMs = 4000;
// What is kept while the log cannot be written; the oldest lines go first beyond it.
constexpr qsizetype kMaxPendingBytes = 1024 * 1024;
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
    QString reason;
    // Unbuffered, so that a write that stops part-way (the disk filled up) tells how much of it
    // reached the file; the rest stays pending and nothing is written twice.
    if (file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        const qint64 written = file.write(m_pending);
        if (written > 0)
            m_pending.remove(0, written);
        if (!m_pending.isEmpty())
            reason = file.errorString();
        file.close();
    } else {
        reason = file.errorString();
    }
    if (m_pending.isEmpty()) {
        m_logFailing = false;
        return;
    }

    if (m_pending.size() > kMaxPendingBytes) {
        const qsizetype cut = m_pending.indexOf('\n', m_pending.size() - kMaxPendingBytes);
        m_pending.remove(0, cut < 0 ? m_pending.size() - kMaxPendingBytes : cut + 1);
    }
    if (!m_logFailing) {
        m_logFailing = true;
        const QString warning =
            QStringLiteral(
                "cannot write the log %1 (%2); keeping its lines until it can be written")
                .arg(m_logFilePath, reason);
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    }
    m_retry.start();
}

ErrorReporter& errorReporter() {
    static ErrorReporter reporter;
    return reporter;
}
