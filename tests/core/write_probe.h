#pragma once

#include "db/database_provider.h"
#include "raw_query.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <utility>

// Tools for watching a write land: hold the storage queue, refuse writes, and read the file as
// another program would, which sees only what has been committed.

// Keeps the storage queue from running anything issued after it until release().
class QueueHold {
public:
    explicit QueueHold(DatabaseProvider& db) {
        db.run<int>(DatabaseProvider::Access::Read, QStringLiteral("held by the test"),
                    [gate = m_gate](QSqlDatabase&) {
                        gate->acquire();
                        return 0;
                    });
    }
    ~QueueHold() { release(); }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;

    void release() {
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// From now on the provider's connection refuses every write, as for a file that has become
// read-only.
inline void refuseWrites(DatabaseProvider& db) {
    db.run<void>(DatabaseProvider::Access::Read, QStringLiteral("query_only"),
                 [](QSqlDatabase& connection) {
                     DatabaseProvider::exec(connection, QStringLiteral("PRAGMA query_only = 1"));
                 })
        .waitForFinished();
}

// The first column of the first row of `sql` (the program's own literal text) as another
// connection reads the file: committed data only. Null when there is no row.
inline QVariant committedValue(const QString& path, const QString& sql) {
    return rawQuery(path, sql);
}
