#pragma once

#include "raw_query.h"
#include "services/app_services.h"

#include <QFile>
#include <QFuture>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <memory>

// A database in a temporary directory with the three table accesses over it.
struct StorageFixture {
    QTemporaryDir dir;
    std::unique_ptr<AppServices> services = std::make_unique<AppServices>(
        AppServices::Options{.databaseDirectory = dir.path(),
                             .localStoreDirectory = dir.filePath(QStringLiteral("documents"))});
    DatabaseProvider* db = &services->databaseProvider();
    SongDao& songs = services->songDao();
    PlaylistDao& playlists = services->playlistDao();
    RelateSongToPlaylistDao& relations = services->relateSongToPlaylistDao();

    QString path() const { return db->filePath(); }
    // Runs what is queued and closes the database; the table accesses above are gone with it.
    void close() {
        services.reset();
        db = nullptr;
    }
};

// Blocks until the future is done; rethrows its failure.
template <typename T> T await(QFuture<T> future) {
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

inline Song song(const QString& id, qint64 sort, const QString& name = QStringLiteral("name")) {
    return Song{id, name, QStringLiteral("artist"), QStringLiteral("[C]"), sort};
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
