#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QtGlobal>

#include <functional>

// The tables and indexes of the database file, and the steps that bring a file written by an
// earlier version of the program up to date. The file's version is SQLite's user_version.
namespace Schema {

// One step from version n to n + 1. It runs inside a transaction; throwing rolls it back.
using Step = std::function<void(QSqlDatabase&)>;

// The program's steps: steps()[n] brings a file from version n to n + 1. A later version of the
// program appends a step and never changes one already released.
const QList<Step>& steps();

// The version this program writes: a file at a higher one is opened read-only.
int currentVersion();

// Runs `steps` from the file's version `from` on, each in a transaction of its own that also sets
// user_version, so that a file is always at a version whose steps have all been applied. Throws
// StorageError when a step fails: that step is rolled back, the earlier ones stay committed.
void upgrade(QSqlDatabase& db, qint64 from, const QList<Step>& steps = Schema::steps());

// A file of an older version opened read-only (its place cannot be written) is read as if it
// were current: temporary views, which shadow its tables and are never written to it, give the
// columns added since their defaults and the tables split since their parts.
void readAsCurrent(QSqlDatabase& db, qint64 version);

// The file's user_version.
qint64 storedVersion(QSqlDatabase& db);

// Whether the program's tables are all there (a file that another tool made may lack some).
bool hasTables(QSqlDatabase& db);

// Adds the indexes behind the sort-key maximum, the list orders and the playlist lookups where
// they are missing. A file whose tables another tool made still takes writes without them, so
// a table they do not fit is only logged; a refused write still throws.
void addMissingIndexes(QSqlDatabase& db);

} // namespace Schema
