#pragma once

#include "db/storage_error.h"

#include <QString>

// The texts a user is shown about the database file. Everything else the storage layer says goes
// to the log.
namespace StorageMessages {

// Opened read-only because a newer version of the program wrote the file.
QString newerFileOpenedReadOnly();
// Opened read-only because the file or its folder cannot be written.
QString unwritablePlaceOpenedReadOnly();
QString openFailed();
QString writeRefusedReadOnly();
QString groupRolledBack();

// The message for a failed job: the error's own when it has one, else one for its cause.
QString forFailure(const StorageError& error, bool writes);

// The message a rolled-back group shows instead of its general one, when the cause says more;
// empty when it does not.
QString forGroupFailure(const StorageError& error);

// A short phrase for why a job failed, to stand in a message that says what was stopped: the
// cause in the user's words, never SQLite's own text.
QString reasonOf(const StorageError& error);

} // namespace StorageMessages
