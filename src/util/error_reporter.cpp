#include "util/error_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

Q_LOGGING_CATEGORY(lcErrors, "verlume.errors")

namespace {
// A message repeated within the time a snack bar is shown would only hide the one before it.
constexpr qint64 kRepeatWindowMs = 4000;
} // namespace

ErrorReporter::ErrorReporter(QString logDirectory, QObject* parent)
    : QObject(parent) {
    if (logDirectory.isEmpty())
        logDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_logFilePath = QDir(logDirectory).filePath(QStringLiteral("verlume.log"));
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
    QDir().mkpath(QFileInfo(m_logFilePath).absolutePath());
    QFile file(m_logFilePath);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8());
    else
        qCWarning(lcErrors).noquote() << "cannot write the log" << m_logFilePath;

    if (userMessage.isEmpty())
        return;
    if (userMessage == m_lastMessage && m_sinceLastMessage.isValid() &&
        m_sinceLastMessage.elapsed() < kRepeatWindowMs)
        return;
    m_lastMessage = userMessage;
    m_sinceLastMessage.start();
    emit messageRaised(userMessage);
}

ErrorReporter& errorReporter() {
    static ErrorReporter reporter;
    return reporter;
}
