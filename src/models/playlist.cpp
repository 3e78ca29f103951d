/*
 * Turns a playlist into a map keyed by column name and back; reading throws RecordError when a
 * column is missing, NULL or mistyped.
 */
#include "models/playlist.h"

#include "models/row_reader.h"

QVariantMap Playlist::toDatabaseJson() const {
    return {{QStringLiteral("playlistId"), playlistId},
            {QStringLiteral("name"), name},
            {QStringLiteral("itemSort"), itemSort}};
}

Playlist Playlist::fromDatabaseJson(const QVariantMap& row) {
    return Playlist{RowReader::text(row, QStringLiteral("playlistId")),
                    RowReader::text(row, QStringLiteral("name")),
                    RowReader::integer(row, QStringLiteral("itemSort"))};
}
