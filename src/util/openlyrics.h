#pragma once

#include "util/song_format.h"

// OpenLyrics XML, the song format of OpenLP and other worship software: the title, the authors,
// the key and tempo, verses in the order that verseOrder gives, and the chords of 0.8
// (<chord name="Am7"/>) and 0.9 (<chord root="A" structure="m7"/>, also around words).
namespace OpenLyrics {

SongFormat::Read read(const QString& text, const QString& baseName);
int sniff(QStringView text);

// One song as an OpenLyrics 0.8 document, verses named after our section labels.
QString write(const ChordPro::Song& song);

} // namespace OpenLyrics
