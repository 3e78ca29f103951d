#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// The process-wide end point of failures that no caller handles: every report is written to
// a log file in the application's data directory and to standard error, and its short message
// is offered to the window (`messageRaised`), which shows it at the bottom.
//
// When the log cannot be written (a full disk), the lines are kept in memory and written, in
// order, once it can be written again; standard error says so once per outage.
class ErrorReporter : public QObject {
    Q_OBJECT

public:
    // `logDirectory` empty means the application's data directory.
    explicit ErrorReporter(QString logDirectory = {}, QObject* parent = nullptr);

    QString logFilePath() const { return m_logFilePath; }
    // Lines waiting for the log to become writable again.
    qsizetype pendingBytes() const { return m_pending.size(); }
    // How often kept lines are tried again while nothing new is reported.
    void setRetryInterval(int milliseconds) { m_retry.setInterval(milliseconds); }

    // Thread-safe: a report from another thread is handed to this object's thread.
    void report(const QString& userMessage, const QString& detail);

signals:
    void messageRaised(const QString& message);

private:
    void write(const QString& userMessage, const QString& detail);
    void flushPending();

    QString m_logFilePath;
    QString m_lastMessage;
    QElapsedTimer m_sinceLastMessage;
    QByteArray m_pending;
    bool m_logFailing = false;
    QTimer m_retry;
};

// The process-wide reporter.
ErrorReporter& errorReporter();
