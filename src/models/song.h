#pragma once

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

    bool isEmpty() const { return songId.isEmpty(); }

    QVariantMap toDatabaseJson() const;
    static Song fromDatabaseJson(const QVariantMap& row);
    // songId, songName, artistName, source: one row of the CSV export.
    QStringList toCsvString() const;

    friend bool operator==(const Song&, const Song&) = default;
};

using SongList = QList<Song>;
