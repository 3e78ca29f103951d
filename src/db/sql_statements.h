#pragma once

#include "db/storage_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// The storage thread's prepared statements, by SQL text. Only for code that runs on the storage
// thread with its one open connection.
namespace SqlStatements {

// Returns the thread's prepared statement for `sql`, executed with `arguments` bound in order.
// Read it before the next exec of the same text. Throws StorageError on failure.
QSqlQuery& exec(QSqlDatabase& db, const QString& sql, const QVariantList& arguments = {});

// Finishes every statement still holding a result: a result left half-read keeps its read
// snapshot open, which holds back WAL checkpoints.
void releaseAll();

// Drops every prepared statement; for when the connection closes.
void forgetAll();

// The driver's text for `error`, never empty.
QString errorText(const QSqlError& error);

// What SQLite's primary result code says about a failure.
StorageError::Cause causeOf(const QSqlError& error);

} // namespace SqlStatements
