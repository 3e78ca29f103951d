#pragma once

#include <QString>
#include <QVariantMap>

// One row of table `relate_song_to_playlist`: a song's membership in a playlist, with its
// position key (`itemSort`) and key shift in semitones (`songKey`).
struct RelateSongToPlaylist {
    QString songId;
    QString playlistId;
    qint64 songKey = 0;
    qint64 itemSort = 0;

    bool isEmpty() const { return songId.isEmpty(); }

    QVariantMap toDatabaseJson() const;
    static RelateSongToPlaylist fromDatabaseJson(const QVariantMap& row);

    friend bool operator==(const RelateSongToPlaylist&, const RelateSongToPlaylist&) = default;
};
