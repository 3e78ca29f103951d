#pragma once

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "raw_query.h"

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
    std::unique_ptr<DatabaseProvider> db = std::make_unique<DatabaseProvider>(dir.path());
    SongDao songs{*db};
    PlaylistDao playlists{*db};
    RelateSongToPlaylistDao relations{*db};

    QString path() const { return db->filePath(); }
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
