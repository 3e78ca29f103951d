#pragma once

#include <QException>
#include <QString>

// A row map that does not make a record: a column missing, NULL where it may not be, or of the
// wrong type. `what()` says which column.
class RecordError : public QException {
public:
    explicit RecordError(const QString& detail)
        : m_detail(detail.toUtf8()) {}

    void raise() const override { throw *this; }
    RecordError* clone() const override { return new RecordError(*this); }
    const char* what() const noexcept override { return m_detail.constData(); }

private:
    QByteArray m_detail;
};
