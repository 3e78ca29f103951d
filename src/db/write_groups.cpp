/*
 * Tracks nested write groups and runs the SQL transactions behind them. A group keeps a record of
 * its failure, and finish() commits or rolls back by that record; runImmediate() instead rolls
 * back and rethrows.
 */
#include "db/write_groups.h"

#include "db/sql_statements.h"
#include "db/storage_messages.h"

#include <QSqlQuery>

void WriteGroup::fail(const StorageError& failure) {
    failed = true;
    error = failure.detail();
    userMessage = StorageMessages::forGroupFailure(failure);
}

std::shared_ptr<WriteGroup> WriteGroups::open() {
    // Opening twice and closing twice returns group, null, null, group: the depth goes 1, 2, 1, 0.
    if (m_depth++ > 0)
        return nullptr;
    m_current = std::make_shared<WriteGroup>();
    return m_current;
}

std::shared_ptr<WriteGroup> WriteGroups::close() {
    Q_ASSERT(m_depth > 0);
    if (--m_depth > 0)
        return nullptr;
    return std::exchange(m_current, nullptr);
}

namespace Transactions {

void beginImmediate(QSqlDatabase& db) {
    SqlStatements::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
}

void runImmediate(QSqlDatabase& db, const std::function<void()>& body) {
    beginImmediate(db);
    try {
        body();
        // A result still half-read would hold its read snapshot past the commit.
        SqlStatements::releaseAll();
        SqlStatements::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        SqlStatements::releaseAll();
        rollbackQuietly(db);
        throw;
    }
}

bool finish(QSqlDatabase& db, WriteGroup& group, bool canRollBack) {
    if (!group.failed) {
        try {
            SqlStatements::exec(db, QStringLiteral("COMMIT"));
            return true;
        } catch (const StorageError& error) {
            // A failed commit is recorded like a failed statement, so the caller finds the reason
            // in the group.
            group.fail(error);
        }
    }
    if (canRollBack)
        rollbackQuietly(db);
    return false;
}

void rollbackQuietly(QSqlDatabase& db) {
    // A query of its own, because SqlStatements::exec throws on failure, which would replace the
    // exception runImmediate() is passing on.
    QSqlQuery rollback(db);
    rollback.exec(QStringLiteral("ROLLBACK"));
}

} // namespace Transactions

ChangeStamp ChangeCounter::read(QSqlDatabase& db, qint64 connectionsClosed) const {
    QSqlQuery& query = SqlStatements::exec(db, QStringLiteral("PRAGMA data_version"));
    const qint64 dataVersion = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    // Both counts only grow, so their sum moves whenever either does.
    return ChangeStamp{m_writes + connectionsClosed, dataVersion};
}
