#pragma once

#include <QException>
#include <QString>

// The one exception type of the storage layer. `what()` carries the technical detail for the log;
// `userMessage()` is the short text a user may be shown. `cause()` tells the failures that the
// user can do something about from the rest.
class StorageError : public QException {
public:
    enum class Cause {
        Other,
        ReadOnly, // the file, or the place it is in, cannot be written
        Busy,     // another program held the database longer than the busy timeout
    };

    explicit StorageError(QString detail, QString userMessage = {}, Cause cause = Cause::Other,
                          int sqliteCode = 0)
        : m_detail(std::move(detail))
        , m_detailUtf8(m_detail.toUtf8())
        , m_userMessage(std::move(userMessage))
        , m_cause(cause)
        , m_sqliteCode(sqliteCode) {}

    void raise() const override { throw *this; }
    StorageError* clone() const override { return new StorageError(*this); }
    const char* what() const noexcept override { return m_detailUtf8.constData(); }

    const QString& detail() const { return m_detail; }
    const QString& userMessage() const { return m_userMessage; }
    Cause cause() const { return m_cause; }
    // SQLite's primary result code (SQLITE_FULL, ...) when SQLite failed; 0 otherwise. The
    // user is told its meaning in their words, never SQLite's own English text.
    int sqliteCode() const { return m_sqliteCode; }

private:
    QString m_detail;
    QByteArray m_detailUtf8;
    QString m_userMessage;
    Cause m_cause = Cause::Other;
    int m_sqliteCode = 0;
};
