/*
 * Converts a song's playlist membership to and from a row map, with RecordError thrown for a bad
 * column.
 */
#include "models/relate_song_to_playlist.h"

#include "models/row_reader.h"

QVariantMap RelateSongToPlaylist::toDatabaseJson() const {
    return {{QStringLiteral("songId"), songId},
            {QStringLiteral("playlistId"), playlistId},
            {QStringLiteral("songKey"), songKey},
            {QStringLiteral("itemSort"), itemSort}};
}

RelateSongToPlaylist RelateSongToPlaylist::fromDatabaseJson(const QVariantMap& row) {
    // Values follow the struct's field order: swapping the two integers would still compile and
    // mix up key and position.
    return RelateSongToPlaylist{RowReader::text(row, QStringLiteral("songId")),
                                RowReader::text(row, QStringLiteral("playlistId")),
                                RowReader::integer(row, QStringLiteral("songKey")),
                                RowReader::integer(row, QStringLiteral("itemSort"))};
}
