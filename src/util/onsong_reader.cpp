/*
 * Reads OnSong text by rewriting it as ChordPro for the shared reader, and scores a text as OnSong
 * by the signs counted in it.
 */
#include "util/onsong_reader.h"

#include "util/plain_song_text.h"

SongFormat::Read OnSongReader::read(const QString& text, const QString& baseName) {
    const ChordPro::ReadResult songs =
        ChordPro::read(PlainSongText::toChordPro(text, PlainSongText::Flavor::OnSong), baseName);
    return {songs.songs, ChordPro::droppedSummary(songs), {}};
}

int OnSongReader::sniff(QStringView text) {
    const PlainSongText::Signs signs = PlainSongText::signsOf(text);
    // Site markup, or more bracket labels than colon labels, rules this format out.
    if (signs.siteMarkup > 0 || signs.bracketLabels > signs.colonLabels)
        return 0;
    // Named sections with a colon, beside song information or chords in the words.
    if (signs.colonLabels > 0 && (signs.headerLines > 0 || signs.inlineChords > 0))
        return 75;
    return signs.colonLabels > 0 && signs.chordLines > 0 ? 40 : 0;
}
