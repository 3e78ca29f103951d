#pragma once

#include "models/relate_song_to_playlist.h"

#include <QCoroTask>
#include <QFuture>

class RelateSongToPlaylistDao;

// Reads and changes one membership, above all a song's key shift within a playlist.
class RelateSongToPlaylistService {
public:
    explicit RelateSongToPlaylistService(RelateSongToPlaylistDao& relateSongToPlaylistDao)
        : m_relateSongToPlaylistDao(relateSongToPlaylistDao) {}

    QFuture<RelateSongToPlaylist> getRelation(const QString& playlistId, const QString& songId);
    // Completes when the key shift is stored; fails when the write failed.
    QCoro::Task<> updateSongKey(QString playlistId, QString songId, qint64 songKey);
    // The capo fret (0-11) the playlist plays the song with, or none for the song's own {capo}.
    // Completes when stored.
    QCoro::Task<> updateSongCapo(QString playlistId, QString songId, std::optional<qint64> capo);
    // The key dialog's save: the key shift and the capo together, or neither.
    QCoro::Task<> updateSongKeyAndCapo(QString playlistId, QString songId, qint64 songKey,
                                       std::optional<qint64> capo);

private:
    RelateSongToPlaylistDao& m_relateSongToPlaylistDao;
};
