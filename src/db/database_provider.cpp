#include "db/database_provider.h"

#include "db/schema.h"
#include "db/storage_log.h"
#include "db/storage_messages.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcStorage, "verlume.storage")

DatabaseProvider::DatabaseProvider(QString directory, QObject* parent)
    : QObject(parent)
    , m_file(std::move(directory),
             [this](const QString& userMessage, const QString& detail) {
                 // The file is opened on the storage thread, so this is emitted there; a receiver
                 // living in another thread needs a queued connection, which Qt's automatic
                 // connection type chooses.
                 emit failureReported(userMessage, detail);
             })
    , m_queue([this] { m_file.close(); }) {}

DatabaseProvider::~DatabaseProvider() {
    // No check of the file may be queued once the connection is closing.
    m_settled.reset();
    m_watcher.reset();
    // What is still queued runs first; then the connection closes on its own thread.
    m_queue.stop();
}

int DatabaseProvider::schemaVersion() const {
    return Schema::currentVersion();
}

void DatabaseProvider::post(Job job) {
    m_queue.post([this, job = std::move(job)] { execute(job); });
}

void DatabaseProvider::execute(const Job& job) {
    if (job.group && job.group->failed) {
        job.fail(
            StorageError(QStringLiteral("not run: an earlier statement of its group failed (%1)")
                             .arg(job.group->error)));
        return;
    }
    const bool writes = job.access != Access::Read;
    if (writes)
        m_changes.noteWrite();
    try {
        QSqlDatabase& db = m_file.connection();
        m_touched.watch(db, m_file.connectionsClosed());
        if (writes && m_file.isReadOnly())
            throw StorageError(
                QStringLiteral("refused on a read-only database: %1").arg(job.statement),
                StorageMessages::writeRefusedReadOnly(), StorageError::Cause::ReadOnly);
        if (writes)
            m_file.prepareForWrites();
        if (job.access == Access::AtomicWrite && !job.group)
            Transactions::runImmediate(db, [&] { job.body(db); });
        else
            job.body(db);
        SqlStatements::releaseAll();
        // A group's statements are told when the group ends.
        if (writes && !job.group)
            tellTouched();
        job.deliver();
    } catch (const StorageError& error) {
        failed(job, error, writes);
    } catch (const std::exception& error) {
        // A row that does not make a record, say: still the job's failure, never the thread's.
        failed(job, StorageError(QString::fromUtf8(error.what())), writes);
    }
}

void DatabaseProvider::failed(const Job& job, const StorageError& error, bool writes) {
    SqlStatements::releaseAll();
    // A job without a transaction may have committed some statements before the failure.
    if (writes && !job.group)
        tellTouched();
    qCWarning(lcStorage).noquote() << "failed:" << error.detail();
    if (job.group) {
        // The group reports once, when it is rolled back.
        job.group->fail(error);
    } else if (job.reportFailure) {
        emit failureReported(StorageMessages::forFailure(error, writes), error.detail());
    }
    job.fail(error);
}

// A nested call gets no group object and posts nothing, so inner groups merge into the outermost
// one.
void DatabaseProvider::beginGroup() {
    std::shared_ptr<WriteGroup> group = m_groups.open();
    if (!group)
        return;
    Job begin;
    begin.access = Access::Write;
    begin.statement = QStringLiteral("BEGIN");
    // Carrying the group lets a failed BEGIN mark it, so its statements are skipped instead of
    // running outside a transaction.
    begin.group = std::move(group);
    // The group holds the write lock from its first statement, so a group that reads before it
    // writes (the largest sort key) cannot interleave with another program's writes.
    begin.body = [](QSqlDatabase& db) { Transactions::beginImmediate(db); };
    begin.deliver = [] {};
    begin.fail = [](const StorageError&) {};
    post(std::move(begin));
}

QFuture<void> DatabaseProvider::endGroup() {
    std::shared_ptr<WriteGroup> group = m_groups.close();
    if (!group)
        return QtFuture::makeReadyFuture();

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Posted without the group, so that the skip rule does not apply: it must see a failed
    // group to roll it back.
    Job commit;
    commit.access = Access::Write;
    commit.statement = QStringLiteral("COMMIT");
    commit.body = [this, group, promise](QSqlDatabase& db) {
        const bool committed =
            Transactions::finish(db, *group, m_file.isOpen() && !m_file.isReadOnly());
        // Told after a rollback too: a screen that showed a change before it failed reads back.
        tellTouched();
        if (committed) {
            promise->finish();
            return;
        }
        qCWarning(lcStorage).noquote() << "group rolled back:" << group->error;
        const QString message =
            group->userMessage.isEmpty() ? StorageMessages::groupRolledBack() : group->userMessage;
        emit failureReported(message, QStringLiteral("group rolled back: ") + group->error);
        promise->setException(StorageError(group->error, message));
        promise->finish();
    };
    commit.deliver = [] {};
    commit.fail = [promise](const StorageError& error) {
        promise->setException(error);
        promise->finish();
    };
    post(std::move(commit));
    return future;
}

// Only statements issued before `issue` returns belong to the group.
QFuture<void> DatabaseProvider::grouped(const std::function<void()>& issue) {
    beginGroup();
    issue();
    return endGroup();
}

QFuture<ChangeStamp> DatabaseProvider::changeStamp() {
    // SQLite's data_version is comparable only within one connection, hence the count of closed
    // connections.
    return run<ChangeStamp>(
        Access::Read, QStringLiteral("PRAGMA data_version"),
        [this](QSqlDatabase& db) { return m_changes.read(db, m_file.connectionsClosed()); });
}

void DatabaseProvider::tellTouched() {
    const QStringList tables = m_touched.take();
    if (tables.isEmpty())
        return;
    // Queued to the provider's thread: the listeners are screens, and a provider gone meanwhile
    // drops it.
    QMetaObject::invokeMethod(
        this, [this, tables] { emit tablesChanged(tables, false); }, Qt::QueuedConnection);
}

void DatabaseProvider::watchForOutsideChanges() {
    if (m_watcher)
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    m_settled = std::make_unique<QTimer>();
    m_settled->setSingleShot(true);
    m_settled->setInterval(100);
    connect(m_settled.get(), &QTimer::timeout, this, [this] { checkOutside(); });
    // Another program's commit appends to the write-ahead log (or, without one, writes the file);
    // the folder tells when the log is made anew.
    const auto changed = [this] {
        watchPaths();
        checkOutside();
        m_settled->start();
    };
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
    watchPaths();
}

void DatabaseProvider::watchPaths() {
    if (!m_watcher)
        return;
    const QString path = filePath();
    QStringList wanted{QFileInfo(path).absolutePath(), path, path + QStringLiteral("-wal")};
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    wanted.removeIf(
        [&watched](const QString& p) { return watched.contains(p) || !QFileInfo::exists(p); });
    if (!wanted.isEmpty())
        m_watcher->addPaths(wanted);
}

void DatabaseProvider::checkOutside() {
    if (m_checking) {
        m_checkAgain = true;
        return;
    }
    m_checking = true;
    QFuture<bool> pending = run<bool>(
        Access::Read, QStringLiteral("PRAGMA data_version"),
        [this](QSqlDatabase& db) { return m_touched.outsideCommitted(db); }, false);
    // Watched by a child object rather than continued with `then(this, ...)`: the check may
    // finish while the provider is going away, and a continuation whose context is gone aborts.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QFuture<bool> done = watcher->future();
        bool outside = false;
        bool failed = false;
        try {
            done.waitForFinished();
            failed = done.resultCount() == 0;
            outside = !failed && done.result();
        } catch (...) {
            // Logged by the job; the next change of the file tries again.
            failed = true;
        }
        m_checking = false;
        if (failed) {
            m_checkAgain = false;
            return;
        }
        if (outside)
            emit tablesChanged(TouchedTables::allTables(), true);
        if (std::exchange(m_checkAgain, false) && m_watcher)
            checkOutside();
    });
    watcher->setFuture(pending);
}

void DatabaseProvider::drain() {
    m_queue.drain();
}

void DatabaseProvider::close() {
    // The checkpoint below changes the file; it must not open the connection again.
    m_settled.reset();
    m_watcher.reset();
    QSemaphore done;
    m_queue.post([this, &done] {
        m_file.checkpoint();
        m_file.close();
        done.release();
    });
    done.acquire();
}
