#pragma once

#include "models/playlist.h"

#include <QFuture>

#include <utility>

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
    // As createPlaylist, with the largest stored key plus one read and written under one write
    // lock; the given itemSort is ignored.
    QFuture<qint64> createPlaylistOnTop(const Playlist& playlist);
    QFuture<int> update(const Playlist& playlist);
    // Sets the sort key of each (playlistId, itemSort) pair, in one job; a playlist that already
    // holds its key is not rewritten. Yields the rows rewritten.
    QFuture<int> updateSorts(const QList<std::pair<QString, qint64>>& keys);
    // The playlists in ascending key order get the keys 1..n, read and written in one job.
    QFuture<int> renumberSorts();
    QFuture<int> deletePlaylist(const QString& playlistId);

private:
    DatabaseProvider& m_db;
};
