#pragma once

#include "db/change_notices.h"
#include "db/change_stamp.h"
#include "db/database_file.h"
#include "db/sql_statements.h"
#include "db/storage_error.h"
#include "db/storage_queue.h"
#include "db/write_groups.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QTimer;

// Owns the one SQLite database file and the one connection to it. The connection lives on a
// storage thread of its own: every table operation is a job in one first-in-first-out queue,
// so statements run one at a time in the order they were issued and no SQL runs on the
// user-interface thread. Each job's QFuture completes when the job has run; awaiting it with
// QCoro resumes the caller on its own thread.
//
// A job that fails logs the statement and the error and fails its future. Because writes are
// often started without anyone awaiting them, every failure is also announced through
// `failureReported`, so nothing fails silently.
//
// After each write job or group, `tablesChanged` tells which tables it touched. Once
// watchForOutsideChanges() has been called, another program's commit is told too: the database
// file and its write-ahead log are watched, and SQLite's data version is read only when one of
// them changes, so nothing runs while nobody writes.
class DatabaseProvider : public QObject {
    Q_OBJECT

public:
    // AtomicWrite: a write of several statements, run in a transaction of its own that takes the
    // write lock before its first read (inside a group, the group's transaction serves).
    enum class Access { Read, Write, AtomicWrite };

    // `directory` is where the database file lives; empty means the platform's application
    // data directory.
    explicit DatabaseProvider(QString directory = {}, QObject* parent = nullptr);
    ~DatabaseProvider() override;

    QString fileName() const { return m_file.fileName(); }
    int schemaVersion() const;
    QString filePath() const { return m_file.filePath(); }
    // True once the database has been opened read-only: written by a newer schema, or in a
    // place that cannot be written.
    bool isReadOnly() const { return m_file.isReadOnly(); }

    // How long a statement waits for another program's lock before it fails. Set before the
    // first storage call.
    void setBusyTimeout(int milliseconds) { m_file.setBusyTimeout(milliseconds); }
    // SQLite's page cache, in KiB. The window rereads its lists, so it keeps the whole of a
    // large collection cached; a one-pass run (an export or import from the command line) reads
    // or writes each page once, and a large cache would only cost it memory. Set before the first
    // storage call.
    void setCacheSize(int kibibytes) { m_file.setCacheSize(kibibytes); }
    // Decides whether the database file (given its path) and its folder can be written. The
    // default asks the file system; tests stand in for a read-only mount with it. Set before the
    // first storage call.
    void setWritableCheck(std::function<bool(const QString&)> check) {
        m_file.setWritableCheck(std::move(check));
    }

    // Queues `job` to run on the storage thread with the open connection. `statement`
    // describes the job in logs. `reportFailure` false leaves a failure to the caller alone
    // (for one that retries or reports it itself); it is still logged.
    template <typename T>
    QFuture<T> run(Access access, QString statement, std::function<T(QSqlDatabase&)> job,
                   bool reportFailure = true);

    // Statements issued between beginGroup() and endGroup() run as one transaction: all of
    // them or none. The returned future completes when the group has committed and fails when
    // it was rolled back. Groups nest; only the outermost commits.
    void beginGroup();
    QFuture<void> endGroup();
    QFuture<void> grouped(const std::function<void()>& issue);

    // The stamp as of now, read in the queue's order: after every write issued before it.
    QFuture<ChangeStamp> changeStamp();

    // Starts watching the file for other programs' commits; later calls do nothing.
    void watchForOutsideChanges();

    // Blocks until every job issued so far has run. For shutdown and benchmarks.
    void drain();
    // Blocks until every job issued so far has run, then copies the write-ahead log into the
    // database file and closes the connection on the storage thread, so that the file alone holds
    // every committed change. For the end of the process; a later job would open it again.
    void close();

    // For jobs, on the storage thread: the thread's prepared statement for `sql`, executed; read
    // it before the next `exec` of the same text.
    static QSqlQuery& exec(QSqlDatabase& db, const QString& sql,
                           const QVariantList& arguments = {}) {
        return SqlStatements::exec(db, sql, arguments);
    }

signals:
    // A failure, or something the user should know about the database file. `userMessage` is
    // short and meant for the window; `detail` goes to the log. Emitted on the storage thread.
    void failureReported(const QString& userMessage, const QString& detail);
    // A write job or group of this program ended having touched `tables` (sorted names), or
    // another program committed (`outside`: SQLite does not tell what, so every table is named).
    // Emitted on the provider's own thread, after the commit or rollback.
    void tablesChanged(const QStringList& tables, bool outside);

private:
    struct Job {
        Access access = Access::Read;
        QString statement;
        std::shared_ptr<WriteGroup> group;
        bool reportFailure = true;
        std::function<void(QSqlDatabase&)> body; // runs the statements, keeps the result
        std::function<void()> deliver;           // completes the future with the result
        std::function<void(const StorageError&)> fail;
    };

    void post(Job job);
    void execute(const Job& job);
    void failed(const Job& job, const StorageError& error, bool writes);
    // Storage thread: tells what the writes since the last call touched.
    void tellTouched();
    // User-interface thread: one data-version read at a time, one more if the file changed
    // meanwhile.
    void checkOutside();
    void watchPaths();

    // Storage thread only, but for the settings made before the first call.
    DatabaseFile m_file;
    ChangeCounter m_changes;
    TouchedTables m_touched;
    // User-interface thread only.
    WriteGroups m_groups;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // One more look after the file's changes have stopped for a moment: the last bytes of a
    // commit can reach the file before SQLite marks it committed in the shared memory, which
    // tells no watcher.
    std::unique_ptr<QTimer> m_settled;
    bool m_checking = false;
    bool m_checkAgain = false;
    // Last: its thread runs jobs that use the members above, and it is stopped first.
    StorageQueue m_queue;
};

template <typename T>
QFuture<T> DatabaseProvider::run(Access access, QString statement,
                                 std::function<T(QSqlDatabase&)> job, bool reportFailure) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    Job queued;
    queued.access = access;
    queued.statement = std::move(statement);
    queued.group = m_groups.current();
    queued.reportFailure = reportFailure;
    if constexpr (std::is_void_v<T>) {
        queued.body = [job = std::move(job)](QSqlDatabase& db) { job(db); };
        queued.deliver = [promise] { promise->finish(); };
    } else {
        // The result is kept until the job's own transaction, if any, has committed.
        auto result = std::make_shared<std::optional<T>>();
        queued.body = [result, job = std::move(job)](QSqlDatabase& db) {
            result->emplace(job(db));
        };
        queued.deliver = [promise, result] {
            promise->addResult(std::move(**result));
            promise->finish();
        };
    }
    queued.fail = [promise](const StorageError& error) {
        promise->setException(error);
        promise->finish();
    };
    post(std::move(queued));
    return future;
}
