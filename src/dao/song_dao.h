#pragma once

#include "models/song.h"

#include <QFuture>

class DatabaseProvider;

// The only code that reads and writes table `songs`.
class SongDao {
public:
    explicit SongDao(DatabaseProvider& db)
        : m_db(db) {}

    QFuture<SongList> getSongs();
    QFuture<SongList> getSongsAsc();
    QFuture<Song> getSongById(const QString& songId);
    // The playlist's songs in its own order (position key, highest first).
    QFuture<SongList> getSongsByPlaylistId(const QString& playlistId);
    // The song at position key `itemSort` of the playlist, or the empty song.
    QFuture<Song> getSongByPlaylistOrder(const QString& playlistId, qint64 itemSort);
    // The neighbours of the member at position key `itemSort`: the previous song is the member
    // with the nearest higher key, the next song the one with the nearest lower key, so a gap
    // left by a deleted song is stepped over. The empty song at either end.
    QFuture<Song> getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort);
    QFuture<Song> getNextSongInPlaylist(const QString& playlistId, qint64 itemSort);
    QFuture<qint64> getMaxSort();
    QFuture<qint64> createSong(const Song& song);
    // Inserts the song on top: its sort key becomes the largest stored key plus one, read and
    // written under one write lock. The given itemSort is ignored. Yields the row id.
    QFuture<qint64> createSongOnTop(const Song& song);
    QFuture<int> update(const Song& song);
    // Name, artist and markup only: the stored sort key stays whatever it is when this runs.
    QFuture<int> updateContent(const Song& song);
    // Yields 0 also when the song already has that key: nothing is rewritten then.
    QFuture<int> updateSort(const QString& songId, qint64 itemSort);
    QFuture<int> deleteSong(const QString& songId);

private:
    DatabaseProvider& m_db;
};
