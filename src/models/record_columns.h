#pragma once

#include "models/record_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <variant>

// A record type declares its table once, beside its fields: the table's name and, in the table's
// order, each column's name, the field it fills and what a NULL in it means. Row maps, the
// statements of the table access and the reading of rows are all made from that declaration, so a
// new field is one line there and nothing elsewhere can forget it.
namespace Records {

// What a NULL read from a column means for its field.
enum class Null {
    Refused, // the column is declared NOT NULL, or the program always writes a value
    AsEmpty, // a text the schema lets be NULL (other tools write it): reads as the empty text
};

template <typename R> class Column {
public:
    using Text = QString R::*;
    using Integer = qint64 R::*;
    // An integer the schema lets be NULL: NULL reads as no value and is written back as NULL.
    using OptionalInteger = std::optional<qint64> R::*;

    Column(const char* name, Text field, Null null = Null::Refused)
        : m_name(QString::fromLatin1(name))
        , m_field(field)
        , m_null(null) {}
    Column(const char* name, Integer field)
        : m_name(QString::fromLatin1(name))
        , m_field(field) {}
    Column(const char* name, OptionalInteger field)
        : m_name(QString::fromLatin1(name))
        , m_field(field) {}

    const QString& name() const { return m_name; }

    // The field's value as the column stores it.
    QVariant value(const R& record) const {
        if (const auto* text = std::get_if<Text>(&m_field)) {
            const QString& value = record.**text;
            // A null QString would be bound as SQL NULL; the empty text is stored as a text.
            return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
        }
        if (const auto* integer = std::get_if<Integer>(&m_field))
            return QVariant(record.**integer);
        const std::optional<qint64>& value = record.*std::get<OptionalInteger>(m_field);
        return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
    }

    // Fills the field from a value read from the column; a NULL where none may be, or a value of
    // the other type, throws RecordError naming the column.
    void read(R& record, const QVariant& value) const {
        if (const auto* optional = std::get_if<OptionalInteger>(&m_field)) {
            record.** optional = value.isNull() ? std::nullopt : std::optional(integer(value));
            return;
        }
        if (value.isNull()) {
            if (m_null == Null::AsEmpty && std::holds_alternative<Text>(m_field)) {
                record.*std::get<Text>(m_field) = QStringLiteral("");
                return;
            }
            throw RecordError(QStringLiteral("column \"%1\" is NULL").arg(m_name));
        }
        if (const auto* text = std::get_if<Text>(&m_field)) {
            if (value.typeId() != QMetaType::QString)
                throw mistyped(value, "a text");
            record.** text = value.toString();
            return;
        }
        record.*std::get<Integer>(m_field) = integer(value);
    }

private:
    qint64 integer(const QVariant& value) const {
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            return value.toLongLong();
        default:
            throw mistyped(value, "an integer");
        }
    }

    RecordError mistyped(const QVariant& value, const char* expected) const {
        return RecordError(
            QStringLiteral("column \"%1\" holds %2 where %3 is expected")
                .arg(m_name, QString::fromLatin1(value.typeName()), QString::fromLatin1(expected)));
    }

    QString m_name;
    std::variant<Text, Integer, OptionalInteger> m_field;
    Null m_null = Null::Refused;
};

template <typename R> class Table {
public:
    Table(const char* name, std::initializer_list<Column<R>> columns)
        : m_name(QString::fromLatin1(name))
        , m_columns(columns) {
        for (const Column<R>& column : m_columns)
            m_names.append(column.name());
    }

    const QString& name() const { return m_name; }
    const QList<Column<R>>& columns() const { return m_columns; }
    const QStringList& columnNames() const { return m_names; }
    // The position of a declared column; -1 for a name that is not one.
    qsizetype indexOf(const QString& column) const { return m_names.indexOf(column); }

    // The column list of a SELECT in declared order, each column taken from table alias `alias`
    // when one is given. A column named in `blanked` is selected as the empty text instead:
    // a list that shows names only need not read every song's markup.
    QString selectList(const QString& alias = {}, const QStringList& blanked = {}) const {
        QStringList parts;
        parts.reserve(m_names.size());
        const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
        for (const QString& column : m_names)
            parts.append(blanked.contains(column) ? QStringLiteral("'' AS ") + column
                                                  : prefix + column);
        return parts.join(QStringLiteral(", "));
    }

    // The record's values in declared order, as bound to the statements made from this table.
    QVariantList values(const R& record) const {
        QVariantList result;
        result.reserve(m_columns.size());
        for (const Column<R>& column : m_columns)
            result.append(column.value(record));
        return result;
    }

    // A record from the values of one result row in declared order (as selectList() lists
    // them): `valueAt(i)` yields column i's value. No map is built per row.
    template <typename ValueAt> R fromValues(ValueAt&& valueAt) const {
        R record{};
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            m_columns.at(i).read(record, valueAt(int(i)));
        return record;
    }

    // The row map: one entry per declared column, keyed by its name.
    QVariantMap toRow(const R& record) const {
        QVariantMap row;
        for (const Column<R>& column : m_columns)
            row.insert(column.name(), column.value(record));
        return row;
    }

    // A record from a row map holding at least the declared columns; other keys are ignored.
    R fromRow(const QVariantMap& row) const {
        R record{};
        for (const Column<R>& column : m_columns) {
            const auto it = row.constFind(column.name());
            if (it == row.constEnd())
                throw RecordError(
                    QStringLiteral("column \"%1\" is missing from the row").arg(column.name()));
            column.read(record, *it);
        }
        return record;
    }

private:
    QString m_name;
    QList<Column<R>> m_columns;
    QStringList m_names;
};

} // namespace Records
