#pragma once

#include "models/playlist.h"

#include <QFuture>

class DatabaseProvider;

// The only code that reads and writes table `playlists`.
class PlaylistDao {
public:
    explicit PlaylistDao(DatabaseProvider& db)
        : m_db(db) {}

    QFuture<PlaylistList> getPlaylists();
    QFuture<PlaylistList> getPlaylistsAsc();
    QFuture<Playlist> getPlaylistById(const QString& playlistId);
    QFuture<qint64> getMaxSort();
    QFuture<qint64> createPlaylist(const Playlist& playlist);
    QFuture<int> update(const Playlist& playlist);
    QFuture<int> updateSort(const QString& playlistId, qint64 itemSort);
    QFuture<int> deletePlaylist(const QString& playlistId);

private:
    DatabaseProvider& m_db;
};
