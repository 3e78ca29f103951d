#include "dao/relate_song_to_playlist_dao.h"

#include "dao/dao_support.h"

QFuture<qint64> RelateSongToPlaylistDao::createRelation(const RelateSongToPlaylist& relation) {
    return DaoSupport::insertRow(m_db, QStringLiteral("relate_song_to_playlist"),
                                 relation.toDatabaseJson());
}

QFuture<RelateSongToPlaylist> RelateSongToPlaylistDao::getRelation(const QString& playlistId,
                                                                   const QString& songId) {
    const QString sql =
        QStringLiteral("SELECT * FROM relate_song_to_playlist WHERE playlistId = ? and songId = ?");
    return m_db.run<RelateSongToPlaylist>(
        DatabaseProvider::Access::Read, sql, [sql, playlistId, songId](QSqlDatabase& connection) {
            const auto rows =
                DatabaseProvider::insertSelectQuery(connection, sql, {playlistId, songId});
            if (rows.isEmpty())
                throw StorageError(QStringLiteral("no membership of song %1 in playlist %2")
                                       .arg(songId, playlistId));
            return RelateSongToPlaylist::fromDatabaseJson(rows.first());
        });
}

QFuture<int> RelateSongToPlaylistDao::updateSongKey(const QString& playlistId,
                                                    const QString& songId, qint64 songKey) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET songKey = ? "
                                             "WHERE playlistId = ? and songId = ?"),
                              {songKey, playlistId, songId});
}

QFuture<int> RelateSongToPlaylistDao::updateSort(const QString& playlistId, const QString& songId,
                                                 qint64 itemSort) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET itemSort = ? "
                                             "WHERE playlistId = ? and songId = ? "
                                             "AND itemSort <> ?"),
                              {itemSort, playlistId, songId, itemSort});
}

QFuture<int> RelateSongToPlaylistDao::deletebyPlaylistId(const QString& playlistId) {
    return DaoSupport::change(
        m_db, QStringLiteral("DELETE FROM relate_song_to_playlist WHERE playlistId = ?"),
        {playlistId});
}

QFuture<int> RelateSongToPlaylistDao::deletebySongId(const QString& songId) {
    return DaoSupport::change(
        m_db, QStringLiteral("DELETE FROM relate_song_to_playlist WHERE songId = ?"), {songId});
}
