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

// A song is stored in two tables: its markup in `song_sheets`, every other column in
// `song_names`, so that rewriting sort keys never rewrites markup. `songs` is the view that joins
// them, for reading; writes go to the tables themselves, which report the rows they changed.
const QString kNames = QStringLiteral("song_names");
const QStringList kSheetColumns{QStringLiteral("source")};

QStringList nameColumns(const QStringList& kept = {}) {
    QStringList columns;
    for (const QString& column : Song::table().columnNames())
        if (!kSheetColumns.contains(column) && !kept.contains(column))
            columns.append(column);
    return columns;
}

QString insertNames() {
    const QStringList columns = nameColumns();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    return QStringLiteral("INSERT INTO song_names (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

// Writes the song's sheet whether or not a row holds it yet (another tool may have left one
// out).
const QString kPutSheet = QStringLiteral(
    "INSERT INTO song_sheets (songId, source) VALUES (?, ?) ON CONFLICT (songId) DO UPDATE SET "
    "source = excluded.source");

qint64 insertSong(QSqlDatabase& connection, const Song& song) {
    static const QString names = insertNames();
    const qint64 rowId =
        DatabaseProvider::exec(connection, names, DaoSupport::assignedValues(song, kSheetColumns))
            .lastInsertId()
            .toLongLong();
    DatabaseProvider::exec(connection, kPutSheet, {song.songId, song.source});
    return rowId;
}

// Rewrites the stored song with the song's id, except the columns in `kept`. Yields the number
// of songs changed.
int updateSong(QSqlDatabase& connection, const Song& song, const QStringList& kept = {}) {
    QStringList assignments;
    for (const QString& column : nameColumns(kept))
        assignments.append(column + QStringLiteral(" = ?"));
    const QString names = QStringLiteral("UPDATE song_names SET %1 WHERE songId = ?")
                              .arg(assignments.join(QStringLiteral(", ")));
    const int changed =
        DatabaseProvider::exec(connection, names,
                               DaoSupport::assignedValues(song, kSheetColumns + kept) +
                                   QVariantList{song.songId})
            .numRowsAffected();
    if (changed > 0)
        DatabaseProvider::exec(connection, kPutSheet, {song.songId, song.source});
    return changed;
}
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
    // The names table alone, without the markup beside it.
    const QString sql = QStringLiteral("SELECT %1 FROM song_names ORDER BY itemSort DESC")
                            .arg(Song::table().selectList({}, kWithoutMarkup));
    return m_db.run<SongList>(DatabaseProvider::Access::Read, sql, [sql](QSqlDatabase& connection) {
        // An older file opened read-only holds the names beside the markup, in one table (read
        // through a temporary view): scanning it would fill the page cache with every song's
        // markup. It runs with a small cache instead; nothing is written to the file for it.
        QSqlQuery& table = DatabaseProvider::exec(
            connection, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                       "AND name = 'song_names'"));
        const bool covered = table.next();
        table.finish();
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

// Ascending order puts the nearest higher key first. With member keys 9, 7, 4 and 2 and itemSort
// 4, the candidates are 7 and 9 and the result is 7; descending order would jump to 9.
QFuture<Song> SongDao::getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db,
        kPlaylistMembers + QStringLiteral(" AND r.itemSort > ? ORDER BY r.itemSort ASC LIMIT 1"),
        {playlistId, itemSort});
}

// The mirror case: with the same keys and itemSort 7, the candidates in descending order are 4 and
// 2, and 4 is taken. The strict comparison keeps the current member from being its own neighbour.
QFuture<Song> SongDao::getNextSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return DaoSupport::selectFirstOrEmpty<Song>(
        m_db,
        kPlaylistMembers + QStringLiteral(" AND r.itemSort < ? ORDER BY r.itemSort DESC LIMIT 1"),
        {playlistId, itemSort});
}

QFuture<qint64> SongDao::getMaxSort() {
    return DaoSupport::maxSort(m_db, kNames);
}

QFuture<qint64> SongDao::createSong(const Song& song) {
    return m_db.run<qint64>(
        DatabaseProvider::Access::AtomicWrite, QStringLiteral("insert song %1").arg(song.songId),
        [song](QSqlDatabase& connection) { return insertSong(connection, song); });
}

QFuture<qint64> SongDao::createSongOnTop(const Song& song) {
    // The largest key is read under the write lock, so another program adding at the same time
    // cannot take the same key.
    return m_db.run<qint64>(DatabaseProvider::Access::AtomicWrite,
                            QStringLiteral("insert song %1 on top").arg(song.songId),
                            [song](QSqlDatabase& connection) {
                                Song added = song;
                                added.itemSort = DaoSupport::maxSortOf(connection, kNames) + 1;
                                return insertSong(connection, added);
                            });
}

QFuture<int> SongDao::update(const Song& song) {
    return m_db.run<int>(DatabaseProvider::Access::AtomicWrite,
                         QStringLiteral("update song %1").arg(song.songId),
                         [song](QSqlDatabase& connection) { return updateSong(connection, song); });
}

QFuture<QList<int>> SongDao::updateContentOrCreateOnTop(const SongList& songs) {
    // One job: its statements run back to back in their own transaction, which holds the write
    // lock from the first read, so the largest key read once stays the largest.
    return m_db.run<QList<int>>(
        DatabaseProvider::Access::AtomicWrite,
        QStringLiteral("update or add %1 songs").arg(songs.size()),
        [songs](QSqlDatabase& connection) {
            const QString lookup = QStringLiteral("SELECT 1 FROM song_names WHERE songId = ?");
            // A stored song keeps its id and its place; every other field is the file's.
            const QStringList kept{QStringLiteral("songId"), QStringLiteral("itemSort")};
            qint64 top = DaoSupport::maxSortOf(connection, kNames);
            QList<int> outcomes;
            outcomes.reserve(songs.size());
            for (const Song& song : songs) {
                QSqlQuery& found = DatabaseProvider::exec(connection, lookup, {song.songId});
                const bool known = found.next();
                found.finish();
                if (known) {
                    updateSong(connection, song, kept);
                } else {
                    Song added = song;
                    added.itemSort = ++top;
                    insertSong(connection, added);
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
    return DaoSupport::updateSorts(m_db, kNames, QStringLiteral("songId"), keys);
}

QFuture<int> SongDao::renumberSorts() {
    // The narrow table alone: the rows above a deleted key are rewritten without their markup.
    return DaoSupport::renumberBottomUp(m_db, kNames, QStringLiteral("songId"));
}

QFuture<int> SongDao::deleteSong(const QString& songId) {
    return m_db.run<int>(
        DatabaseProvider::Access::AtomicWrite, QStringLiteral("delete song %1").arg(songId),
        [songId](QSqlDatabase& connection) {
            const int deleted =
                DatabaseProvider::exec(
                    connection, QStringLiteral("DELETE FROM song_names WHERE songId = ?"), {songId})
                    .numRowsAffected();
            DatabaseProvider::exec(
                connection, QStringLiteral("DELETE FROM song_sheets WHERE songId = ?"), {songId});
            return deleted;
        });
}
