/*
 * Reads and writes the rows that place a song in a playlist, each with its own position, key shift
 * and capo. A row is addressed by playlistId and songId together, since one song may belong to
 * several playlists. Single statements go through DaoSupport, while work that needs a loop or
 * several steps runs as one job of its own. Jobs capture their arguments by value because they run
 * later on the storage thread.
 */
#include "dao/relate_song_to_playlist_dao.h"

#include "dao/dao_support.h"

#include <QHash>

QFuture<qint64> RelateSongToPlaylistDao::createRelation(const RelateSongToPlaylist& relation) {
    return DaoSupport::insertRecord(m_db, relation);
}

// Unlike PlaylistDao::getPlaylistById, a missing row is an error here and not an empty record, so
// a caller cannot mistake default settings for stored ones.
QFuture<RelateSongToPlaylist> RelateSongToPlaylistDao::getRelation(const QString& playlistId,
                                                                   const QString& songId) {
    const QString sql = DaoSupport::selectFrom<RelateSongToPlaylist>(
        QStringLiteral("WHERE playlistId = ? and songId = ?"));
    return m_db.run<RelateSongToPlaylist>(
        DatabaseProvider::Access::Read, sql, [sql, playlistId, songId](QSqlDatabase& connection) {
            const auto relations = DaoSupport::selectRecords<RelateSongToPlaylist>(
                connection, sql, {playlistId, songId});
            if (relations.isEmpty())
                throw StorageError(QStringLiteral("no membership of song %1 in playlist %2")
                                       .arg(songId, playlistId));
            return relations.first();
        });
}

// Highest itemSort comes first, the same direction as PlaylistDao::getPlaylists. An unknown or
// empty playlist gives an empty list.
QFuture<QList<RelateSongToPlaylist>>
RelateSongToPlaylistDao::getRelationsByPlaylistId(const QString& playlistId) {
    return DaoSupport::selectAll<RelateSongToPlaylist>(
        m_db,
        DaoSupport::selectFrom<RelateSongToPlaylist>(
            QStringLiteral("WHERE playlistId = ? ORDER BY itemSort DESC")),
        {playlistId});
}

// Changes the shift for this playlist alone; the same song in another playlist keeps its own.
// Yields 0 when the song is not a member.
QFuture<int> RelateSongToPlaylistDao::updateSongKey(const QString& playlistId,
                                                    const QString& songId, qint64 songKey) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET songKey = ? "
                                             "WHERE playlistId = ? and songId = ?"),
                              {songKey, playlistId, songId});
}

namespace {
// No capo is stored as NULL.
QVariant capoValue(std::optional<qint64> capo) {
    // The null carries an integer type, so that the bound value is SQL NULL. A capo of 0 is still
    // a value and is stored as 0, distinct from no capo.
    return capo ? QVariant(*capo) : QVariant(QMetaType(QMetaType::LongLong));
}
} // namespace

QFuture<int> RelateSongToPlaylistDao::updateSongCapo(const QString& playlistId,
                                                     const QString& songId,
                                                     std::optional<qint64> capo) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET capo = ? "
                                             "WHERE playlistId = ? and songId = ?"),
                              {capoValue(capo), playlistId, songId});
}

// One statement sets both columns, so no reader sees the new key with the old capo, as two
// separate updates would allow.
QFuture<int> RelateSongToPlaylistDao::updateSongKeyAndCapo(const QString& playlistId,
                                                           const QString& songId, qint64 songKey,
                                                           std::optional<qint64> capo) {
    return DaoSupport::change(m_db,
                              QStringLiteral("UPDATE relate_song_to_playlist SET songKey = ?, "
                                             "capo = ? WHERE playlistId = ? and songId = ?"),
                              {songKey, capoValue(capo), playlistId, songId});
}

namespace {
// A membership that already holds the key is left alone, as for songs and playlists.
const QString kUpdateMemberSort =
    QStringLiteral("UPDATE relate_song_to_playlist SET itemSort = ? WHERE playlistId = ? and "
                   "songId = ? AND itemSort <> ?");
} // namespace

// The ids in `keys` are song ids, and playlistId in the condition keeps the same songs in other
// playlists from moving. keysAccess picks a transaction for several pairs, so a failure midway
// leaves the old order.
QFuture<int> RelateSongToPlaylistDao::updateSorts(const QString& playlistId,
                                                  const QList<std::pair<QString, qint64>>& keys) {
    const QString sql = kUpdateMemberSort;
    return m_db.run<int>(
        DaoSupport::keysAccess(keys),
        QStringLiteral("%1 (%2 members of %3)").arg(sql).arg(keys.size()).arg(playlistId),
        [sql, playlistId, keys](QSqlDatabase& connection) {
            // Counts rows really changed: with stored keys A=1, B=2, C=3 and the pairs A=1, B=3,
            // C=2, the first update matches nothing and the result is 2.
            int rewritten = 0;
            for (const auto& [songId, itemSort] : keys)
                rewritten += DatabaseProvider::exec(connection, sql,
                                                    {itemSort, playlistId, songId, itemSort})
                                 .numRowsAffected();
            return rewritten;
        });
}

QFuture<int> RelateSongToPlaylistDao::deletebyPlaylistId(const QString& playlistId) {
    return DaoSupport::change(
        m_db, QStringLiteral("DELETE FROM relate_song_to_playlist WHERE playlistId = ?"),
        {playlistId});
}

// Takes the song out of every playlist at once. The remaining members keep their keys, so gaps may
// stay, but their order does not change.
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
            // A stored pair keeps everything the guitarist set for it (its key shift and any
            // later setting); only its position comes from the new order.
            QHash<QString, RelateSongToPlaylist> stored;
            DaoSupport::forEachRecord<RelateSongToPlaylist>(
                connection,
                DaoSupport::selectFrom<RelateSongToPlaylist>(
                    QStringLiteral("WHERE playlistId = ?")),
                {playlistId}, [&stored](const RelateSongToPlaylist& relation) {
                    // A pair stored twice keeps the first one, the one getRelation yields.
                    if (!stored.contains(relation.songId))
                        stored.insert(relation.songId, relation);
                });

            // Must come after the stored rows are collected, as their settings exist nowhere else
            // once deleted. Songs absent from `relations` are dropped here for good, and an empty
            // list just clears the playlist.
            DatabaseProvider::exec(
                connection,
                QStringLiteral("DELETE FROM relate_song_to_playlist WHERE playlistId = ?"),
                {playlistId});
            const QString insert = DaoSupport::insertStatement<RelateSongToPlaylist>();
            for (const RelateSongToPlaylist& given : relations) {
                // Falls back to the given relation for a song that is new to the playlist. For
                // example, a song stored with key shift 2 at position 1 and given with shift 0 at
                // position 3 is written with shift 2 at position 3.
                RelateSongToPlaylist member = stored.value(given.songId, given);
                // Needed for the fallback, whose relation may name another playlist; a stored
                // member already has this id.
                member.playlistId = playlistId;
                member.itemSort = given.itemSort;
                DatabaseProvider::exec(connection, insert,
                                       RelateSongToPlaylist::table().values(member));
            }
            // Yields the number of members written, not the number deleted before.
            return int(relations.size());
        });
}
