/*
 * Converts a song to and from its row map, and to the fields of one CSV row.
 */
#include "models/song.h"

#include "models/row_reader.h"

QVariantMap Song::toDatabaseJson() const {
    return {{QStringLiteral("songId"), songId},
            {QStringLiteral("songName"), songName},
            {QStringLiteral("artistName"), artistName},
            {QStringLiteral("source"), source},
            {QStringLiteral("itemSort"), itemSort}};
}

Song Song::fromDatabaseJson(const QVariantMap& row) {
    // Artist and source may be NULL and then read as empty text; NULL in another column throws
    // RecordError.
    return Song{RowReader::text(row, QStringLiteral("songId")),
                RowReader::text(row, QStringLiteral("songName")),
                RowReader::nullableText(row, QStringLiteral("artistName")),
                RowReader::nullableText(row, QStringLiteral("source")),
                RowReader::integer(row, QStringLiteral("itemSort"))};
}

// The order here is the column order; itemSort is not exported.
QStringList Song::toCsvString() const {
    return {songId, songName, artistName, source};
}
