#include "services/playlist_service.h"

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "db/database_provider.h"
#include "models/relate_song_to_playlist.h"
#include "services/sort_keys.h"

#include <QCoroFuture>

// Writes started together go through one group: a failure rolls all of them back, and the
// provider reports it, so nobody here waits for the group's own future. Memberships are written
// with position key n - i, the first song on top.

QFuture<PlaylistList> PlaylistService::getPlayList() {
    return m_playlistDao.getPlaylists();
}

QFuture<Playlist> PlaylistService::getPlaylistById(const QString& playlistId) {
    return m_playlistDao.getPlaylistById(playlistId);
}

QFuture<QList<RelateSongToPlaylist>> PlaylistService::getMembers(const QString& playlistId) {
    return m_relateSongToPlaylistDao.getRelationsByPlaylistId(playlistId);
}

QCoro::Task<> PlaylistService::createPlaylist(QString playlistId, QString name, SongList songs) {
    // The group holds the write lock from its start, so the maximum key read by the insert
    // cannot be taken by another program before the playlist and its memberships are stored.
    m_db.grouped([&] {
        m_playlistDao.createPlaylistOnTop(Playlist{playlistId, name, 0});
        SortKeys::topDown(songs, [&](const Song& s, qint64 key) {
            m_relateSongToPlaylistDao.createRelation(
                RelateSongToPlaylist{s.songId, playlistId, 0, key});
        });
    });
    co_return;
}

void PlaylistService::updaetPlaylist(const QString& playlistId, const QString& name,
                                     qint64 itemSort, const SongList& songs) {
    // Songs that stay keep the key shift the guitarist stored for this playlist; new ones get 0.
    QList<RelateSongToPlaylist> members;
    members.reserve(songs.size());
    SortKeys::topDown(songs, [&](const Song& s, qint64 key) {
        members.append(RelateSongToPlaylist{s.songId, playlistId, 0, key});
    });
    m_db.grouped([&] {
        m_playlistDao.update(Playlist{playlistId, name, itemSort});
        m_relateSongToPlaylistDao.replacePlaylistMembers(playlistId, members);
    });
}

QCoro::Task<> PlaylistService::deletePlaylist(QString playlistId) {
    m_db.grouped([&] {
        m_playlistDao.deletePlaylist(playlistId);
        m_relateSongToPlaylistDao.deletebyPlaylistId(playlistId);
    });

    // Issued after the group, so the deleted playlist is no longer among them.
    auto pendingRest = m_playlistDao.getPlaylistsAsc();
    const PlaylistList rest = co_await pendingRest;
    if (rest.isEmpty())
        co_return;
    m_db.grouped([&] {
        SortKeys::bottomUp(rest, [&](const Playlist& p, qint64 key) {
            m_playlistDao.updateSort(p.playlistId, key);
        });
    });
}

void PlaylistService::reorderPlaylists(const PlaylistList& playlists) {
    if (playlists.isEmpty())
        return;
    m_db.grouped([&] {
        SortKeys::topDown(playlists, [&](const Playlist& p, qint64 key) {
            m_playlistDao.updateSort(p.playlistId, key);
        });
    });
}

void PlaylistService::reorderPlaylistSongOrder(const QString& playlistId, const SongList& songs) {
    if (songs.isEmpty())
        return;
    // Also closes the gaps that song deletions left in the position keys.
    m_db.grouped([&] {
        SortKeys::topDown(songs, [&](const Song& s, qint64 key) {
            m_relateSongToPlaylistDao.updateSort(playlistId, s.songId, key);
        });
    });
}
