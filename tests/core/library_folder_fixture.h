/*
 * Lets a test act as one or more machines that sync through a library folder, and compare what
 * each ends up with. Each Home keeps its database and state in a temporary directory of its own,
 * while the synced folder comes from the caller, so two Homes given the same path share it. Calls
 * block until their task is done, so a test reads as plain steps.
 */
#pragma once

#include "services/app_services.h"
#include "sync/library_folder.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// One machine of the library folder's tests, and the helpers they share.

template <typename T> QCoro::Task<T> awaited(QFuture<T> future) {
    // The future is taken by value so that it lives in the coroutine's frame across the
    // suspension.
    co_return co_await future;
}
template <typename T> T get(QFuture<T> future) {
    return QCoro::waitFor(awaited(std::move(future)));
}

// One machine: its own database and state, syncing its own folder.
struct Home {
    // Declared before `services` and `library`, which take paths from it and are destroyed before
    // the directory is removed.
    QTemporaryDir dir;
    QString folder;
    AppServices services{{.databaseDirectory = dir.filePath(QStringLiteral("data")),
                          .localStoreDirectory = dir.filePath(QStringLiteral("documents"))}};
    LibraryFolder library{services, dir.filePath(QStringLiteral("data/library-folder.json"))};
    QStringList notices;

    explicit Home(QString libraryFolder)
        : folder(std::move(libraryFolder)) {
        // The lambda holds `this`, so a Home must stay where it was constructed.
        QObject::connect(&library, &LibraryFolder::notice,
                         [this](const QString& n) { notices.append(n); });
        library.setDelays(20, 20);
    }
    // Separate from construction, so a test can add songs before the folder is first set.
    void start() {
        library.setFolder(folder);
        sync();
    }
    void sync() { QCoro::waitFor(library.syncNow()); }

    QString addSong(const QString& name, const QString& source, const QString& artist = {}) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCoro::waitFor(services.songService().createSong(Song{id, name, artist, source, 0}));
        return id;
    }
    // Songs and sets as comparable text, in a fixed order.
    QStringList snapshot() {
        QStringList out;
        // The four-argument arg() substitutes in one pass, so a "%1" inside a song's source stays
        // as it is.
        for (const Song& s : get(services.songService().getSongs()))
            out << QStringLiteral("song %1|%2|%3|%4")
                       .arg(s.songId, s.songName, s.artistName, s.source);
        for (const Playlist& p : get(services.playlistService().getPlayList())) {
            QString line = QStringLiteral("set %1|%2").arg(p.playlistId, p.name);
            // Members keep the order they are read in, so a reordered set compares as different.
            // Song "a" in key 2 without a capo adds "|a  2 capo -", distinct from capo 0.
            for (const auto& m : get(services.playlistService().getMembers(p.playlistId)))
                line += QStringLiteral("|%1%2 capo %3")
                            .arg(m.songId)
                            .arg(m.songKey, 3)
                            .arg(m.capo ? QString::number(*m.capo) : QStringLiteral("-"));
            out << line;
        }
        out.sort();
        return out;
    }
    Song song(const QString& id) { return get(services.songService().getSongById(id)); }
};

inline QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        // Other files in the folder are left out, and relative keys let two folders be compared
        // directly.
        if (rel.startsWith(u"songs/") || rel.startsWith(u"sets/")) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            files.insert(rel, f.readAll());
        }
    }
    return files;
}

inline void putFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure QVERIFY returns from this function only; the caller runs on with the test marked
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
