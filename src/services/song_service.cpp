#include "services/song_service.h"

#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/sort_keys.h"
#include "util/csv.h"

#include <QCoroFuture>

#include <memory>

// Each write operation queues its statements before it first suspends (updateSongFromCsv, which
// reads first, excepted), so a caller's read issued right after the call sees them; the task
// itself ends with the commit.

QFuture<SongList> SongService::getSongs() {
    return m_songDao.getSongs();
}

QFuture<SongList> SongService::getSongTitles() {
    return m_songDao.getSongTitles();
}

QFuture<ChangeStamp> SongService::getChangeStamp() {
    return m_db.changeStamp();
}

QFuture<Song> SongService::getSongById(const QString& songId) {
    return m_songDao.getSongById(songId);
}

QFuture<SongList> SongService::getSongsByPlaylistId(const QString& playlistId) {
    return m_songDao.getSongsByPlaylistId(playlistId);
}

QFuture<SongList> SongService::getSongTitlesByPlaylistId(const QString& playlistId) {
    return m_songDao.getSongTitlesByPlaylistId(playlistId);
}

QFuture<Song> SongService::getSongByPlaylistOrder(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getSongByPlaylistOrder(playlistId, itemSort);
}

QFuture<Song> SongService::getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getPreviousSongInPlaylist(playlistId, itemSort);
}

QFuture<Song> SongService::getNextSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getNextSongInPlaylist(playlistId, itemSort);
}

QCoro::Task<qint64> SongService::createSong(Song song) {
    // The maximum key is read in the insert's own transaction, so that another window or an
    // import running at the same time cannot take the same key.
    auto pendingInsert = m_songDao.createSongOnTop(song);
    const qint64 rowId = co_await pendingInsert;
    co_return rowId;
}

QCoro::Task<> SongService::updateSong(Song song) {
    auto pendingUpdate = m_songDao.update(song);
    co_await pendingUpdate;
}

QCoro::Task<int> SongService::updateSongFromCsv(Song song) {
    auto pendingFound = m_songDao.getSongById(song.songId);
    const Song found = co_await pendingFound;
    if (found.isEmpty()) {
        auto pendingInsert = m_songDao.createSongOnTop(song);
        co_await pendingInsert;
        co_return 1;
    }
    song.itemSort = found.itemSort;
    auto pendingUpdate = m_songDao.update(song);
    co_await pendingUpdate;
    co_return 0;
}

QFuture<QList<int>> SongService::updateSongsFromCsv(const SongList& songs) {
    // One storage job decides and writes every row, so no other write joins its transaction.
    return m_songDao.updateContentOrCreateOnTop(songs);
}

QCoro::Task<> SongService::deleteSong(QString songId) {
    // The renumbering reads the keys inside the group, so it already sees the song gone, and a
    // failure anywhere leaves the song, its memberships and every key as they were.
    auto committed = m_db.grouped([&] {
        m_songDao.deleteSong(songId);
        m_relateSongToPlaylistDao.deletebySongId(songId);
        m_songDao.renumberSorts();
    });
    co_await committed;
}

QCoro::Task<> SongService::reorderSongs(SongList songs) {
    if (songs.isEmpty())
        co_return;
    QList<std::pair<QString, qint64>> keys;
    keys.reserve(songs.size());
    SortKeys::topDown(songs, [&](const Song& s, qint64 key) { keys.append({s.songId, key}); });
    auto pendingKeys = m_songDao.updateSorts(keys);
    co_await pendingKeys;
}

namespace {
const QStringList kCsvHeader{QStringLiteral("ID"), QStringLiteral("SONG NAME"),
                             QStringLiteral("ARTIST NAME"), QStringLiteral("SCORE")};
} // namespace

QCoro::Task<QList<QStringList>> SongService::getSongsAsCsv() {
    auto pendingSongs = m_songDao.getSongs();
    const SongList songs = co_await pendingSongs;
    QList<QStringList> rows;
    rows.reserve(songs.size() + 1);
    rows.append(kCsvHeader);
    for (const Song& song : songs)
        rows.append(song.toCsvString());
    co_return rows;
}

QFuture<void> SongService::forEachSong(std::function<void(const Song&)> take) {
    return m_songDao.forEachSong(std::move(take));
}

QFuture<void> SongService::writeSongsAsCsv(std::function<void(QByteArrayView)> write,
                                           qsizetype pieceSize) {
    // Encoded on the storage thread as each row is read: the collection is never held whole.
    auto writer = std::make_shared<Csv::Writer>();
    writer->appendRow(kCsvHeader);
    const auto handOn = [writer, write] {
        write(writer->text());
        writer->clear();
    };
    return m_songDao.forEachSong(
        [writer, handOn, pieceSize](const Song& song) {
            writer->appendRow(song.toCsvString());
            if (writer->text().size() >= pieceSize)
                handOn();
        },
        handOn);
}
