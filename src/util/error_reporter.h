#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

// The process-wide end point of failures that no caller handles: every report is written to
// a log file in the application's data directory and to standard error, and its short message
// is offered to the window (`messageRaised`), which shows it at the bottom.
class ErrorReporter : public QObject {
    Q_OBJECT

public:
    // `logDirectory` empty means the application's data directory.
    explicit ErrorReporter(QString logDirectory = {}, QObject* parent = nullptr);

    QString logFilePath() const { return m_logFilePath; }

    // Thread-safe: a report from another thread is handed to this object's thread.
    void report(const QString& userMessage, const QString& detail);

signals:
    void messageRaised(const QString& message);

private:
    void write(const QString& userMessage, const QString& detail);

    QString m_logFilePath;
    QString m_lastMessage;
    QElapsedTimer m_sinceLastMessage;
};

// The process-wide reporter.
ErrorReporter& errorReporter();
