#include "util/chords_over_words.h"

#include "util/chordpro.h"
#include "util/sheet_markup.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QRegularExpression& chordPattern() {
    // Root, accidental, quality (letters of the usual names, digits, signs, parentheses), then an
    // optional bass note; the whole may stand in parentheses.
    static const QRegularExpression pattern = [] {
        // An inner "(" matches only if a ")" follows later, as in "C7(b9)". The outer parentheses
        // need not balance: "(G C)" is split into "(G" and "C)", and both must pass as chords.
        // Matching is case-sensitive, which keeps "m" and "M" apart.
        QRegularExpression re(QStringLiteral(
            "^\\(?[A-G](?:#|b|♯|♭)?"
            "(?:maj|min|dim|aug|sus|add|m|M|\\+|°|ø|Δ|[0-9]|#|b|♯|♭|-|\\((?=[^)]*\\)))*\\)?"
            "(?:/[A-G](?:#|b|♯|♭)?)?\\)?$"));
        re.optimize();
        return re;
    }();
    return pattern;
}

const QRegularExpression& repeatPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\(?[xX×][0-9]+\\)?$|^\\(?[0-9]+[xX×]\\)?$"));
    return pattern;
}

bool isNoChord(QStringView token) {
    return token == u"N.C." || token == u"NC" || token == u"N.C" || token == u"n.c.";
}

// Bar and repeat signs and the like, which separate chords but are not shown.
bool isSeparator(QStringView token) {
    for (const QChar c : token) {
        if (c != u'|' && c != u':' && c != u'/' && c != u'-' && c != u'.' && c != u'%')
            return false;
    }
    // An empty token passes the loop untested, so it is refused here.
    return !token.isEmpty();
}

QStringList tokens(QStringView line) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return line.toString().split(space, Qt::SkipEmptyParts);
}

bool isBlank(QStringView line) {
    return line.trimmed().isEmpty();
}

// The word must end the text or be followed by white space: "Verse 1" matches, "Tagged" does not.
const QRegularExpression& sectionWordPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:verse|chorus|pre-?chorus|bridge|intro|outro|interlude|solo|refrain|"
                       "coda|ending|instrumental|hook|break|tag|riff|"
                       "aメロ|bメロ|cメロ|サビ|大サビ|間奏|イントロ|アウトロ|エンディング)"
                       "(?:\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The chord names of a line made only of chords in brackets ("[Am]  [G]"), or nothing.
QStringList bracketedChords(QStringView line) {
    // All or nothing: one bracket that holds no chord, or text between brackets, discards the
    // names already collected. A blank line also gives an empty list.
    QStringList chords;
    QStringView rest = line.trimmed();
    while (!rest.isEmpty()) {
        if (rest.front() != u'[')
            return {};
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return {};
        const QStringView chord = rest.sliced(1, close - 1);
        if (!ChordsOverWords::isChordToken(chord))
            return {};
        chords.append(chord.toString());
        rest = rest.sliced(close + 1).trimmed();
    }
    return chords;
}

} // namespace

bool ChordsOverWords::isChordToken(QStringView token) {
    if (token.isEmpty())
        return false;
    return isNoChord(token) || chordPattern().match(token.toString()).hasMatch();
}

bool ChordsOverWords::isChordLine(QStringView line) {
    // Separators and repeats are tolerated but never set this, so "| x2 |" alone is no chord line,
    // while "| C / G | x2" is.
    bool chord = false;
    for (const QString& token : tokens(line)) {
        if (isChordToken(token))
            chord = true;
        else if (!isSeparator(token) && !repeatPattern().match(token).hasMatch())
            return false;
    }
    return chord;
}

QString ChordsOverWords::sectionLabel(QStringView line) {
    const QStringView trimmed = line.trimmed();
    // Lengths are in UTF-16 units after trimming; the upper limit keeps long bracketed sentences
    // as words.
    if (trimmed.size() < 2 || trimmed.size() > 40)
        return {};
    const QChar first = trimmed.front();
    const QChar last = trimmed.back();
    if ((first == u'[' && last == u']') || (first == u'(' && last == u')')) {
        const QStringView inner = trimmed.sliced(1, trimmed.size() - 2).trimmed();
        // A bracket inside means several groups, as in "[C] [G]", and chords inside mean music, so
        // neither is a heading.
        if (inner.isEmpty() || inner.contains(first) || inner.contains(last) || isChordLine(inner))
            return {};
        return inner.toString();
    }
    if (last == u':' || last == u'：') {
        const QStringView inner = trimmed.chopped(1).trimmed();
        // A colon alone is weak evidence, so a known section word is required: "Chorus:" gives
        // "Chorus", but "She said:" stays words.
        if (sectionWordPattern().match(inner.toString()).hasMatch())
            return inner.toString();
    }
    return {};
}

namespace {

// How many columns a character takes in the fixed-width text such songs are typed in: East Asian
// wide and full-width characters two, combining marks none, the rest one.
int columns(QChar c) {
    const char32_t u = c.unicode();
    if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
        return 0;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0x303E) ||
                      (u >= 0x3041 && u <= 0x33FF) || (u >= 0x3400 && u <= 0x4DBF) ||
                      (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xA000 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

struct PlacedChord {
    qsizetype column = 0;
    QString name;
};

// The chord tokens of a chord line with the column each starts at.
QList<PlacedChord> placedChords(QStringView line) {
    QList<PlacedChord> chords;
    qsizetype column = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            column += line[i] == u'\t' ? 8 - column % 8 : 1;
            ++i;
            continue;
        }
        const qsizetype start = i;
        const qsizetype startColumn = column;
        while (i < line.size() && !line[i].isSpace()) {
            column += columns(line[i]);
            ++i;
        }
        const QStringView token = line.sliced(start, i - start);
        if (ChordsOverWords::isChordToken(token) || repeatPattern().match(token).hasMatch())
            chords.append({startColumn, token.toString()});
    }
    return chords;
}

// The words with each chord before the character under it, as a lyric line of ours; a chord past
// the words' end stands after them, with spaces for the columns between.
QString lyricLine(QStringView chordLine, QStringView words) {
    const QList<PlacedChord> chords = placedChords(chordLine);
    QString out;
    out.reserve(words.size() + chordLine.size() + 2 * chords.size());
    qsizetype column = 0;
    qsizetype i = 0;
    for (const PlacedChord& chord : chords) {
        while (i < words.size() && column + columns(words[i]) <= chord.column) {
            column += words[i] == u'\t' ? 8 - column % 8 : columns(words[i]);
            out += words[i];
            ++i;
        }
        if (i >= words.size()) {
            for (; column < chord.column; ++column)
                out += u' ';
        }
        out += u'[' + chord.name + u']';
    }
    out += words.sliced(i);
    return out;
}

// A line of guitar tablature: a string's name, then bars, dashes and frets ("e|--3--0--|").
bool isTabLine(QStringView line) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[A-Ga-g][#b]?\\s*[|:][-0-9|:hpbrtxXsv/\\\\~().^*=<>\\s]*$"));
    return line.count(u'-') >= 3 && pattern.match(line.toString()).hasMatch();
}

// Words of a line under a chord line would take our markup's signs for their own.
QString wordsLine(const QString& line) {
    QString text = line;
    text.replace(u'[', u'［').replace(u']', u'］');
    if (SheetMarkup::commentText(text) || SheetMarkup::parseDirective(text))
        text.replace(u'{', u'｛').replace(u'}', u'｝');
    return text;
}

} // namespace

QString ChordsOverWords::toMarkup(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(u'\n');
    if (normalised.endsWith(u'\n'))
        lines.removeLast();

    QStringList out;
    out.reserve(lines.size() + 1);
    bool lyrics = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (isTabLine(line)) {
            out.append(QStringLiteral("{start_of_tab}"));
            for (; i < lines.size() &&
                   (isTabLine(lines.at(i)) ||
                    (!isBlank(lines.at(i)) && i + 1 < lines.size() && isTabLine(lines.at(i + 1))));
                 ++i)
                out.append(lines.at(i));
            --i;
            out.append(QStringLiteral("{end_of_tab}"));
            continue;
        }
        if (isChordLine(line)) {
            // The words under the chords, unless the next line is no words of its own.
            if (i + 1 < lines.size()) {
                const QString& next = lines.at(i + 1);
                if (!isBlank(next) && !isChordLine(next) && sectionLabel(next).isEmpty() &&
                    !isTabLine(next)) {
                    out.append(lyricLine(line, wordsLine(next)));
                    lyrics = true;
                    ++i;
                    continue;
                }
            }
            QStringList chords;
            for (const PlacedChord& chord : placedChords(line))
                chords.append(chord.name);
            out.append(u'[' + chords.join(QStringLiteral("][")) + u']');
            continue;
        }
        if (const QStringList chords = bracketedChords(line); !chords.isEmpty()) {
            out.append(u'[' + chords.join(QStringLiteral("][")) + u']');
            continue;
        }
        const QString label = sectionLabel(line);
        if (!label.isEmpty()) {
            out.append(QStringLiteral("{comment:") + label + u'}');
            continue;
        }
        out.append(ChordPro::asTextLine(line));
    }
    // Chords over their words keep their places only in a song that reads lyric lines.
    if (lyrics)
        out.prepend(QStringLiteral("{chords: inline}"));
    return out.join(u'\n');
}

bool ChordsOverWords::looksLikeChordsOverWords(const QString& text) {
    const QStringList lines = text.split(u'\n');
    // Stops one short of the end, since the last line has nothing under it; a single line
    // therefore gives false.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (isChordLine(lines.at(i)) && !isBlank(lines.at(i + 1)) && !isChordLine(lines.at(i + 1)))
            return true;
    }
    return false;
}
