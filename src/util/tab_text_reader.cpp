/*
 * Reads chord and tab site text by turning it into ChordPro for that reader, and scores how
 * clearly a text shows such signs.
 */
#include "util/tab_text_reader.h"

#include "util/plain_song_text.h"

SongFormat::Read TabTextReader::read(const QString& text, const QString& baseName) {
    const ChordPro::ReadResult songs =
        ChordPro::read(PlainSongText::toChordPro(text, PlainSongText::Flavor::TabSite), baseName);
    return {songs.songs, ChordPro::droppedSummary(songs), {}};
}

int TabTextReader::sniff(QStringView text) {
    const PlainSongText::Signs signs = PlainSongText::signsOf(text);
    // At 90, SongFormats::of() tries no later sniffer.
    if (signs.siteMarkup > 0)
        return 90;
    if (signs.chordLines == 0)
        return 0;
    return signs.bracketLabels > 0 || signs.headerLines > 0 ? 50 : 0;
}
