#pragma once

#include "models/relate_song_to_playlist.h"

#include <QFuture>

class RelateSongToPlaylistDao;

// Reads and changes one membership, above all a song's key shift within a playlist.
class RelateSongToPlaylistService {
public:
    explicit RelateSongToPlaylistService(RelateSongToPlaylistDao& relateSongToPlaylistDao)
        : m_relateSongToPlaylistDao(relateSongToPlaylistDao) {}

    QFuture<RelateSongToPlaylist> getRelation(const QString& playlistId, const QString& songId);
    void updateSongKey(const QString& playlistId, const QString& songId, qint64 songKey);

private:
    RelateSongToPlaylistDao& m_relateSongToPlaylistDao;
};
