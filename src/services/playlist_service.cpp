#include "services/playlist_service.h"

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "db/database_provider.h"
#include "models/relate_song_to_playlist.h"

#include <QCoroFuture>

// Writes started together go through one group: a failure rolls all of them back, and the
// provider reports it, so nobody here waits for the group's own future. Memberships are written
// with key shift 0 and position key n - i, the first song on top.

QFuture<PlaylistList> PlaylistService::getPlayList() {
    return m_playlistDao.getPlaylists();
}

QFuture<Playlist> PlaylistService::getPlaylistById(const QString& playlistId) {
    return m_playlistDao.getPlaylistById(playlistId);
}

QCoro::Task<> PlaylistService::createPlaylist(QString playlistId, QString name, SongList songs) {
    auto pendingMax = m_playlistDao.getMaxSort();
    const qint64 maxSort = co_await pendingMax;
    DatabaseProvider& db = m_playlistDao.dbProvider();
    Q_ASSERT(&db == &m_relateSongToPlaylistDao.dbProvider());
    db.grouped([&] {
        m_playlistDao.createPlaylist(Playlist{playlistId, name, maxSort + 1});
        const qsizetype n = songs.size();
        for (qsizetype i = 0; i < n; ++i)
            m_relateSongToPlaylistDao.createRelation(
                RelateSongToPlaylist{songs[i].songId, playlistId, 0, n - i});
    });
}

void PlaylistService::updaetPlaylist(const QString& playlistId, const QString& name,
                                     qint64 itemSort, const SongList& songs) {
    DatabaseProvider& db = m_playlistDao.dbProvider();
    Q_ASSERT(&db == &m_relateSongToPlaylistDao.dbProvider());
    // The deletion is issued before the inserts, so it removes only the old memberships.
    db.grouped([&] {
        m_playlistDao.update(Playlist{playlistId, name, itemSort});
        m_relateSongToPlaylistDao.deletebyPlaylistId(playlistId);
        const qsizetype n = songs.size();
        for (qsizetype i = 0; i < n; ++i)
            m_relateSongToPlaylistDao.createRelation(
                RelateSongToPlaylist{songs[i].songId, playlistId, 0, n - i});
    });
}

QCoro::Task<> PlaylistService::deletePlaylist(QString playlistId) {
    DatabaseProvider& db = m_playlistDao.dbProvider();
    Q_ASSERT(&db == &m_relateSongToPlaylistDao.dbProvider());
    db.grouped([&] {
        m_playlistDao.deletePlaylist(playlistId);
        m_relateSongToPlaylistDao.deletebyPlaylistId(playlistId);
    });

    // Issued after the group, so the deleted playlist is no longer among them.
    auto pendingRest = m_playlistDao.getPlaylistsAsc();
    const PlaylistList rest = co_await pendingRest;
    if (rest.isEmpty())
        co_return;
    db.grouped([&] {
        for (qsizetype i = 0; i < rest.size(); ++i)
            m_playlistDao.updateSort(rest[i].playlistId, i + 1);
    });
}

void PlaylistService::reorderPlaylists(const PlaylistList& playlists) {
    if (playlists.isEmpty())
        return;
    const qsizetype n = playlists.size();
    m_playlistDao.dbProvider().grouped([&] {
        for (qsizetype i = 0; i < n; ++i)
            m_playlistDao.updateSort(playlists[i].playlistId, n - i);
    });
}

void PlaylistService::reorderPlaylistSongOrder(const QString& playlistId, const SongList& songs) {
    if (songs.isEmpty())
        return;
    const qsizetype n = songs.size();
    // Also closes the gaps that song deletions left in the position keys.
    m_relateSongToPlaylistDao.dbProvider().grouped([&] {
        for (qsizetype i = 0; i < n; ++i)
            m_relateSongToPlaylistDao.updateSort(playlistId, songs[i].songId, n - i);
    });
}
