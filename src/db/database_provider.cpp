#include "db/database_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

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
        return;
    }
    if (job.group && job.group->failed) {
        job.fail(
            StorageError(QStringLiteral("not run: an earlier statement of its group failed (%1)")
                             .arg(job.group->error)));
        return;
    }
    try {
        QSqlDatabase& db = initDatabase();
        if (job.access == Access::Write && m_readOnly)
            throw StorageError(
                QStringLiteral("refused on a read-only database: %1").arg(job.statement),
                kReadOnlyWrite);
        job.body(db);
        releaseStatements();
    } catch (const StorageError& error) {
        releaseStatements();
        qCWarning(lcStorage).noquote() << "failed:" << error.detail();
        if (job.group) {
            // The group reports once, when it is rolled back.
            job.group->failed = true;
            job.group->error = error.detail();
            job.group->userMessage = error.userMessage();
        } else if (job.reportFailure) {
            QString message = error.userMessage();
            if (message.isEmpty())
                message = job.access == Access::Write ? kWriteFailed : kReadFailed;
            emit failureReported(message, error.detail());
        }
        job.fail(error);
    }
}

QSqlDatabase& DatabaseProvider::initDatabase() {
    if (m_open)
        return m_db;

    if (!QDir().mkpath(m_directory))
        throw StorageError(QStringLiteral("cannot create the directory %1").arg(m_directory),
                           kOpenFailed);
    const QString path = filePath();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StorageError(QStringLiteral("the SQLite driver is not available"), kOpenFailed);

    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        // Look at an existing file read-only first, so that a file that is not a database, or
        // one written by a newer schema, is never changed.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        qint64 version = 0;
        try {
            if (!m_db.open())
                throw StorageError(sqlError(m_db.lastError()));
            QSqlQuery& query = exec(m_db, QStringLiteral("PRAGMA user_version"));
            version = query.next() ? query.value(0).toLongLong() : 0;
            query.finish();
        } catch (const StorageError& error) {
            closeConnection();
            throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                               kOpenFailed);
        }
        if (version > m_schemaVersion) {
            m_open = true;
            m_readOnly = true;
            qCWarning(lcStorage).noquote()
                << path << "has schema version" << version << "; opened read-only";
            emit failureReported(kReadOnlyOpened,
                                 QStringLiteral("%1 has schema version %2, newer than %3")
                                     .arg(path)
                                     .arg(version)
                                     .arg(m_schemaVersion));
            return m_db;
        }
        closeConnection();
    }

    try {
        openReadWrite(path);
    } catch (const StorageError& error) {
        closeConnection();
        throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                           kOpenFailed);
    }
    m_open = true;
    return m_db;
}

void DatabaseProvider::openReadWrite(const QString& path) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        throw StorageError(sqlError(m_db.lastError()));

    // WAL with synchronous=NORMAL: a committed write survives the program being killed, and a
    // write costs no fsync of its own, so a burst of single-row updates stays fast.
    exec(m_db, QStringLiteral("PRAGMA journal_mode=WAL")).finish();
    exec(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Renumbering reads and sorts every song with its markup; with SQLite's default 2 MB cache
    // and file-backed temporary storage that sort spills to disk once a collection grows.
    exec(m_db, QStringLiteral("PRAGMA cache_size=-32000"));
    exec(m_db, QStringLiteral("PRAGMA temp_store=MEMORY"));

    QSqlQuery& versionQuery = exec(m_db, QStringLiteral("PRAGMA user_version"));
    const qint64 version = versionQuery.next() ? versionQuery.value(0).toLongLong() : 0;
    versionQuery.finish();
    if (version == m_schemaVersion)
        return;

    if (!m_db.transaction())
        throw StorageError(sqlError(m_db.lastError()));
    try {
        if (version == 0) {
            for (const QString& statement : createTableStatements())
                exec(m_db, statement);
        } else {
            for (const QString& statement : m_migrations)
                exec(m_db, statement);
        }
        exec(m_db, QStringLiteral("PRAGMA user_version = %1").arg(m_schemaVersion));
        if (!m_db.commit())
            throw StorageError(sqlError(m_db.lastError()));
    } catch (...) {
        m_db.rollback();
        throw;
    }
}

void DatabaseProvider::closeConnection() {
    m_open = false;
    t_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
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
    begin.body = [](QSqlDatabase& db) {
        if (!db.transaction())
            throw StorageError(sqlError(db.lastError()));
    };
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
        if (!group->failed && !db.commit()) {
            group->failed = true;
            group->error = sqlError(db.lastError());
        }
        if (!group->failed) {
            promise->finish();
            return;
        }
        if (m_open && !m_readOnly)
            db.rollback();
        qCWarning(lcStorage).noquote() << "group rolled back:" << group->error;
        const QString message = group->userMessage.isEmpty() ? kGroupFailed : group->userMessage;
        emit failureReported(message, QStringLiteral("group rolled back: ") + group->error);
        promise->setException(StorageError(group->error, message));
        promise->finish();
    };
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

void DatabaseProvider::drain() {
    QSemaphore done;
    Job marker;
    marker.statement = QStringLiteral("drain");
    marker.needsConnection = false;
    marker.body = [&done](QSqlDatabase&) { done.release(); };
    post(std::move(marker));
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
            throw StorageError(sql + QStringLiteral(" -- ") + sqlError(prepared->lastError()));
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
        const QString error = sqlError(query.lastError());
        query.finish();
        throw StorageError(sql + QStringLiteral(" -- ") + error);
    }
    return query;
}

QList<QVariantMap> DatabaseProvider::rows(QSqlQuery& query) {
    QList<QVariantMap> result;
    const QSqlRecord columns = query.record();
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < columns.count(); ++i)
            row.insert(columns.fieldName(i), query.value(i));
        result.append(std::move(row));
    }
    query.finish();
    return result;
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
