#pragma once

#include "models/record_columns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One row of table `songs`. The empty song (empty `songId`) stands for "not found" and for a
// screen's song before its load has finished.
struct Song {
    QString songId;
    QString songName;
    QString artistName;
    QString source;
    qint64 itemSort = 0;

    // Table `songs`, column for field: rows, row maps and statements are all made from this.
    static const Records::Table<Song>& table() {
        static const Records::Table<Song> songs{
            "songs",
            {
                {"songId", &Song::songId},
                {"songName", &Song::songName},
                {"artistName", &Song::artistName, Records::Null::AsEmpty},
                {"source", &Song::source, Records::Null::AsEmpty},
                {"itemSort", &Song::itemSort},
            }};
        return songs;
    }

    bool isEmpty() const { return songId.isEmpty(); }

    QVariantMap toDatabaseJson() const { return table().toRow(*this); }
    static Song fromDatabaseJson(const QVariantMap& row) { return table().fromRow(row); }
    // songId, songName, artistName, source: one row of the CSV export.
    QStringList toCsvString() const;

    friend bool operator==(const Song&, const Song&) = default;
};

using SongList = QList<Song>;
