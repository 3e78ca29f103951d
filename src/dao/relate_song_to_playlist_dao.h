#pragma once

#include "models/relate_song_to_playlist.h"

#include <QFuture>

#include <optional>
#include <utility>

class DatabaseProvider;

// The only code that reads and writes table `relate_song_to_playlist`. A membership is
// addressed by the pair (playlistId, songId), always in that order.
class RelateSongToPlaylistDao {
public:
    explicit RelateSongToPlaylistDao(DatabaseProvider& db)
        : m_db(db) {}

    QFuture<qint64> createRelation(const RelateSongToPlaylist& relation);
    // Fails when the pair is not stored: there is no empty membership to fall back on.
    QFuture<RelateSongToPlaylist> getRelation(const QString& playlistId, const QString& songId);
    // Every membership of the playlist, in the playlist's order.
    QFuture<QList<RelateSongToPlaylist>> getRelationsByPlaylistId(const QString& playlistId);
    QFuture<int> updateSongKey(const QString& playlistId, const QString& songId, qint64 songKey);
    // The capo fret, or none for the song's own.
    QFuture<int> updateSongCapo(const QString& playlistId, const QString& songId,
                                std::optional<qint64> capo);
    // Both in one statement, as the key dialog saves them.
    QFuture<int> updateSongKeyAndCapo(const QString& playlistId, const QString& songId,
                                      qint64 songKey, std::optional<qint64> capo);
    // Sets the position key of each (songId, itemSort) pair of the playlist, in one job; a
    // membership that already holds its key is not rewritten. Yields the number
    // of rows rewritten.
    QFuture<int> updateSorts(const QString& playlistId,
                             const QList<std::pair<QString, qint64>>& keys);
    QFuture<int> deletebyPlaylistId(const QString& playlistId);
    QFuture<int> deletebySongId(const QString& songId);
    // Makes `relations` the playlist's whole membership: pairs no longer listed go, listed pairs
    // that are stored keep their stored key shift and capo (the given ones are for new pairs),
    // and every listed pair takes its given position key. Yields the number of members written.
    QFuture<int> replacePlaylistMembers(const QString& playlistId,
                                        const QList<RelateSongToPlaylist>& relations);

private:
    DatabaseProvider& m_db;
};
