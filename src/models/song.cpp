/*
 * Lays a song out as raw CSV fields, without quoting them.
 */
#include "models/song.h"

QStringList Song::toCsvString() const {
    return {songId, songName, artistName, source};
}
