#pragma once

#include "db/change_stamp.h"
#include "db/storage_error.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

// The statements of one group share a transaction: after the first failure the rest are not
// run, and the group is rolled back at its end.
struct WriteGroup {
    bool failed = false;
    QString error;       // the first failure's detail, for the log
    QString userMessage; // set when the failure says more than the general message

    void fail(const StorageError& failure);
};

// The nesting of groups, kept on the thread that issues them: only the outermost group has a
// transaction of its own.
class WriteGroups {
public:
    // The new group when this opens the outermost one, else null.
    std::shared_ptr<WriteGroup> open();
    // The group when this closes the outermost one, else null.
    std::shared_ptr<WriteGroup> close();
    // The group that statements issued now belong to, or null.
    const std::shared_ptr<WriteGroup>& current() const { return m_current; }

private:
    std::shared_ptr<WriteGroup> m_current;
    int m_depth = 0;
};

// Transactions on the storage thread.
namespace Transactions {

// IMMEDIATE takes the write lock at once: another program cannot write between a transaction's
// reads and its writes (two windows adding songs would otherwise share a sort key).
void beginImmediate(QSqlDatabase& db);

// Runs `body` in a transaction of its own: committed when it returns, rolled back when it throws.
void runImmediate(QSqlDatabase& db, const std::function<void()>& body);

// Ends the group's transaction: commits it unless a statement failed, and rolls it back when one
// did or the commit fails (only where `canRollBack`: a read-only connection has nothing to roll
// back). Returns whether it committed.
bool finish(QSqlDatabase& db, WriteGroup& group, bool canRollBack);

// After a failure the transaction may or may not be open; a ROLLBACK without one is harmless.
void rollbackQuietly(QSqlDatabase& db);

} // namespace Transactions

// What moves the change stamp on this side. SQLite's data version counts the commits of other
// connections only, and starts over on a new connection; so each write job (a failed one too:
// a screen may have shown its change before it failed) and each connection closed counts here.
class ChangeCounter {
public:
    void noteWrite() { ++m_writes; }
    ChangeStamp read(QSqlDatabase& db, qint64 connectionsClosed) const;

private:
    qint64 m_writes = 0;
};
