#pragma once

#include "models/record_columns.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One row of table `relate_song_to_playlist`: a song's membership in a playlist, with its
// position key (`itemSort`), key shift in semitones (`songKey`) and capo fret (`capo`).
struct RelateSongToPlaylist {
    QString songId;
    QString playlistId;
    qint64 songKey = 0;
    qint64 itemSort = 0;
    // The capo fret (0-11) the set plays the song with; none (NULL) leaves it to the song's own
    // {capo}.
    std::optional<qint64> capo;

    // Table `relate_song_to_playlist`, column for field. The row map follows the fields' order;
    // the table itself was created with playlistId first, which nothing here depends on.
    static const Records::Table<RelateSongToPlaylist>& table() {
        static const Records::Table<RelateSongToPlaylist> relations{
            "relate_song_to_playlist",
            {
                {"songId", &RelateSongToPlaylist::songId},
                {"playlistId", &RelateSongToPlaylist::playlistId},
                {"songKey", &RelateSongToPlaylist::songKey},
                {"itemSort", &RelateSongToPlaylist::itemSort},
                {"capo", &RelateSongToPlaylist::capo},
            }};
        return relations;
    }

    bool isEmpty() const { return songId.isEmpty(); }

    QVariantMap toDatabaseJson() const { return table().toRow(*this); }
    static RelateSongToPlaylist fromDatabaseJson(const QVariantMap& row) {
        return table().fromRow(row);
    }

    friend bool operator==(const RelateSongToPlaylist&, const RelateSongToPlaylist&) = default;
};
