#pragma once

#include "db/change_stamp.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

class AppServices;
class QFileSystemWatcher;

// Keeps the library in a folder that a sync engine (Syncthing, Nextcloud, Dropbox, a network
// share) carries between machines: one ChordPro file a song in songs/, one set file a set in
// sets/. Changes committed here are written out after a short delay; files that change in the
// folder are applied through the same services as the screens.
//
// What each file held when last seen (size, time, which song or set, a digest of the record it
// stands for) is kept beside the database, never in the folder: a rescan then reads only files
// whose size or time moved, a file we wrote is not taken for an outside change, and a file that
// vanished is told from a song that was never written out.
//
// The engines' conflict copies are never applied: both versions stay, and `conflicts` lists
// them until the player keeps one. A folder that is missing, or has lost its marker file (a drive
// unplugged from its mount point), pauses syncing and deletes nothing.
class LibraryFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    // One map a conflict: copyPath, kind ("song" or "set"), title, current, copy (both texts).
    Q_PROPERTY(QVariantList conflicts READ conflicts NOTIFY conflictsChanged)

public:
    // `statePath` is the file that keeps what the folder held; it belongs beside the database.
    LibraryFolder(AppServices& services, QString statePath, QObject* parent = nullptr);
    ~LibraryFolder() override;

    QString folder() const { return m_folder; }
    // Starts syncing with `path` (empty: stops). A folder holding no library yet gets this one;
    // one that holds songs has them merged in. Refused, with a notice, when the database lives in
    // it.
    void setFolder(const QString& path);
    bool paused() const { return m_paused; }
    QVariantList conflicts() const { return m_conflictList; }

    // How long after a commit the files are written, and after a folder event it is read.
    void setDelays(int writeMs, int readMs) {
        m_writeDelay = writeMs;
        m_readDelay = readMs;
    }

    // One pass now: the folder read and applied, then the library written out. Completes when
    // both are done; a pass already running is followed by another.
    QCoro::Task<> syncNow();
    // Something was committed to the library: write it out after the delay.
    void libraryChanged();
    // The folder may have changed: read it after the delay.
    void folderTouched();

    // Keeps the version the library holds and removes the conflict copy.
    Q_INVOKABLE void keepCurrent(const QString& copyPath);
    // Takes the conflict copy's version into the library and removes the copy.
    Q_INVOKABLE void keepConflictCopy(const QString& copyPath);

    // Files read and applied, and written, by the passes so far (for tests and benchmarks).
    int filesRead() const { return m_filesRead; }
    int filesWritten() const { return m_filesWritten; }

    struct Entry {
        qint64 size = -1;
        qint64 mtime = -1;
        QString id;
        QByteArray digest;  // of the record the file stands for, as the library held it
        bool adopt = false; // read from outside this pass: take the record's digest, write nothing
        bool incomplete = false; // a set naming songs not (yet) in the library
    };

signals:
    void folderChanged();
    void pausedChanged();
    void conflictsChanged();
    // Something the player should know: songs merged in, a file that could not be read.
    void notice(const QString& message);
    void passFinished();

private:
    QCoro::Task<> runPass();
    QCoro::Task<> readIn();
    QCoro::Task<> writeOut();
    QCoro::Task<> resolve(QString copyPath, bool takeCopy);
    bool checkFolder();
    void setPaused(bool paused, const QString& why = {});
    void watch();
    void loadState();
    void saveState();
    QString songsDir() const;
    QString setsDir() const;
    QString freePath(const QString& dir, const QString& title, const QString& suffix) const;

    AppServices& m_services;
    QString m_statePath;
    QString m_folder;
    bool m_paused = false;
    bool m_firstUse = false;
    bool m_running = false;
    bool m_stopping = false;
    bool m_sweep = false;
    bool m_again = false;
    bool m_needRead = true;
    int m_writeDelay = 500;
    int m_readDelay = 300;
    int m_filesRead = 0;
    int m_filesWritten = 0;
    QHash<QString, Entry> m_entries;    // relative path -> what it held
    QHash<QString, QString> m_badFiles; // relative path -> "size:mtime" already reported
    QVariantList m_conflictList;
    QByteArray m_savedState;
    QTimer m_timer;
    QTimer m_poll;
    qint64 m_lastTick = 0;
    QFileSystemWatcher* m_watcher = nullptr;
};
