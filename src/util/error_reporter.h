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
// order, once it can be written again; standard error says so once per outage. Only whole lines
// are dropped when too much is kept, and a line the file holds in part is ended before the next.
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
    // What is kept while the log cannot be written; the oldest lines go first beyond it.
    static constexpr qsizetype maxPendingBytes = 1024 * 1024;

    // For the end of the process: writes the kept lines if there is room again, and otherwise
    // says once on standard error that they are not in the log.
    void writePendingBeforeExit();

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
    QString m_failure; // why the log could not be written last time
    bool m_logFailing = false;
    // The file ends part-way through a line: the kept bytes start with the rest of it.
    bool m_midLine = false;
    QTimer m_retry;
};

// The process-wide reporter.
ErrorReporter& errorReporter();
