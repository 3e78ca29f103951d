#pragma once

#include "util/song_format.h"

// OnSong's text: the title on the first line, the artist on the next, "Key: D" and the like,
// sections named "Verse 1:", chords in brackets inside the words or over them.
namespace OnSongReader {

SongFormat::Read read(const QString& text, const QString& baseName);
int sniff(QStringView text);

} // namespace OnSongReader
