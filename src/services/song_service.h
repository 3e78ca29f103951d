#pragma once

#include "db/change_stamp.h"
#include "models/song.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QStringList>

#include <functional>

class DatabaseProvider;
class SongDao;
class RelateSongToPlaylistDao;

// What the screens call for songs. Keeps the song sort keys: a new song goes on top (largest
// key plus one), a reorder gives position i of n the key n - i, a deletion renumbers the rest
// 1..n. The writes of one operation are committed as one transaction.
//
// Operations returning QCoro::Task start at once; a write's statements are queued before the call
// returns (updateSongFromCsv's after its lookup), so a read issued afterwards sees them. Each
// write's task completes when its transaction has committed and fails, with the storage error, when
// it was rolled back; the storage layer has reported that failure to the user by then, whether
// anyone awaits or not.
class SongService {
public:
    // `db` is the provider both table accesses use: writes to the two tables are grouped there.
    SongService(DatabaseProvider& db, SongDao& songDao,
                RelateSongToPlaylistDao& relateSongToPlaylistDao)
        : m_db(db)
        , m_songDao(songDao)
        , m_relateSongToPlaylistDao(relateSongToPlaylistDao) {}

    QFuture<SongList> getSongs();
    // Hands every song, newest on top first, to `take` on the storage thread, one at a time: for
    // work on the whole collection that never holds it whole.
    QFuture<void> forEachSong(std::function<void(const Song&)> take);
    // The same songs without their markup (`source` empty), for lists.
    QFuture<SongList> getSongTitles();
    // Moves whenever anything may have been written to the store, by this program or another.
    QFuture<ChangeStamp> getChangeStamp();
    QFuture<Song> getSongById(const QString& songId);
    QFuture<SongList> getSongsByPlaylistId(const QString& playlistId);
    // The same songs without their markup (`source` empty), for lists.
    QFuture<SongList> getSongTitlesByPlaylistId(const QString& playlistId);
    QFuture<Song> getSongByPlaylistOrder(const QString& playlistId, qint64 itemSort);
    // The songs before and after the member whose membership has position key `itemSort` (the
    // relation's itemSort): nearest higher and nearest lower key, stepping over gaps that deleted
    // songs leave; the empty song at the playlist's ends.
    QFuture<Song> getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort);
    QFuture<Song> getNextSongInPlaylist(const QString& playlistId, qint64 itemSort);

    // Adds the song on top (its itemSort is ignored); yields the new row's id once the row is
    // inserted.
    QCoro::Task<qint64> createSong(Song song);
    // Rewrites every field of the stored song with the same songId, its sort key included.
    QCoro::Task<> updateSong(Song song);
    // Keyed by songId: a stored song takes the given fields and keeps its sort key, any other is
    // added on top. 0 when a stored song was updated, 1 when a new one was created; yielded once
    // written.
    QCoro::Task<int> updateSongFromCsv(Song song);
    // A run of import rows (itemSort ignored), decided one after another exactly as
    // updateSongFromCsv decides each, with all of their writes committed as one transaction:
    // either every row is applied or, when the result fails, none. Yields 0 or 1 per song.
    QFuture<QList<int>> updateSongsFromCsv(const SongList& songs);
    // Deletes the song and its memberships in every playlist and renumbers the other songs, in
    // one transaction.
    QCoro::Task<> deleteSong(QString songId);
    QCoro::Task<> reorderSongs(SongList songs);
    // The header row "ID", "SONG NAME", "ARTIST NAME", "SCORE", then one row per song.
    QCoro::Task<QList<QStringList>> getSongsAsCsv();
    // Those rows as the export file holds them (Csv::write of getSongsAsCsv's rows), handed to
    // `write` on the storage thread, in order, in pieces of about `pieceSize` bytes, so that a
    // large collection is never held whole. The future fails, with the last piece not handed on,
    // when the read fails.
    QFuture<void> writeSongsAsCsv(std::function<void(QByteArrayView)> write, qsizetype pieceSize);

private:
    DatabaseProvider& m_db;
    SongDao& m_songDao;
    RelateSongToPlaylistDao& m_relateSongToPlaylistDao;
};
