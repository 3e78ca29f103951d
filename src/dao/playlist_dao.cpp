/*
 * Binds the shared statement shapes of DaoSupport to the playlists table and its playlistId
 * column. Each method queues one job on the provider and returns its future at once, so a result
 * or failure arrives through that future. Lists are ordered by itemSort, which the create, update
 * and renumber calls maintain.
 */
#include "dao/playlist_dao.h"

#include "dao/dao_support.h"

QFuture<PlaylistList> PlaylistDao::getPlaylists() {
    return DaoSupport::selectAll<Playlist>(
        m_db, DaoSupport::selectFrom<Playlist>(QStringLiteral("ORDER BY itemSort DESC")));
}

QFuture<PlaylistList> PlaylistDao::getPlaylistsAsc() {
    return DaoSupport::selectAll<Playlist>(
        m_db, DaoSupport::selectFrom<Playlist>(QStringLiteral("ORDER BY itemSort ASC")));
}

QFuture<Playlist> PlaylistDao::getPlaylistById(const QString& playlistId) {
    return DaoSupport::selectFirstOrEmpty<Playlist>(
        m_db, DaoSupport::selectFrom<Playlist>(QStringLiteral("WHERE playlistId = ?")),
        {playlistId});
}

QFuture<qint64> PlaylistDao::getMaxSort() {
    return DaoSupport::maxSort(m_db, QStringLiteral("playlists"));
}

// Stores the caller's itemSort as given; createPlaylistOnTop picks the key itself.
QFuture<qint64> PlaylistDao::createPlaylist(const Playlist& playlist) {
    return DaoSupport::insertRecord(m_db, playlist);
}

QFuture<qint64> PlaylistDao::createPlaylistOnTop(const Playlist& playlist) {
    return DaoSupport::insertRecordOnTop(m_db, playlist);
}

// Rewrites every declared column, itemSort included, so a stale record also puts back its old
// position. An unknown id yields 0.
QFuture<int> PlaylistDao::update(const Playlist& playlist) {
    return DaoSupport::updateRecord(m_db, playlist, QStringLiteral("playlistId = ?"),
                                    {playlist.playlistId});
}

QFuture<int> PlaylistDao::updateSorts(const QList<std::pair<QString, qint64>>& keys) {
    return DaoSupport::updateSorts(m_db, QStringLiteral("playlists"), QStringLiteral("playlistId"),
                                   keys);
}

QFuture<int> PlaylistDao::renumberSorts() {
    return DaoSupport::renumberBottomUp(m_db, QStringLiteral("playlists"),
                                        QStringLiteral("playlistId"));
}

// Leaves a gap in the sort keys: deleting key 2 of 1, 2, 3 leaves 1, 3, which renumberSorts turns
// into 1, 2.
QFuture<int> PlaylistDao::deletePlaylist(const QString& playlistId) {
    return DaoSupport::change(m_db, QStringLiteral("DELETE FROM playlists WHERE playlistId = ?"),
                              {playlistId});
}
