/*
 * Reads a playlist, its memberships and their songs with one joined SELECT and folds the rows into
 * a PlaylistSet. getSet builds the SQL on the calling side and hands a read job to the provider;
 * the job splits every row by column position into playlist, membership and song. The select list
 * and the indexes used in the job must therefore change together. The helpers on PlaylistSet work
 * on the finished value and need no database.
 */
#include "dao/set_dao.h"

#include "db/database_provider.h"

#include "models/relate_song_to_playlist.h"

#include <QSqlQuery>

#include <initializer_list>
#include <utility>

namespace {
// The playlist and membership columns come first; the song's follow, as its record declares them.
constexpr int kSongColumnsFrom = 6;

// The playlist's row comes once per member, or once with NULL members for an empty set.
QString setQuery(SetDao::Content content) {
    const QStringList blanked =
        content == SetDao::Content::Whole ? QStringList() : QStringList{QStringLiteral("source")};
    return QStringLiteral("SELECT p.playlistId, p.name, p.itemSort, r.songKey, r.itemSort, r.capo, "
                          "%1 "
                          "FROM playlists p "
                          "LEFT JOIN relate_song_to_playlist r ON r.playlistId = p.playlistId "
                          "LEFT JOIN songs s ON s.songId = r.songId "
                          "WHERE p.playlistId = ? ORDER BY r.itemSort DESC")
        .arg(Song::table().selectList(QStringLiteral("s"), blanked));
}
} // namespace

// Copies the songs in entry order, so an index from indexOf fits this list too.
SongList PlaylistSet::songs() const {
    SongList list;
    list.reserve(entries.size());
    for (const SetEntry& entry : entries)
        list.append(entry.song);
    return list;
}

// Scans from the front, so the first match wins if an id occurs twice.
int PlaylistSet::indexOf(const QString& songId) const {
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].song.songId == songId)
            return i;
    }
    return -1;
}

QFuture<PlaylistSet> SetDao::getSet(const QString& playlistId, Content content) {
    const QString sql = setQuery(content);
    // The job captures copies of the SQL and the id, as it may run after this call has returned.
    return m_db.run<PlaylistSet>(
        DatabaseProvider::Access::Read, sql, [sql, playlistId](QSqlDatabase& connection) {
            PlaylistSet set;
            QSqlQuery& query = DatabaseProvider::exec(connection, sql, {playlistId});
            // Each part is read by its own record, so a mistyped column fails here as anywhere.
            auto map = [&query](std::initializer_list<std::pair<const char*, int>> columns) {
                QVariantMap row;
                for (const auto& [name, index] : columns)
                    row.insert(QString::fromLatin1(name), query.value(index));
                return row;
            };
            // Offset of the song's own id in the joined row: declared at index 2, say, it would be
            // read at 6 + 2 = 8.
            const int songIdColumn =
                kSongColumnsFrom + int(Song::table().indexOf(QStringLiteral("songId")));
            while (query.next()) {
                // Filled from the first row and before the NULL check below, so a playlist without
                // members still comes back as stored. With no row at all it stays empty.
                if (set.playlist.isEmpty())
                    set.playlist = Playlist::fromDatabaseJson(
                        map({{"playlistId", 0}, {"name", 1}, {"itemSort", 2}}));
                if (query.isNull(songIdColumn))
                    continue; // no members, or a member whose song went
                const RelateSongToPlaylist member =
                    RelateSongToPlaylist::fromDatabaseJson(map({{"songId", songIdColumn},
                                                                {"playlistId", 0},
                                                                {"songKey", 3},
                                                                {"itemSort", 4},
                                                                {"capo", 5}}));
                const Song song = Song::table().fromValues(
                    [&query](int column) { return query.value(kSongColumnsFrom + column); });
                // Rows arrive by descending position key, so appending keeps the playlist's order.
                set.entries.append({song, member.songKey, member.itemSort, member.capo});
            }
            query.finish();
            return set;
        });
}
