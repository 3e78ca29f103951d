#pragma once

#include "models/record_error.h"

#include <QVariantMap>

// Strict readers for row maps: a missing, NULL or mistyped column is an error, never a default,
// except where the schema itself allows NULL.
namespace RowReader {

inline const QVariant& column(const QVariantMap& row, const QString& key) {
    const auto it = row.constFind(key);
    if (it == row.constEnd())
        throw RecordError(QStringLiteral("column \"%1\" is missing from the row").arg(key));
    if (it->isNull())
        throw RecordError(QStringLiteral("column \"%1\" is NULL").arg(key));
    return *it;
}

inline QString text(const QVariantMap& row, const QString& key) {
    const QVariant& value = column(row, key);
    if (value.typeId() != QMetaType::QString)
        throw RecordError(QStringLiteral("column \"%1\" holds %2 where a text is expected")
                              .arg(key, QString::fromLatin1(value.typeName())));
    return value.toString();
}

// A text column the schema lets be NULL (DEFAULT NULL): files written by other tools hold NULL
// there, and it reads as the empty text. A missing column or a value of another type still fails.
inline QString nullableText(const QVariantMap& row, const QString& key) {
    const auto it = row.constFind(key);
    if (it != row.constEnd() && it->isNull())
        return QStringLiteral("");
    return text(row, key);
}

inline qint64 integer(const QVariantMap& row, const QString& key) {
    const QVariant& value = column(row, key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    default:
        throw RecordError(QStringLiteral("column \"%1\" holds %2 where an integer is expected")
                              .arg(key, QString::fromLatin1(value.typeName())));
    }
}

} // namespace RowReader
