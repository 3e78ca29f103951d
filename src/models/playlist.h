/*
 * Moves one playlist between its fields and a database row. Both conversions run through the
 * single column declaration in table(), so writing and reading agree on names and types, and
 * reading throws RecordError for a missing, NULL or mistyped column.
 */
#pragma once

#include "models/record_columns.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One row of table `playlists`; empty `playlistId` means "not found".
struct Playlist {
    QString playlistId;
    QString name;
    qint64 itemSort = 0;

    // Table `playlists`, column for field.
    static const Records::Table<Playlist>& table() {
        // Built on the first call and shared by reference afterwards.
        static const Records::Table<Playlist> playlists{"playlists",
                                                        {
                                                            {"playlistId", &Playlist::playlistId},
                                                            {"name", &Playlist::name},
                                                            {"itemSort", &Playlist::itemSort},
                                                        }};
        return playlists;
    }

    bool isEmpty() const { return playlistId.isEmpty(); }

    QVariantMap toDatabaseJson() const { return table().toRow(*this); }
    static Playlist fromDatabaseJson(const QVariantMap& row) { return table().fromRow(row); }

    // Compares itemSort too, so a moved playlist is unequal.
    friend bool operator==(const Playlist&, const Playlist&) = default;
};

using PlaylistList = QList<Playlist>;
