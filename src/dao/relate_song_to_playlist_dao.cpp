/*
 * Stores which songs belong to which playlist, each membership with its own key shift and sort
 * key. Simple statements go through DaoSupport, while lookups that must fail when empty and
 * changes of several rows run their own jobs on the provider. A song can be in several playlists,
 * so a single membership is addressed by playlistId and songId together. Rows are addressed by
 * value and no method here checks for an existing pair before inserting.
 */
#include "dao/relate_song_to_playlist_dao.h"

#include "dao/dao_support.h"

#include <QHash>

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
            const auto rows = DaoSupport::selectRows(connection, sql, {playlistId, songId});
            // Unlike a playlist lookup, a missing membership is an error: an empty record would
            // pass for a real one with a key shift of its own. The check also keeps first() from
            // being called on an empty list.
            if (rows.isEmpty())
                throw StorageError(QStringLiteral("no membership of song %1 in playlist %2")
                                       .arg(songId, playlistId));
            return RelateSongToPlaylist::fromDatabaseJson(rows.first());
        });
}

QFuture<QList<RelateSongToPlaylist>>
RelateSongToPlaylistDao::getRelationsByPlaylistId(const QString& playlistId) {
    // Largest sort key first, the same direction as getPlaylists.
    return DaoSupport::selectAll<RelateSongToPlaylist>(
        m_db,
        QStringLiteral("SELECT * FROM relate_song_to_playlist WHERE playlistId = ? "
                       "ORDER BY itemSort DESC"),
        {playlistId});
}

// Changes the shift for this playlist only; the same song elsewhere keeps its own. Yields 0 when
// the pair is not stored, and adds no row.
QFuture<int> RelateSongToPlaylistDao::updateSongKey(const QString& playlistId,
                                                    const QString& songId, qint64 songKey) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET songKey = ? "
                                             "WHERE playlistId = ? and songId = ?"),
                              {songKey, playlistId, songId});
}

namespace {
// A membership that already holds the key is left alone, as for songs and playlists.
const QString kUpdateMemberSort =
    QStringLiteral("UPDATE relate_song_to_playlist SET itemSort = ? WHERE playlistId = ? and "
                   "songId = ? AND itemSort <> ?");
} // namespace

// DaoSupport::updateSorts matches on one id column, which here would also move the song in other
// playlists, hence a separate statement with both ids. One pair runs as a plain write; several, or
// an empty list, take a transaction.
QFuture<int> RelateSongToPlaylistDao::updateSorts(const QString& playlistId,
                                                  const QList<std::pair<QString, qint64>>& keys) {
    const QString sql = kUpdateMemberSort;
    return m_db.run<int>(
        DaoSupport::keysAccess(keys),
        QStringLiteral("%1 (%2 members of %3)").arg(sql).arg(keys.size()).arg(playlistId),
        [sql, playlistId, keys](QSqlDatabase& connection) {
            // Adds up the rows each statement changed. With A stored at 1 and B at 2, the pairs
            // (A, 1) and (B, 3) give 1, since A already holds its key.
            int rewritten = 0;
            for (const auto& [songId, itemSort] : keys)
                rewritten += DatabaseProvider::exec(connection, sql,
                                                    {itemSort, playlistId, songId, itemSort})
                                 .numRowsAffected();
            return rewritten;
        });
}

// Removes the memberships only; the playlist's own row is deleted through PlaylistDao.
QFuture<int> RelateSongToPlaylistDao::deletebyPlaylistId(const QString& playlistId) {
    return DaoSupport::change(
        m_db, QStringLiteral("DELETE FROM relate_song_to_playlist WHERE playlistId = ?"),
        {playlistId});
}

// Takes the song out of every playlist at once, leaving gaps in their sort keys while the order of
// the remaining members stays.
QFuture<int> RelateSongToPlaylistDao::deletebySongId(const QString& songId) {
    return DaoSupport::change(
        m_db, QStringLiteral("DELETE FROM relate_song_to_playlist WHERE songId = ?"), {songId});
}

QFuture<int>
RelateSongToPlaylistDao::replacePlaylistMembers(const QString& playlistId,
                                                const QList<RelateSongToPlaylist>& relations) {
    // One job in one transaction: the stored key shifts are read right before the rows are
    // rewritten, and a failure leaves the old members in place.
    return m_db.run<int>(
        DatabaseProvider::Access::AtomicWrite,
        QStringLiteral("replace the members of playlist %1").arg(playlistId),
        [playlistId, relations](QSqlDatabase& connection) {
            // Has to be filled before the DELETE below, which removes the only stored copy of the
            // shifts.
            QHash<QString, qint64> storedKeys;
            QSqlQuery& stored = DatabaseProvider::exec(
                connection,
                QStringLiteral(
                    "SELECT songId, songKey FROM relate_song_to_playlist WHERE playlistId = ?"),
                {playlistId});
            while (stored.next()) {
                // A pair stored twice keeps the first key shift, the one getRelation yields.
                const QString songId = stored.value(0).toString();
                // insert() replaces an existing value, so without this test the last duplicate
                // would win.
                if (!storedKeys.contains(songId))
                    storedKeys.insert(songId, stored.value(1).toLongLong());
            }
            // Ends the read before the same table is changed on this connection.
            stored.finish();

            DatabaseProvider::exec(
                connection,
                QStringLiteral("DELETE FROM relate_song_to_playlist WHERE playlistId = ?"),
                {playlistId});
            const QString insert = QStringLiteral(
                "INSERT INTO relate_song_to_playlist (songId, playlistId, songKey, itemSort) "
                "VALUES (?, ?, ?, ?)");
            for (const RelateSongToPlaylist& relation : relations) {
                // A stored shift wins over the one passed in: with 2 stored and 0 given, the song
                // keeps 2. Only a song new to the playlist takes relation.songKey, so callers
                // change the shift of an existing member through updateSongKey.
                const qint64 songKey = storedKeys.value(relation.songId, relation.songKey);
                // Uses the playlistId argument, not the one in the relation, so every row lands in
                // the playlist that was just emptied.
                DatabaseProvider::exec(connection, insert,
                                       {relation.songId, playlistId, songKey, relation.itemSort});
            }
            // Counts the members written, not those deleted. An empty list clears the playlist and
            // yields 0.
            return int(relations.size());
        });
}
