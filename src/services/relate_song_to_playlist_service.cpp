/*
 * Passes reads and writes of one membership, picked by playlist and song id, to the table access;
 * the read returns its future directly, while each write is a coroutine awaiting it.
 */
#include "services/relate_song_to_playlist_service.h"

#include "dao/relate_song_to_playlist_dao.h"

#include <QCoroFuture>

QFuture<RelateSongToPlaylist> RelateSongToPlaylistService::getRelation(const QString& playlistId,
                                                                       const QString& songId) {
    return m_relateSongToPlaylistDao.getRelation(playlistId, songId);
}

QCoro::Task<> RelateSongToPlaylistService::updateSongKey(QString playlistId, QString songId,
                                                         qint64 songKey) {
    auto pendingKey = m_relateSongToPlaylistDao.updateSongKey(playlistId, songId, songKey);
    // A failed write rethrows here, which fails the task.
    co_await pendingKey;
}

QCoro::Task<> RelateSongToPlaylistService::updateSongCapo(QString playlistId, QString songId,
                                                          std::optional<qint64> capo) {
    // Capo 0 and no capo are different values, so the optional goes through as it is.
    auto pendingCapo = m_relateSongToPlaylistDao.updateSongCapo(playlistId, songId, capo);
    co_await pendingCapo;
}

QCoro::Task<> RelateSongToPlaylistService::updateSongKeyAndCapo(QString playlistId, QString songId,
                                                                qint64 songKey,
                                                                std::optional<qint64> capo) {
    // One call carries both values: updateSongKey followed by updateSongCapo could store the shift
    // and then fail on the capo.
    auto pending =
        m_relateSongToPlaylistDao.updateSongKeyAndCapo(playlistId, songId, songKey, capo);
    co_await pending;
}
