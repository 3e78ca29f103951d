#pragma once

#include <QString>

// Text pasted into a song's markup. ChordPro and chords-over-words text read as it is would lose
// words (a line with a chord in brackets shows only its chords) or show chords as words, so it is
// converted by the same readers as an imported file. Anything that our markup already shows in
// full is left exactly as it is: a paste of our own markup is never changed.
namespace MarkupPaste {

enum class Kind { Markup, ChordPro, ChordsOverWords };

// What the text is, deciding for our markup whenever in doubt:
//   - ChordPro when a line is one of its directives (any but a comment), or when a line that our
//     markup takes as chords has words beside its brackets ("[C]Twinkle, [F]little");
//   - chords over words when a line of plain chord names stands over a line of words and no line
//     is our own chord line ("[C][G|D]"), comment line or page break;
//   - our markup otherwise, and always for markup that asks for lyric lines ("{chords: inline}").
Kind kindOf(const QString& text);

// The text as it goes into the markup: converted for ChordPro and chords over words, unchanged
// otherwise. Several ChordPro songs follow each other, each on a new page. Chords over their
// words come as lyric lines with the song's "{chords: inline}" switch first, unless `lyricLines`
// is false (a song whose own lines would change under the switch): then each is a chord line over
// a text line.
QString toMarkup(const QString& text, bool lyricLines = true);

} // namespace MarkupPaste
