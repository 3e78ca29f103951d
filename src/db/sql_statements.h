#pragma once

#include "db/storage_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;
struct sqlite3_stmt;

// The storage thread's prepared statements, by SQL text. Only for code that runs on the storage
// thread with its one open connection.
namespace SqlStatements {

// Returns the thread's prepared statement for `sql`, executed with `arguments` bound in order.
// Read it before the next exec of the same text. Throws StorageError on failure.
QSqlQuery& exec(QSqlDatabase& db, const QString& sql, const QVariantList& arguments = {});

// The rows of the thread's prepared statement for `sql`, read straight from SQLite: for the reads
// of many rows, where the driver's copy of each row into a row of variants (and its UTF-16
// conversion inside SQLite) costs more than the query. Values read as the driver gives them: an
// integer as qint64, a real as double, a text as QString, a blob as QByteArray, a NULL as a null
// QVariant. One cursor per statement text at a time; the statement is reset when it goes.
class Cursor {
public:
    // Runs `sql` with `arguments` bound in order, as exec() does. Throws StorageError.
    Cursor(QSqlDatabase& db, const QString& sql, const QVariantList& arguments = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The position of the result column named `name`; -1 when there is none.
    int columnOf(const QString& name) const;
    // Steps to the next row: false after the last. Throws StorageError.
    bool next();
    QVariant value(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
};

// Finishes every statement still holding a result: a result left half-read keeps its read
// snapshot open, which holds back WAL checkpoints.
void releaseAll();

// Drops every prepared statement; for when the connection closes.
void forgetAll();

// The driver's text for `error`, never empty.
QString errorText(const QSqlError& error);

// What SQLite's primary result code says about a failure.
StorageError::Cause causeOf(const QSqlError& error);

// SQLite's primary result code of `error`, 0 when it has none.
int primaryCodeOf(const QSqlError& error);

} // namespace SqlStatements
