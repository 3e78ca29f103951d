#include "db/database_file.h"

#include "db/schema.h"
#include "db/sql_statements.h"
#include "db/storage_error.h"
#include "db/storage_log.h"
#include "db/storage_messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <algorithm>

DatabaseFile::DatabaseFile(QString directory, Notice notice)
    : m_directory(directory.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                      : std::move(directory))
    , m_connectionName(QStringLiteral("verlume-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_notice(std::move(notice)) {}

QString DatabaseFile::filePath() const {
    return QDir(m_directory).filePath(m_fileName);
}

bool DatabaseFile::canWrite(const QString& path) const {
    if (m_writableCheck)
        return m_writableCheck(path);
    return QFileInfo(path).isWritable() && QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

QSqlDatabase& DatabaseFile::connection() {
    if (m_open)
        return m_db;

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StorageError(QStringLiteral("the SQLite driver is not available"),
                           StorageMessages::openFailed());
    const QString path = filePath();
    const QFileInfo info(path);
    const bool existing = info.exists() && info.size() > 0;
    const int current = Schema::currentVersion();

    // Look at an existing file read-only first, so that a file that is not a database, one
    // written by a newer schema, or one in a place that cannot be written is never changed.
    const bool writable = !existing || canWrite(path);
    if (existing) {
        qint64 version = 0;
        try {
            version = openReadOnly(path);
        } catch (const StorageError& error) {
            close();
            throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                               StorageMessages::openFailed());
        }
        if (version > current || !writable) {
            if (version < current) {
                try {
                    Schema::readAsCurrent(m_db, version);
                } catch (const StorageError& error) {
                    qCWarning(lcStorage).noquote()
                        << "read as the current schema:" << error.detail();
                }
            }
            m_open = true;
            m_readOnly = true;
            const QString detail =
                version > current
                    ? QStringLiteral("%1 has schema version %2, newer than %3; opened read-only")
                          .arg(path)
                          .arg(version)
                          .arg(current)
                    : QStringLiteral("%1 or its folder cannot be written; opened read-only")
                          .arg(path);
            qCWarning(lcStorage).noquote() << detail;
            if (m_notice)
                m_notice(version > current ? StorageMessages::newerFileOpenedReadOnly()
                                           : StorageMessages::unwritablePlaceOpenedReadOnly(),
                         detail);
            return m_db;
        }
        close();
    }

    if (!QDir().mkpath(m_directory))
        throw StorageError(QStringLiteral("cannot create the directory %1").arg(m_directory),
                           StorageMessages::openFailed());
    try {
        openReadWrite(path);
    } catch (const StorageError& error) {
        close();
        throw StorageError(QStringLiteral("cannot open %1: %2").arg(path, error.detail()),
                           StorageMessages::openFailed(), error.cause());
    }
    m_open = true;
    return m_db;
}

qint64 DatabaseFile::openReadOnly(const QString& path) {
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
                throw StorageError(SqlStatements::errorText(m_db.lastError()));
            const qint64 version = Schema::storedVersion(m_db);
            // Reading the schema proves the file is a database that can be read here.
            SqlStatements::exec(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"))
                .finish();
            if (immutable)
                qCWarning(lcStorage).noquote() << path << "opened as immutable";
            return version;
        } catch (const StorageError&) {
            close();
            if (immutable)
                throw;
        }
    }
    return 0; // not reached: the immutable attempt returns or throws
}

void DatabaseFile::openReadWrite(const QString& path) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!m_db.open())
        throw StorageError(SqlStatements::errorText(m_db.lastError()));

    // None of these settings is stored in the file.
    SqlStatements::exec(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The window rereads its lists: a cache that holds a large collection spares those reads the
    // file. Sorts stay in memory.
    SqlStatements::exec(m_db, QStringLiteral("PRAGMA cache_size=-%1").arg(m_cacheSizeKiB));
    SqlStatements::exec(m_db, QStringLiteral("PRAGMA temp_store=MEMORY"));

    const qint64 version = Schema::storedVersion(m_db);
    m_writesPrepared = false;
    if (version == Schema::currentVersion())
        return; // nothing is written until the first write

    // A new or older file is written now anyway: WAL first, as it cannot change in a transaction.
    prepareForWrites();
    Schema::upgrade(m_db, version);
}

void DatabaseFile::prepareForWrites() {
    if (m_writesPrepared)
        return;
    switchToWal();
    // Indexes exist once the tables do.
    if (Schema::hasTables(m_db))
        Schema::addMissingIndexes(m_db);
    m_writesPrepared = true;
}

void DatabaseFile::switchToWal() {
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
            QSqlQuery& mode = SqlStatements::exec(m_db, QStringLiteral("PRAGMA journal_mode=WAL"));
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
}

void DatabaseFile::checkpoint() {
    if (!m_open || m_readOnly)
        return;
    // Closing the last connection checkpoints as well, but not while another program has the
    // file open; this one copies what it can in any case.
    try {
        QSqlQuery& result =
            SqlStatements::exec(m_db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (result.next() && result.value(0).toInt() != 0)
            qCWarning(lcStorage).noquote()
                << "another program is reading" << filePath()
                << "; its newest changes stay in the write-ahead log for now";
        result.finish();
    } catch (const StorageError& error) {
        qCWarning(lcStorage).noquote() << "checkpoint failed:" << error.detail();
    }
}

void DatabaseFile::close() {
    ++m_connectionsClosed;
    m_open = false;
    m_writesPrepared = false;
    SqlStatements::forgetAll();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}
