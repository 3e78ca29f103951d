#include "dao/song_dao.h"

#include "dao/dao_support.h"

namespace {
// The song columns of a membership join, in declared order, with the playlist's own order.
QString playlistJoin(const char* join, const QStringList& blanked = {}) {
    return QStringLiteral("SELECT %1 FROM relate_song_to_playlist r %2 songs s "
                          "ON r.songId = s.songId WHERE r.playlistId = ?")
        .arg(Song::table().selectList(QStringLiteral("s"), blanked), QLatin1String(join));
}
const QString kPlaylistJoin = playlistJoin("LEFT JOIN");
// Neighbours skip a membership whose song is gone rather than failing on its empty row.
const QString kPlaylistMembers = playlistJoin("JOIN");
// Lists show names only, and a collection's markup runs to tens of megabytes.
const QStringList kWithoutMarkup{QStringLiteral("source")};
} // namespace

QFuture<SongList> SongDao::getSongs() {
    return DaoSupport::selectAll<Song>(
        m_db, DaoSupport::selectFrom<Song>(QStringLiteral("ORDER BY itemSort DESC")));
}

QFuture<SongList> SongDao::getSongsAsc() {
    return DaoSupport::selectAll<Song>(
        m_db, DaoSupport::selectFrom<Song>(QStringLiteral("ORDER BY itemSort ASC")));
}

QFuture<SongList> SongDao::getSongTitles() {
    const QString sql = QStringLiteral("SELECT %1 FROM songs ORDER BY itemSort DESC")
                            .arg(Song::table().selectList({}, kWithoutMarkup));
    return m_db.run<SongList>(DatabaseProvider::Access::Read, sql, [sql](QSqlDatabase& connection) {
        // Without the index that holds the names (a file another program wrote, which is
        // only read until the first write adds it), the names come from the table itself,
        // markup and all: that scan would fill the page cache with every song's markup. It
        // runs with a small cache instead; nothing is written to the file for it.
        QSqlQuery& index = DatabaseProvider::exec(
            connection, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                       "name = 'songs_names' AND tbl_name = 'songs'"));
        const bool covered = index.next();
        index.finish();
        if (covered)
            return DaoSupport::selectRecords<Song>(connection, sql);
        QSqlQuery& size = DatabaseProvider::exec(connection, QStringLiteral("PRAGMA cache_size"));
        const qint64 cacheSize = size.next() ? size.value(0).toLongLong() : -2000;
        size.finish();
        const auto setCacheSize = [&connection](qint64 value) {
            // Not a bound value: a PRAGMA takes none. The number is the program's own.
            DatabaseProvider::exec(connection, QStringLiteral("PRAGMA cache_size = %1").arg(value))
                .finish();
        };
        setCacheSize(-512);
        try {
            SongList titles = DaoSupport::selectRecords<Song>(connection, sql);
            setCacheSize(cacheSize);
            return titles;
        } catch (...) {
            setCacheSize(cacheSize);
            throw;
        }
    });
}

QFuture<void> SongDao::forEachSong(std::function<void(const Song&)> take,
                                   std::function<void()> done) {
    return DaoSupport::forEach<Song>(
        m_db, DaoSupport::selectFrom<Song>(QStringLiteral("ORDER BY itemSort DESC")),
        std::move(take), std::move(done));
}

QFuture<Song> SongDao::getSongById(const QString& songId) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db, DaoSupport::selectFrom<Song>(QStringLiteral("WHERE songId = ?")), {songId});
}

QFuture<SongList> SongDao::getSongsByPlaylistId(const QString& playlistId) {
    return DaoSupport::selectAll<Song>(
        m_db, kPlaylistJoin + QStringLiteral(" ORDER BY r.itemSort DESC"), {playlistId});
}

QFuture<SongList> SongDao::getSongTitlesByPlaylistId(const QString& playlistId) {
    return DaoSupport::selectAll<Song>(m_db,
                                       playlistJoin("LEFT JOIN", kWithoutMarkup) +
                                           QStringLiteral(" ORDER BY r.itemSort DESC"),
                                       {playlistId});
}

QFuture<Song> SongDao::getSongByPlaylistOrder(const QString& playlistId, qint64 itemSort) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db, kPlaylistJoin + QStringLiteral(" AND r.itemSort = ? ORDER BY r.itemSort DESC"),
        {playlistId, itemSort});
}

QFuture<Song> SongDao::getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db,
        kPlaylistMembers + QStringLiteral(" AND r.itemSort > ? ORDER BY r.itemSort ASC LIMIT 1"),
        {playlistId, itemSort});
}

QFuture<Song> SongDao::getNextSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db,
        kPlaylistMembers + QStringLiteral(" AND r.itemSort < ? ORDER BY r.itemSort DESC LIMIT 1"),
        {playlistId, itemSort});
}

QFuture<qint64> SongDao::getMaxSort() {
    return DaoSupport::maxSort(m_db, QStringLiteral("songs"));
}

QFuture<qint64> SongDao::createSong(const Song& song) {
    return DaoSupport::insertRecord(m_db, song);
}

QFuture<qint64> SongDao::createSongOnTop(const Song& song) {
    return DaoSupport::insertRecordOnTop(m_db, song);
}

QFuture<int> SongDao::update(const Song& song) {
    return DaoSupport::updateRecord(m_db, song, QStringLiteral("songId = ?"), {song.songId});
}

QFuture<QList<int>> SongDao::updateContentOrCreateOnTop(const SongList& songs) {
    // One job: its statements run back to back in their own transaction, which holds the write
    // lock from the first read, so the largest key read once stays the largest.
    return m_db.run<QList<int>>(
        DatabaseProvider::Access::AtomicWrite,
        QStringLiteral("update or add %1 songs").arg(songs.size()),
        [songs](QSqlDatabase& connection) {
            const QString lookup = QStringLiteral("SELECT 1 FROM songs WHERE songId = ?");
            // A stored song keeps its id and its place; every other field is the file's.
            const QStringList kept{QStringLiteral("songId"), QStringLiteral("itemSort")};
            const QString update =
                DaoSupport::updateStatement<Song>(QStringLiteral("songId = ?"), kept);
            const QString insert = DaoSupport::insertStatement<Song>();
            qint64 top = DaoSupport::maxSortOf(connection, QStringLiteral("songs"));
            QList<int> outcomes;
            outcomes.reserve(songs.size());
            for (const Song& song : songs) {
                QSqlQuery& found = DatabaseProvider::exec(connection, lookup, {song.songId});
                const bool known = found.next();
                found.finish();
                if (known) {
                    DatabaseProvider::exec(connection, update,
                                           DaoSupport::assignedValues(song, kept) +
                                               QVariantList{song.songId});
                } else {
                    Song added = song;
                    added.itemSort = ++top;
                    DatabaseProvider::exec(connection, insert, Song::table().values(added));
                }
                outcomes.append(known ? 0 : 1);
            }
            return outcomes;
        },
        // The import replays a failed run row by row and reports the row that fails: a run that
        // then succeeds is no failure.
        false);
}

QFuture<int> SongDao::updateSorts(const QList<std::pair<QString, qint64>>& keys) {
    return DaoSupport::updateSorts(m_db, QStringLiteral("songs"), QStringLiteral("songId"), keys);
}

QFuture<int> SongDao::renumberSorts() {
    return DaoSupport::renumberBottomUp(m_db, QStringLiteral("songs"), QStringLiteral("songId"));
}

QFuture<int> SongDao::deleteSong(const QString& songId) {
    return DaoSupport::change(m_db, QStringLiteral("DELETE FROM songs WHERE songId = ?"), {songId});
}
