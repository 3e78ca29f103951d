#include "services/song_service.h"

#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"

#include <QCoroFuture>
#include <QHash>

// Writes started together go through one group: a failure rolls all of them back, and the
// provider reports it, so nobody here waits for the group's own future.

QFuture<SongList> SongService::getSongs() {
    return m_songDao.getSongs();
}

QFuture<Song> SongService::getSongById(const QString& songId) {
    return m_songDao.getSongById(songId);
}

QFuture<SongList> SongService::getSongsByPlaylistId(const QString& playlistId) {
    return m_songDao.getSongsByPlaylistId(playlistId);
}

QFuture<Song> SongService::getSongByPlaylistOrder(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getSongByPlaylistOrder(playlistId, itemSort);
}

QCoro::Task<qint64> SongService::createSong(QString songId, QString songName, QString artistName,
                                            QString source) {
    auto pendingMax = m_songDao.getMaxSort();
    const qint64 maxSort = co_await pendingMax;
    // A single insert commits on its own; its result is the caller's to await.
    auto pendingInsert =
        m_songDao.createSong(Song{songId, songName, artistName, source, maxSort + 1});
    const qint64 rowId = co_await pendingInsert;
    co_return rowId;
}

void SongService::updateSong(const QString& songId, const QString& songName,
                             const QString& artistName, const QString& source, qint64 itemSort) {
    m_songDao.update(Song{songId, songName, artistName, source, itemSort});
}

QCoro::Task<int> SongService::updateSongFromCsv(QString songId, QString songName,
                                                QString artistName, QString source) {
    auto pendingFound = m_songDao.getSongById(songId);
    const Song found = co_await pendingFound;
    if (found.isEmpty()) {
        auto pendingMax = m_songDao.getMaxSort();
        const qint64 maxSort = co_await pendingMax;
        m_songDao.createSong(Song{songId, songName, artistName, source, maxSort + 1});
        co_return 1;
    }
    m_songDao.update(Song{songId, songName, artistName, source, found.itemSort});
    co_return 0;
}

QCoro::Task<QList<int>> SongService::updateSongsFromCsv(SongList songs) {
    // Every lookup and the maximum are issued before the first is awaited: one wait for the
    // whole run instead of two per row. The queue runs them in order, so when the maximum has
    // arrived every lookup has too.
    QHash<QString, QFuture<Song>> lookups;
    for (const Song& song : songs) {
        if (!lookups.contains(song.songId))
            lookups.insert(song.songId, m_songDao.getSongById(song.songId));
    }
    auto pendingMax = m_songDao.getMaxSort();
    qint64 maxSort = co_await pendingMax;

    // What the rows before have made of each id: a later row with the same id updates the song
    // that an earlier one created or updated.
    QHash<QString, qint64> decided;
    QList<int> results;
    results.reserve(songs.size());
    for (Song& song : songs) {
        auto known = decided.constFind(song.songId);
        if (known != decided.cend()) {
            song.itemSort = *known;
            results.append(0);
            continue;
        }
        const Song found = lookups.value(song.songId).result(); // rethrows a failed lookup
        if (found.isEmpty()) {
            song.itemSort = ++maxSort;
            results.append(1);
        } else {
            song.itemSort = found.itemSort;
            results.append(0);
        }
        decided.insert(song.songId, song.itemSort);
    }

    // Issued in one go, with no suspension in between, so no other write joins the transaction.
    auto pendingWrites = m_songDao.dbProvider().grouped([&] {
        for (qsizetype i = 0; i < songs.size(); ++i) {
            if (results.at(i) == 1)
                m_songDao.createSong(songs.at(i));
            else
                m_songDao.update(songs.at(i));
        }
    });
    co_await pendingWrites;
    co_return results;
}

QCoro::Task<> SongService::deleteSong(QString songId) {
    DatabaseProvider& db = m_songDao.dbProvider();
    // Both tables share the one provider, so one group spans them.
    Q_ASSERT(&db == &m_relateSongToPlaylistDao.dbProvider());
    db.grouped([&] {
        m_songDao.deleteSong(songId);
        m_relateSongToPlaylistDao.deletebySongId(songId);
    });

    // Issued after the group's commit (or rollback), so it sees the song gone (or still there).
    auto pendingRest = m_songDao.getSongsAsc();
    const SongList rest = co_await pendingRest;
    if (rest.isEmpty())
        co_return;
    db.grouped([&] {
        for (qsizetype i = 0; i < rest.size(); ++i)
            m_songDao.updateSort(rest[i].songId, i + 1);
    });
}

void SongService::reorderSongs(const SongList& songs) {
    if (songs.isEmpty())
        return;
    const qsizetype n = songs.size();
    m_songDao.dbProvider().grouped([&] {
        for (qsizetype i = 0; i < n; ++i)
            m_songDao.updateSort(songs[i].songId, n - i);
    });
}

QCoro::Task<QList<QStringList>> SongService::getSongsAsCsv() {
    auto pendingSongs = m_songDao.getSongs();
    const SongList songs = co_await pendingSongs;
    QList<QStringList> rows;
    rows.reserve(songs.size() + 1);
    rows.append({QStringLiteral("ID"), QStringLiteral("SONG NAME"), QStringLiteral("ARTIST NAME"),
                 QStringLiteral("SCORE")});
    for (const Song& song : songs)
        rows.append(song.toCsvString());
    co_return rows;
}
