#pragma once

#include "models/playlist.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"

#include <QCoroTask>
#include <QFuture>

class DatabaseProvider;
class PlaylistDao;
class RelateSongToPlaylistDao;

// What the screens call for playlists and their memberships. Playlist sort keys follow the
// song rules; within a playlist the song at position i of n gets the position key n - i.
// The writes of one operation are committed as one transaction. Each write's statements are
// queued before the call returns, and its task completes when they have committed or fails when
// they were rolled back (the storage layer has reported that to the user already).
class PlaylistService {
public:
    // `db` is the provider both table accesses use: writes to the two tables are grouped there.
    PlaylistService(DatabaseProvider& db, PlaylistDao& playlistDao,
                    RelateSongToPlaylistDao& relateSongToPlaylistDao)
        : m_db(db)
        , m_playlistDao(playlistDao)
        , m_relateSongToPlaylistDao(relateSongToPlaylistDao) {}

    QFuture<PlaylistList> getPlayList();
    QFuture<Playlist> getPlaylistById(const QString& playlistId);
    // The playlist's memberships with their key shifts, in the playlist's order.
    QFuture<QList<RelateSongToPlaylist>> getMembers(const QString& playlistId);
    // Adds the playlist on top (its itemSort is ignored) with `songs` as members, first on top.
    QCoro::Task<> createPlaylist(Playlist playlist, SongList songs);
    // Rewrites the playlist (every field, its sort key included) and its memberships in the
    // given order, all or nothing. Songs that stay keep their key shift, new songs get 0, songs
    // left out lose their membership.
    QCoro::Task<> updaetPlaylist(Playlist playlist, SongList songs);
    // Deletes the playlist and its memberships and renumbers the other playlists.
    QCoro::Task<> deletePlaylist(QString playlistId);
    QCoro::Task<> reorderPlaylists(PlaylistList playlists);
    QCoro::Task<> reorderPlaylistSongOrder(QString playlistId, SongList songs);

private:
    DatabaseProvider& m_db;
    PlaylistDao& m_playlistDao;
    RelateSongToPlaylistDao& m_relateSongToPlaylistDao;
};
