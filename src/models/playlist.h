#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One row of table `playlists`; empty `playlistId` means "not found".
struct Playlist {
    QString playlistId;
    QString name;
    qint64 itemSort = 0;

    bool isEmpty() const { return playlistId.isEmpty(); }

    QVariantMap toDatabaseJson() const;
    static Playlist fromDatabaseJson(const QVariantMap& row);

    friend bool operator==(const Playlist&, const Playlist&) = default;
};

using PlaylistList = QList<Playlist>;
