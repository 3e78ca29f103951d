#pragma once

#include "util/song_format.h"

// OpenSong's song files: XML with the title, author, key and capo as elements and the song in
// <lyrics>, where "." starts a chord line, " " a line of words, "[V1]" a section and ";" a
// comment.
namespace OpenSongReader {

SongFormat::Read read(const QString& text, const QString& baseName);
int sniff(QStringView text);

} // namespace OpenSongReader
