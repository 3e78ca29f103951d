#include "services/playlist_service.h"

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "db/database_provider.h"
#include "models/relate_song_to_playlist.h"
#include "services/sort_keys.h"

#include <QCoroFuture>

// A write of several statements is one group, or one job, whose future is what the task awaits.
// Memberships are written with position key n - i, the first song on top.

QFuture<PlaylistList> PlaylistService::getPlayList() {
    return m_playlistDao.getPlaylists();
}

QFuture<Playlist> PlaylistService::getPlaylistById(const QString& playlistId) {
    return m_playlistDao.getPlaylistById(playlistId);
}

QFuture<QList<RelateSongToPlaylist>> PlaylistService::getMembers(const QString& playlistId) {
    return m_relateSongToPlaylistDao.getRelationsByPlaylistId(playlistId);
}

QCoro::Task<> PlaylistService::createPlaylist(Playlist playlist, SongList songs) {
    // The group holds the write lock from its start, so the maximum key read by the insert
    // cannot be taken by another program before the playlist and its memberships are stored.
    auto committed = m_db.grouped([&] {
        m_playlistDao.createPlaylistOnTop(playlist);
        SortKeys::topDown(songs, [&](const Song& s, qint64 key) {
            m_relateSongToPlaylistDao.createRelation(
                RelateSongToPlaylist{s.songId, playlist.playlistId, 0, key});
        });
    });
    co_await committed;
}

QCoro::Task<> PlaylistService::updaetPlaylist(Playlist playlist, SongList songs) {
    // Songs that stay keep the key shift the guitarist stored for this playlist; new ones get 0.
    QList<RelateSongToPlaylist> members;
    members.reserve(songs.size());
    SortKeys::topDown(songs, [&](const Song& s, qint64 key) {
        members.append(RelateSongToPlaylist{s.songId, playlist.playlistId, 0, key});
    });
    auto committed = m_db.grouped([&] {
        m_playlistDao.update(playlist);
        m_relateSongToPlaylistDao.replacePlaylistMembers(playlist.playlistId, members);
    });
    co_await committed;
}

QCoro::Task<> PlaylistService::deletePlaylist(QString playlistId) {
    // The renumbering reads the keys inside the group, so it no longer sees the playlist.
    auto committed = m_db.grouped([&] {
        m_playlistDao.deletePlaylist(playlistId);
        m_relateSongToPlaylistDao.deletebyPlaylistId(playlistId);
        m_playlistDao.renumberSorts();
    });
    co_await committed;
}

QCoro::Task<> PlaylistService::reorderPlaylists(PlaylistList playlists) {
    if (playlists.isEmpty())
        co_return;
    QList<std::pair<QString, qint64>> keys;
    keys.reserve(playlists.size());
    SortKeys::topDown(playlists, [&](const Playlist& p, qint64 key) {
        keys.append({p.playlistId, key});
    });
    auto pendingKeys = m_playlistDao.updateSorts(keys);
    co_await pendingKeys;
}

QCoro::Task<> PlaylistService::reorderPlaylistSongOrder(QString playlistId, SongList songs) {
    if (songs.isEmpty())
        co_return;
    // Also closes the gaps that song deletions left in the position keys.
    QList<std::pair<QString, qint64>> keys;
    keys.reserve(songs.size());
    SortKeys::topDown(songs, [&](const Song& s, qint64 key) { keys.append({s.songId, key}); });
    auto pendingKeys = m_relateSongToPlaylistDao.updateSorts(playlistId, keys);
    co_await pendingKeys;
}
