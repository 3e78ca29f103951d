#include "db/database_provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcStorage, "verlume.storage")

namespace {

const QString kReadOnlyOpened =
    QStringLiteral("このデータベースは新しいバージョンで作成されています。"
                   "変更しないよう読み取り専用で開きました。");
const QString kReadOnlyWrite =
    QStringLiteral("データベースが読み取り専用のため、保存できませんでした。");
const QString kOpenFailed =
    QStringLiteral("データベースを開けませんでした。ファイルはそのまま残しています。");
const QString kReadOnlyPlace =
    QStringLiteral("データベースのフォルダまたはファイルに書き込めないため、"
                   "読み取り専用で開きました。");
const QString kBusyWrite =
    QStringLiteral("データベースが他のプログラムで使用中のため、保存できませんでした。");
const QString kBusyRead =
    QStringLiteral("データベースが他のプログラムで使用中のため、読み込めませんでした。");
const QString kWriteFailed = QStringLiteral("保存できませんでした。");
const QString kReadFailed = QStringLiteral("データを読み込めませんでした。");
const QString kGroupFailed = QStringLiteral("保存できませんでした。変更は取り消されました。");

// Prepared statements of the storage thread, by connection and SQL text: the table operations
// repeat a handful of statements thousands of times, and preparing dominates a single-row write.
thread_local std::unordered_map<QString, std::unique_ptr<QSqlQuery>> t_statements;

// A result left half-read keeps its read snapshot open, which holds back WAL checkpoints.
void releaseStatements() {
    for (auto& [key, statement] : t_statements) {
        if (statement->isActive())
            statement->finish();
    }
}

QString sqlError(const QSqlError& error) {
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

// SQLite's primary result code, as the driver passes it on.
StorageError::Cause causeOf(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return StorageError::Cause::Other;
    switch (code) {
    case 8: // SQLITE_READONLY
        return StorageError::Cause::ReadOnly;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return StorageError::Cause::Busy;
    default:
        return StorageError::Cause::Other;
    }
}

QString messageFor(const StorageError& error, bool writes) {
    if (!error.userMessage().isEmpty())
        return error.userMessage();
    switch (error.cause()) {
    case StorageError::Cause::ReadOnly:
        return writes ? kReadOnlyWrite : kReadFailed;
    case StorageError::Cause::Busy:
        return writes ? kBusyWrite : kBusyRead;
    case StorageError::Cause::Other:
        break;
    }
    return writes ? kWriteFailed : kReadFailed;
}

// The message a rolled-back group shows instead of its own, when the cause is known.
QString specificMessage(const StorageError& error) {
    if (error.userMessage().isEmpty() && error.cause() == StorageError::Cause::Other)
        return {};
    return messageFor(error, true);
}

// After a failure the transaction may or may not be open; a ROLLBACK without one is harmless.
void rollbackQuietly(QSqlDatabase& db) {
    QSqlQuery rollback(db);
    rollback.exec(QStringLiteral("ROLLBACK"));
}

} // namespace

DatabaseProvider::DatabaseProvider(QString directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                      : std::move(directory))
    , m_connectionName(QStringLiteral("verlume-") + QUuid::createUuid().toString(QUuid::Id128)) {
    m_thread = QThread::create([this] { runQueue(); });
    m_thread->setObjectName(QStringLiteral("storage"));
    m_thread->start();
}

DatabaseProvider::~DatabaseProvider() {
    // What is still queued runs first; then the connection closes on its own thread.
    {
        QMutexLocker lock(&m_queueMutex);
        m_stopping = true;
    }
    m_queueReady.wakeOne();
    m_thread->wait();
    delete m_thread;
}

QString DatabaseProvider::filePath() const {
    return QDir(m_directory).filePath(m_fileName);
}

void DatabaseProvider::post(Job job) {
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_queueMutex);
        wasEmpty = m_queue.empty();
        m_queue.push_back(std::move(job));
    }
    if (wasEmpty)
        m_queueReady.wakeOne();
}

void DatabaseProvider::runQueue() {
    std::deque<Job> batch;
    for (;;) {
        {
            QMutexLocker lock(&m_queueMutex);
            while (m_queue.empty() && !m_stopping)
                m_queueReady.wait(&m_queueMutex);
            if (m_queue.empty())
                break; // stopping, and everything issued has run
            batch.swap(m_queue);
        }
        for (const Job& job : batch)
            execute(job);
        batch.clear();
    }
    closeConnection();
}

void DatabaseProvider::execute(const Job& job) {
    if (!job.needsConnection) {
        job.body(m_db);
        job.deliver();
        return;
    }
    if (job.group && job.group->failed) {
        job.fail(
            StorageError(QStringLiteral("not run: an earlier statement of its group failed (%1)")
                             .arg(job.group->error)));
        return;
    }
    const bool writes = job.access != Access::Read;
    if (writes)
        ++m_ownWrites;
    try {
        QSqlDatabase& db = initDatabase();
        if (writes && m_readOnly)
            throw StorageError(
                QStringLiteral("refused on a read-only database: %1").arg(job.statement),
                kReadOnlyWrite, StorageError::Cause::ReadOnly);
        if (writes && !m_writesPrepared)
            prepareForWrites(db);
        if (job.access == Access::AtomicWrite && !job.group) {
            // IMMEDIATE takes the write lock first: another program cannot write between this
            // job's reads and its writes (two windows adding songs would share a sort key).
            exec(db, QStringLiteral("BEGIN IMMEDIATE"));
            try {
                job.body(db);
                releaseStatements();
                exec(db, QStringLiteral("COMMIT"));
            } catch (...) {
                releaseStatements();
                rollbackQuietly(db);
                throw;
            }
        } else {
            job.body(db);
        }
        releaseStatements();
        job.deliver();
    } catch (const StorageError& error) {
        releaseStatements();
        qCWarning(lcStorage).noquote() << "failed:" << error.detail();
        const QString message = messageFor(error, writes);
        if (job.group) {
            // The group reports once, when it is rolled back.
            job.group->failed = true;
            job.group->error = error.detail();
            job.group->userMessage = specificMessage(error);
        } else if (job.reportFailure) {
            emit failureReported(message, error.detail());
        }
        job.fail(error);
    }
}

bool DatabaseProvider::canWrite(const QString& path) const {
    if (m_writableCheck)
        return m_writableCheck(path);
    return QFileInfo(path).isWritable() && QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

QSqlDatabase& DatabaseProvider::initDatabase() {
    if (m_open)
        return m_db;

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StorageError(QStringLiteral("the SQLite driver is not available"), kOpenFailed);
    const QString path = filePath();
    const QFileInfo info(path);
    const bool existing = info.exists() && info.size() > 0;

    // Look at an existing file read-only first, so that a file that is not a database, one
    // written by a newer schema, or one in a place that cannot be written is never changed.
    const bool writable = !existing || canWrite(path);
    qint64 version = 0;
    if (existing) {
        try {
            version = openReadOnly(path);
        } catch (const StorageError& error) {
            closeConnection();
            throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                               kOpenFailed);
        }
        if (version > m_schemaVersion || !writable) {
            m_open = true;
            m_readOnly = true;
            const QString detail =
                version > m_schemaVersion
                    ? QStringLiteral("%1 has schema version %2, newer than %3; opened read-only")
                          .arg(path)
                          .arg(version)
                          .arg(m_schemaVersion)
                    : QStringLiteral("%1 or its folder cannot be written; opened read-only")
                          .arg(path);
            qCWarning(lcStorage).noquote() << detail;
            emit failureReported(version > m_schemaVersion ? kReadOnlyOpened : kReadOnlyPlace,
                                 detail);
            return m_db;
        }
        closeConnection();
    }

    if (!QDir().mkpath(m_directory))
        throw StorageError(QStringLiteral("cannot create the directory %1").arg(m_directory),
                           kOpenFailed);
    try {
        openReadWrite(path);
    } catch (const StorageError& error) {
        closeConnection();
        throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                           kOpenFailed, error.cause());
    }
    m_open = true;
    return m_db;
}

qint64 DatabaseProvider::openReadOnly(const QString& path) {
    const QString timeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    // A WAL file whose shared-memory file is missing and cannot be made (a read-only folder)
    // cannot be opened plainly; opened as immutable, SQLite reads the main file alone.
    for (const bool immutable : {false, true}) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (immutable) {
            m_db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                                 QStringLiteral("?immutable=1"));
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;") +
                                   timeout);
        } else {
            m_db.setDatabaseName(path);
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;") + timeout);
        }
        try {
            if (!m_db.open())
                throw StorageError(sqlError(m_db.lastError()));
            QSqlQuery& query = exec(m_db, QStringLiteral("PRAGMA user_version"));
            const qint64 version = query.next() ? query.value(0).toLongLong() : 0;
            query.finish();
            // Reading the schema proves the file is a database that can be read here.
            exec(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master")).finish();
            if (immutable)
                qCWarning(lcStorage).noquote() << path << "opened as immutable";
            return version;
        } catch (const StorageError&) {
            closeConnection();
            if (immutable)
                throw;
        }
    }
    return 0; // not reached: the immutable attempt returns or throws
}

void DatabaseProvider::openReadWrite(const QString& path) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!m_db.open())
        throw StorageError(sqlError(m_db.lastError()));

    // None of these settings is stored in the file.
    exec(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The window rereads its lists with their markup: a cache that holds a large collection
    // spares those reads the file (see setCacheSize). Sorts stay in memory.
    exec(m_db, QStringLiteral("PRAGMA cache_size=-%1").arg(m_cacheSizeKiB));
    exec(m_db, QStringLiteral("PRAGMA temp_store=MEMORY"));

    QSqlQuery& versionQuery = exec(m_db, QStringLiteral("PRAGMA user_version"));
    const qint64 version = versionQuery.next() ? versionQuery.value(0).toLongLong() : 0;
    versionQuery.finish();
    m_writesPrepared = false;
    if (version == m_schemaVersion)
        return; // nothing is written until the first write

    // A new or older file is written now anyway: WAL first, as it cannot change in a transaction.
    prepareForWrites(m_db);
    exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (version == 0) {
            for (const QString& statement : createTableStatements())
                exec(m_db, statement);
        } else {
            for (const QString& statement : m_migrations)
                exec(m_db, statement);
        }
        for (const QString& statement : createIndexStatements())
            exec(m_db, statement);
        exec(m_db, QStringLiteral("PRAGMA user_version = %1").arg(m_schemaVersion));
        exec(m_db, QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackQuietly(m_db);
        throw;
    }
}

void DatabaseProvider::prepareForWrites(QSqlDatabase& db) {
    // WAL with synchronous=NORMAL: a committed write survives the program being killed, and a
    // write costs no fsync of its own, so a burst of single-row updates stays fast. Switched only
    // now, because the switch rewrites the file header.
    //
    // The switch takes the file's exclusive lock from within a read, where SQLite does not wait
    // for a lock (waiting there could deadlock): another program creating or writing the file at
    // that moment makes it fail at once. So it is tried again, for as long as a statement waits.
    QString journal;
    QElapsedTimer waited;
    waited.start();
    for (int pauseMs = 2;; pauseMs = std::min(pauseMs * 2, 50)) {
        try {
            QSqlQuery& mode = exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            journal = mode.next() ? mode.value(0).toString() : QString();
            mode.finish();
            break;
        } catch (const StorageError& error) {
            if (error.cause() != StorageError::Cause::Busy || waited.elapsed() >= m_busyTimeoutMs)
                throw;
        }
        QThread::msleep(pauseMs);
    }
    if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qCWarning(lcStorage).noquote() << "journal mode stays" << journal;

    // Indexes only speed things up: a file whose tables were made by another tool still takes
    // writes without them. They exist once the tables do.
    QSqlQuery& tables = exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                "'table' AND name IN ('songs', 'playlists', "
                                                "'relate_song_to_playlist')"));
    const bool haveTables = tables.next() && tables.value(0).toInt() == 3;
    tables.finish();
    if (haveTables) {
        for (const QString& statement : createIndexStatements()) {
            try {
                exec(db, statement);
            } catch (const StorageError& error) {
                if (error.cause() != StorageError::Cause::Other)
                    throw;
                qCWarning(lcStorage).noquote() << "no index:" << error.detail();
            }
        }
    }
    m_writesPrepared = true;
}

void DatabaseProvider::closeConnection() {
    ++m_ownWrites; // SQLite's data version is a connection's own count: a new one starts over
    m_open = false;
    m_writesPrepared = false;
    t_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QStringList DatabaseProvider::createIndexStatements() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS songs_itemSort ON songs (itemSort)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS playlists_itemSort ON playlists (itemSort)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS relate_song_to_playlist_playlist ON "
                       "relate_song_to_playlist (playlistId, itemSort)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS relate_song_to_playlist_song ON "
                       "relate_song_to_playlist (songId)"),
    };
}

QStringList DatabaseProvider::createTableStatements() {
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS songs (songId TEXT PRIMARY KEY, songName TEXT "
                       "NOT NULL, artistName TEXT DEFAULT NULL, source TEXT DEFAULT NULL, "
                       "itemSort INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS playlists (playlistId TEXT PRIMARY KEY, name "
                       "TEXT NOT NULL, itemSort INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS relate_song_to_playlist (playlistId TEXT NOT "
                       "NULL, songId TEXT NOT NULL, songKey INTEGER DEFAULT 0, itemSort INTEGER "
                       "NOT NULL)"),
    };
}

void DatabaseProvider::beginGroup() {
    if (m_groupDepth++ > 0)
        return;
    m_group = std::make_shared<Group>();
    Job begin;
    begin.access = Access::Write;
    begin.statement = QStringLiteral("BEGIN");
    begin.group = m_group;
    // IMMEDIATE: the group holds the write lock from its first statement, so a group that reads
    // before it writes (the largest sort key) cannot interleave with another program's writes.
    begin.body = [](QSqlDatabase& db) { exec(db, QStringLiteral("BEGIN IMMEDIATE")); };
    begin.deliver = [] {};
    begin.fail = [](const StorageError&) {};
    post(std::move(begin));
}

QFuture<void> DatabaseProvider::endGroup() {
    Q_ASSERT(m_groupDepth > 0);
    if (--m_groupDepth > 0)
        return QtFuture::makeReadyFuture();

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    std::shared_ptr<Group> group = std::move(m_group);
    m_group.reset();

    // Runs outside the group's skip rule: it must see a failed group to roll it back.
    Job commit;
    commit.access = Access::Write;
    commit.statement = QStringLiteral("COMMIT");
    commit.body = [this, group, promise](QSqlDatabase& db) {
        if (!group->failed) {
            try {
                exec(db, QStringLiteral("COMMIT"));
            } catch (const StorageError& error) {
                group->failed = true;
                group->error = error.detail();
                group->userMessage = specificMessage(error);
            }
        }
        if (!group->failed) {
            promise->finish();
            return;
        }
        if (m_open && !m_readOnly)
            rollbackQuietly(db);
        qCWarning(lcStorage).noquote() << "group rolled back:" << group->error;
        const QString message = group->userMessage.isEmpty() ? kGroupFailed : group->userMessage;
        emit failureReported(message, QStringLiteral("group rolled back: ") + group->error);
        promise->setException(StorageError(group->error, message));
        promise->finish();
    };
    commit.deliver = [] {};
    commit.fail = [promise](const StorageError& error) {
        promise->setException(error);
        promise->finish();
    };
    commit.reportFailure = true;
    post(std::move(commit));
    return future;
}

QFuture<void> DatabaseProvider::grouped(const std::function<void()>& issue) {
    beginGroup();
    issue();
    return endGroup();
}

QFuture<ChangeStamp> DatabaseProvider::changeStamp() {
    const QString sql = QStringLiteral("PRAGMA data_version");
    return run<ChangeStamp>(Access::Read, sql, [this, sql](QSqlDatabase& db) {
        QSqlQuery& query = exec(db, sql);
        const qint64 dataVersion = query.next() ? query.value(0).toLongLong() : 0;
        query.finish();
        return ChangeStamp{m_ownWrites, dataVersion};
    });
}

void DatabaseProvider::drain() {
    QSemaphore done;
    Job marker;
    marker.statement = QStringLiteral("drain");
    marker.needsConnection = false;
    marker.body = [&done](QSqlDatabase&) { done.release(); };
    marker.deliver = [] {};
    post(std::move(marker));
    done.acquire();
}

void DatabaseProvider::close() {
    QSemaphore done;
    Job closing;
    closing.statement = QStringLiteral("close");
    closing.needsConnection = false;
    closing.body = [this, &done](QSqlDatabase&) {
        if (m_open && !m_readOnly) {
            // Closing the last connection checkpoints as well, but not while another program
            // has the file open; this one copies what it can in any case.
            try {
                QSqlQuery& checkpoint =
                    exec(m_db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                if (checkpoint.next() && checkpoint.value(0).toInt() != 0)
                    qCWarning(lcStorage).noquote()
                        << "another program is reading" << filePath()
                        << "; its newest changes stay in the write-ahead log for now";
                checkpoint.finish();
            } catch (const StorageError& error) {
                qCWarning(lcStorage).noquote() << "checkpoint failed:" << error.detail();
            }
        }
        closeConnection();
        done.release();
    };
    closing.deliver = [] {};
    post(std::move(closing));
    done.acquire();
}

QSqlQuery& DatabaseProvider::exec(QSqlDatabase& db, const QString& sql,
                                  const QVariantList& arguments) {
    // The storage thread has one connection at a time and the cache is cleared when it closes.
    const QString& key = sql;
    auto cached = t_statements.find(key);
    if (cached == t_statements.end()) {
        auto prepared = std::make_unique<QSqlQuery>(db);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql))
            throw StorageError(sql + QStringLiteral(" -- ") + sqlError(prepared->lastError()), {},
                               causeOf(prepared->lastError()));
        cached = t_statements.emplace(key, std::move(prepared)).first;
    }
    QSqlQuery& query = *cached->second;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QVariant& argument = arguments.at(i);
        // Qt binds a null QString (a default-constructed one) as SQL NULL; a text the program
        // writes is a text even when empty, and a NULL would make the row unreadable.
        if (argument.typeId() == QMetaType::QString && argument.toString().isNull())
            query.bindValue(int(i), QStringLiteral(""));
        else
            query.bindValue(int(i), argument);
    }
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throw StorageError(sql + QStringLiteral(" -- ") + sqlError(error), {}, causeOf(error));
    }
    return query;
}

QList<QVariantMap> DatabaseProvider::rows(QSqlQuery& query) {
    QList<QVariantMap> result;
    forEachRow(query, [&result](const QVariantMap& row) { result.append(row); });
    return result;
}

void DatabaseProvider::forEachRow(QSqlQuery& query,
                                  const std::function<void(const QVariantMap&)>& take) {
    const QSqlRecord columns = query.record();
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names.append(columns.fieldName(i));
    // The map is refilled in place: the same keys every row, so nothing is allocated for them.
    QVariantMap row;
    try {
        while (query.next()) {
            for (int i = 0; i < names.size(); ++i)
                row.insert(names.at(i), query.value(i));
            take(row);
        }
    } catch (...) {
        query.finish();
        throw;
    }
    query.finish();
}

qint64 DatabaseProvider::getMaxSort(QSqlDatabase& db, const QString& table) {
    // The table name is spliced into the statement, so only the program's own tables pass.
    if (table != QLatin1String("songs") && table != QLatin1String("playlists"))
        throw StorageError(QStringLiteral("getMaxSort: unknown table ") + table);
    QSqlQuery& query = exec(db, QStringLiteral("SELECT max (itemSort) from ") + table);
    const qint64 max = query.next() ? query.value(0).toLongLong() : 0; // NULL reads as 0
    query.finish();
    return max;
}

QList<QVariantMap> DatabaseProvider::insertSelectQuery(QSqlDatabase& db, const QString& sql,
                                                       const QVariantList& arguments) {
    QSqlQuery& query = exec(db, sql, arguments);
    return rows(query);
}
