#pragma once

#include "util/song_format.h"

// Songs copied from chord and tab web sites: a title line ("Song chords by Artist"), "Capo 2",
// "Key: D", "[Verse 1] x2" labels, "Intro: | D | G |", chords over the words, and the sites'
// [ch]G[/ch] and [tab]...[/tab] markup.
namespace TabTextReader {

SongFormat::Read read(const QString& text, const QString& baseName);
int sniff(QStringView text);

} // namespace TabTextReader
