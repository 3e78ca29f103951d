#pragma once

#include <QException>
#include <QString>

// The one exception type of the storage layer. `what()` carries the technical detail for the log;
// `userMessage()` is the short text a user may be shown.
class StorageError : public QException {
public:
    explicit StorageError(QString detail, QString userMessage = {})
        : m_detail(std::move(detail))
        , m_detailUtf8(m_detail.toUtf8())
        , m_userMessage(std::move(userMessage)) {}

    void raise() const override { throw *this; }
    StorageError* clone() const override { return new StorageError(*this); }
    const char* what() const noexcept override { return m_detailUtf8.constData(); }

    const QString& detail() const { return m_detail; }
    const QString& userMessage() const { return m_userMessage; }

private:
    QString m_detail;
    QByteArray m_detailUtf8;
    QString m_userMessage;
};
