#include "services/song_service.h"

#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/sort_keys.h"

#include <QCoroFuture>
#include <QHash>
#include <QSet>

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

QFuture<Song> SongService::getPreviousSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getPreviousSongInPlaylist(playlistId, itemSort);
}

QFuture<Song> SongService::getNextSongInPlaylist(const QString& playlistId, qint64 itemSort) {
    return m_songDao.getNextSongInPlaylist(playlistId, itemSort);
}

QCoro::Task<qint64> SongService::createSong(QString songId, QString songName, QString artistName,
                                            QString source) {
    // The maximum key is read in the insert's own transaction, so that another window or an
    // import running at the same time cannot take the same key.
    auto pendingInsert = m_songDao.createSongOnTop(Song{songId, songName, artistName, source, 0});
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
        m_songDao.createSongOnTop(Song{songId, songName, artistName, source, 0});
        co_return 1;
    }
    m_songDao.update(Song{songId, songName, artistName, source, found.itemSort});
    co_return 0;
}

QCoro::Task<QList<int>> SongService::updateSongsFromCsv(SongList songs) {
    // Every lookup is issued before the first is awaited: one wait for the whole run instead of
    // one per row.
    QHash<QString, QFuture<Song>> lookups;
    for (const Song& song : songs) {
        if (!lookups.contains(song.songId))
            lookups.insert(song.songId, m_songDao.getSongById(song.songId));
    }
    for (auto& lookup : lookups) {
        auto pending = lookup;
        co_await pending;
    }

    // A later row with an id that an earlier row created updates that song.
    QSet<QString> created;
    QList<int> results;
    results.reserve(songs.size());
    for (const Song& song : songs) {
        const bool known = created.contains(song.songId) ||
                           !lookups.value(song.songId).result().isEmpty(); // rethrows a failure
        results.append(known ? 0 : 1);
        if (!known)
            created.insert(song.songId);
    }

    // Issued in one go, with no suspension in between, so no other write joins the transaction.
    // A new song takes the largest key plus one inside the transaction, which holds the write
    // lock, so another program adding songs meanwhile cannot take the same key; an update keeps
    // the song's key as it stands then.
    auto pendingWrites = m_db.grouped([&] {
        for (qsizetype i = 0; i < songs.size(); ++i) {
            if (results.at(i) == 1)
                m_songDao.createSongOnTop(songs.at(i));
            else
                m_songDao.updateContent(songs.at(i));
        }
    });
    co_await pendingWrites;
    co_return results;
}

QCoro::Task<> SongService::deleteSong(QString songId) {
    m_db.grouped([&] {
        m_songDao.deleteSong(songId);
        m_relateSongToPlaylistDao.deletebySongId(songId);
    });

    // Issued after the group's commit (or rollback), so it sees the song gone (or still there).
    auto pendingRest = m_songDao.getSongsAsc();
    const SongList rest = co_await pendingRest;
    if (rest.isEmpty())
        co_return;
    m_db.grouped([&] {
        SortKeys::bottomUp(rest,
                           [&](const Song& s, qint64 key) { m_songDao.updateSort(s.songId, key); });
    });
}

void SongService::reorderSongs(const SongList& songs) {
    if (songs.isEmpty())
        return;
    m_db.grouped([&] {
        SortKeys::topDown(songs,
                          [&](const Song& s, qint64 key) { m_songDao.updateSort(s.songId, key); });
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
