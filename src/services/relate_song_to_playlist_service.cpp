#include "services/relate_song_to_playlist_service.h"

#include "dao/relate_song_to_playlist_dao.h"

QFuture<RelateSongToPlaylist> RelateSongToPlaylistService::getRelation(const QString& playlistId,
                                                                       const QString& songId) {
    return m_relateSongToPlaylistDao.getRelation(playlistId, songId);
}

void RelateSongToPlaylistService::updateSongKey(const QString& playlistId, const QString& songId,
                                                qint64 songKey) {
    m_relateSongToPlaylistDao.updateSongKey(playlistId, songId, songKey);
}
