#pragma once

#include "models/song.h"

#include <QFuture>

#include <functional>
#include <utility>

class DatabaseProvider;

// The only code that reads and writes table `songs`.
class SongDao {
public:
    explicit SongDao(DatabaseProvider& db)
        : m_db(db) {}

    QFuture<SongList> getSongs();
    QFuture<SongList> getSongsAsc();
    // getSongs without the markup (`source` empty): the song list and the chooser show names
    // only, and a collection's markup runs to tens of megabytes.
    QFuture<SongList> getSongTitles();
    // Hands every song, by descending sort key, to `take` on the storage thread, one at a time,
    // then calls `done` in the same job unless a row failed: the whole collection is never held
    // at once.
    QFuture<void> forEachSong(std::function<void(const Song&)> take,
                              std::function<void()> done = {});
    QFuture<Song> getSongById(const QString& songId);
    // The playlist's songs in its own order (position key, highest first).
    QFuture<SongList> getSongsByPlaylistId(const QString& playlistId);
    // The same songs without their markup (`source` empty): for lists, which show names only and
    // may read often.
    QFuture<SongList> getSongTitlesByPlaylistId(const QString& playlistId);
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
    // For each song in turn: a stored song with its id gets its name, artist and markup (its
    // sort key stays), any other is added on top (createSongOnTop), a later song with the same id
    // as an earlier one updating it. All in one transaction: every song or, when the future
    // fails, none. Yields 0 for an update and 1 for an addition, per song. A failure is left to
    // the caller to report.
    QFuture<QList<int>> updateContentOrCreateOnTop(const SongList& songs);
    // Sets the sort key of each (songId, itemSort) pair, in one job: a reorder of thousands of
    // songs costs one trip to the storage thread. A song that already holds its key is not
    // rewritten. Yields the number of rows rewritten.
    QFuture<int> updateSorts(const QList<std::pair<QString, qint64>>& keys);
    // The songs in ascending key order get the keys 1..n, read and written in one job: the order
    // stays and the gaps close. Yields the number of rows rewritten.
    QFuture<int> renumberSorts();
    QFuture<int> deleteSong(const QString& songId);

private:
    DatabaseProvider& m_db;
};
