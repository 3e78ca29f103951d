#pragma once

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

// The database file and the one connection to it, on the storage thread: opening it (read-only
// where it must not be changed), bringing its schema up to date, and closing it. Apart from the
// settings, which are made before the first storage call, and isReadOnly(), which any thread may
// ask, it is used on the storage thread only.
class DatabaseFile {
public:
    // Called when the file was opened read-only, with a short text for the user and the
    // detail for the log.
    using Notice = std::function<void(const QString& userMessage, const QString& detail)>;

    // `directory` is where the file lives; empty means the platform's application data directory.
    DatabaseFile(QString directory, Notice notice);

    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    QString fileName() const { return m_fileName; }
    QString filePath() const;

    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    void setCacheSize(int kibibytes) { m_cacheSizeKiB = kibibytes; }
    void setWritableCheck(std::function<bool(const QString&)> check) {
        m_writableCheck = std::move(check);
    }
    int busyTimeout() const { return m_busyTimeoutMs; }

    // The open connection, opening the file first where it is not open. Throws StorageError with
    // a message for the user when it cannot be opened; the next call tries again.
    QSqlDatabase& connection();
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly.load(); }

    // Before the first write on a connection: WAL, and the indexes where they are missing. Done
    // only then, so that a file that is only read stays as it was.
    void prepareForWrites();

    // Copies the write-ahead log into the file, so that the file alone holds every commit.
    void checkpoint();
    void close();
    // How many connections have been closed: a new connection starts SQLite's counts over.
    qint64 connectionsClosed() const { return m_connectionsClosed; }

private:
    qint64 openReadOnly(const QString& path);
    void openReadWrite(const QString& path);
    void switchToWal();
    bool canWrite(const QString& path) const;

    const QString m_directory;
    const QString m_fileName = QStringLiteral("VRLM.db");
    const QString m_connectionName;
    const Notice m_notice;

    int m_busyTimeoutMs = 5000;
    // SQLite's page cache, in KiB (see DatabaseProvider::setCacheSize).
    int m_cacheSizeKiB = 32000;
    std::function<bool(const QString&)> m_writableCheck;

    QSqlDatabase m_db;
    bool m_open = false;
    std::atomic<bool> m_readOnly = false;
    bool m_writesPrepared = false;
    qint64 m_connectionsClosed = 0;
};
