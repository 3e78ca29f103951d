/*
 * Turns pasted chords-over-words text into the app's markup, one line at a time, and judges
 * whether a text has that layout. Each line is split at white space and its tokens are tested
 * against anchored patterns, so one ordinary word is enough to stop a line from being a chord
 * line. The conversion tries chord line, bracketed chords and section label in that order, and
 * what is left becomes a text line through ChordPro::asTextLine. The functions share nothing but
 * patterns compiled on first use.
 */
#include "util/chords_over_words.h"

#include "util/chordpro.h"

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

QString ChordsOverWords::toMarkup(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(u'\n');
    // A final line end would otherwise leave an empty last element and add a blank line to the
    // result.
    if (normalised.endsWith(u'\n'))
        lines.removeLast();

    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (isChordLine(line)) {
            QString chords;
            for (const QString& token : tokens(line)) {
                // Repeats get a cell of their own and separators vanish: "| C  G | x2" becomes
                // "[C][G][x2]". The column positions over the words are lost.
                if (isChordToken(token) || repeatPattern().match(token).hasMatch())
                    chords += u'[' + token + u']';
            }
            out.append(chords);
            // The words under the chords, unless the next line is no words of its own.
            if (i + 1 < lines.size()) {
                const QString& next = lines.at(i + 1);
                if (!isBlank(next) && !isChordLine(next) && sectionLabel(next).isEmpty()) {
                    out.append(ChordPro::asTextLine(next));
                    // The words are already written; without this step the loop would write them a
                    // second time.
                    ++i;
                }
            }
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
