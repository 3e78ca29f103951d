#pragma once

#include <QString>
#include <QStringView>

// Plain text with a line of chord names over each line of words, as songs are found on the web.
// A line whose every token is a chord name (bar signs, "/", "-", "x2" and "N.C." allowed among
// them) is a chord line; with the words under it, the pair becomes our chord line and the text
// line. Lines such as "[Verse 1]", "Chorus:" and "(Intro)" become comment lines.
namespace ChordsOverWords {

// A chord name such as "C", "F#m7", "Bbmaj7/D", "Asus4", "(G)" or "N.C.".
bool isChordToken(QStringView token);

// Every token a chord name or a bar or repeat sign, and at least one a chord name.
bool isChordLine(QStringView line);

// A section heading, as the comment text to show, or "" for any other line.
QString sectionLabel(QStringView line);

// The text as our markup.
QString toMarkup(const QString& text);

// Whether the text holds at least one chord line with words under it.
bool looksLikeChordsOverWords(const QString& text);

} // namespace ChordsOverWords
