/*
 * Converts songs typed as plain text, with chords above the words or in brackets, into ChordPro,
 * and counts the signs by which a format can be recognised. The note style and the use of
 * lower-case chords are settled once for the whole text, and each later test of a line takes both.
 * chordName decides what a chord is; chordLine, labelOf and the inline helpers build on it.
 * toChordPro first strips site markup, then reads a header of title and song information, then
 * converts the body from the line where the header stopped.
 */
#include "util/plain_song_text.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using PlainSongText::ChordStyle;
using PlainSongText::Flavor;

// "x2", "(x2)", "2x", "×3": by hand, since every token of every line is asked.
bool isRepeatMark(QStringView token) {
    if (token.size() >= 2 && token.front() == u'(' && token.back() == u')')
        token = token.sliced(1, token.size() - 2);
    const auto isTimes = [](QChar c) { return c == u'x' || c == u'X' || c == u'×'; };
    const auto allDigits = [](QStringView digits) {
        if (digits.isEmpty())
            return false;
        for (const QChar c : digits) {
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return false;
        }
        return true;
    };
    // One sign alone is no mark: "x", or "(x)" once its parentheses are off, has no room for a
    // digit. "(x2)" arrives here as "x2" and passes with the digits "2".
    if (token.size() < 2)
        return false;
    if (isTimes(token.front()))
        return allDigits(token.sliced(1));
    return isTimes(token.back()) && allDigits(token.chopped(1));
}

// Signs that only space out or divide chords, such as "|", "|:", "-" or "/". chordLine skips them,
// so they leave no trace in its result. An empty token is not a separator.
bool isSeparator(QStringView token) {
    for (const QChar c : token) {
        if (c != u'|' && c != u':' && c != u'/' && c != u'-' && c != u'.' && c != u'%')
            return false;
    }
    return !token.isEmpty();
}

bool isNoChord(QStringView token) {
    return token == u"N.C." || token == u"NC" || token == u"N.C" || token == u"n.c.";
}

// Appends the note's name as we spell it: "H" is B, and in German files "B" is B flat.
void appendNoteName(QString& out, QChar root, QStringView accidental, ChordStyle style) {
    // An accidental switches the German rule for "B" off, so in a German file "B" gives "Bb" and
    // "Bb" also gives "Bb", not a doubled flat. Lower-case roots come out in upper case; the
    // caller adds the minor sign.
    const QChar upper = root.toUpper();
    if (style == ChordStyle::German && accidental.isEmpty() && (upper == u'H' || upper == u'B')) {
        out += upper == u'H' ? QStringLiteral("B") : QStringLiteral("Bb");
        return;
    }
    out += upper == u'H' ? QChar(u'B') : upper;
    for (const QChar c : accidental)
        out += c == u'♯' ? QChar(u'#') : c == u'♭' ? QChar(u'b') : c;
}

struct Token {
    // Index in the line where the chord's text begins, counted from 0. merged uses it as the
    // position in the words below, so both lines must have lost the same number of leading
    // characters.
    qsizetype column = 0;
    // The chord's name as chordName spells it, or "N.C.". A repeat mark has a "*" in front
    // ("*x2"), which tells it from a chord and becomes the ChordPro annotation "[*x2]" when
    // written in brackets.
    QString text;
};

// The words of a line where they stand in it, without copying them: every line is asked.
struct TokenView {
    qsizetype column = 0;
    QStringView text;
};

// Splits at white space. The views point into the given line, so its text has to outlive the
// result. Up to 16 tokens fit without a heap allocation.
QVarLengthArray<TokenView, 16> tokensOf(QStringView line) {
    QVarLengthArray<TokenView, 16> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > start)
            tokens.append({start, line.sliced(start, i - start)});
    }
    return tokens;
}

// A chord line: every token a chord, a bar sign or a repeat mark, and one at least a chord.
// The chords and marks with their columns, or nothing for any other line.
// Whether a token can start a chord, a bar or a repeat mark: most lines of words fail here,
// before anything is looked at closely.
bool mayStartChordToken(QChar c, bool lowerCase) {
    // A coarse filter that may let too much through but must accept the first sign of whatever
    // chordLine is to recognise. "H" passes in both styles here, because chordName turns it down
    // later for English files.
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'H') || u == u'N' || u == u'|' || u == u'(' || u == u':' || u == u'/' ||
        u == u'-' || u == u'.' || u == u'%' || u == u'x' || u == u'X' || u == u'×' ||
        (u >= u'0' && u <= u'9'))
        return true;
    return lowerCase && u >= u'a' && u <= u'h';
}

std::optional<QList<Token>> chordLine(QStringView line, ChordStyle style, bool lowerCase) {
    // This pass looks only at the first sign of each token and allocates nothing. German files let
    // lower-case roots through it even when lowerCase is false; chordName still has the last word
    // on them.
    bool tokenStart = true;
    for (const QChar c : line) {
        if (c.isSpace()) {
            tokenStart = true;
            continue;
        }
        if (tokenStart && !mayStartChordToken(c, lowerCase || style == ChordStyle::German))
            return std::nullopt;
        tokenStart = false;
    }
    const auto tokens = tokensOf(line);
    QList<Token> placed;
    placed.reserve(tokens.size());
    bool anyChord = false;
    for (const TokenView& token : tokens) {
        if (isSeparator(token.text))
            continue;
        if (isRepeatMark(token.text)) {
            placed.append({token.column, u'*' + token.text.toString()});
            continue;
        }
        if (isNoChord(token.text)) {
            placed.append({token.column, QStringLiteral("N.C.")});
            continue;
        }
        // Bars written against their chords ("|D", "G|").
        QStringView bare = token.text;
        // The column has to point at the chord, not at the bar before it: "|D" at column 4 skips
        // one sign and is placed at 5. Bars at the end do not move the start and are only chopped.
        qsizetype skipped = 0;
        while (!bare.isEmpty() && bare.front() == u'|') {
            bare = bare.sliced(1);
            ++skipped;
        }
        while (!bare.isEmpty() && bare.back() == u'|')
            bare.chop(1);
        const std::optional<QString> name = PlainSongText::chordName(bare, style, lowerCase);
        if (!name)
            return std::nullopt;
        placed.append({token.column + skipped, *name});
        anyChord = true;
    }
    // Repeat marks, bars and "N.C." do not make a chord line by themselves, so a line with just
    // "x2" gives nothing.
    if (!anyChord)
        return std::nullopt;
    return placed;
}

// Words with the chords of the line above them put in at their columns, as ChordPro writes them.
// Built from the left in one string, the words padded where a chord stands past their end.
QString merged(const QList<Token>& chords, const QString& words) {
    // chordLine reads from left to right, so its columns rise and its lists take the single pass
    // further down. Lists in another order are inserted into the words one by one, starting with
    // the last.
    const bool ascending =
        std::is_sorted(chords.cbegin(), chords.cend(),
                       [](const Token& a, const Token& b) { return a.column < b.column; });
    if (!ascending) {
        QString out = words;
        for (qsizetype i = chords.size() - 1; i >= 0; --i) {
            const Token& chord = chords[i];
            if (out.size() < chord.column)
                out += QString(chord.column - out.size(), u' ');
            out.insert(chord.column, u'[' + chord.text + u']');
        }
        return out;
    }
    QString out;
    out.reserve(words.size() + chords.size() * 8);
    // How far the words, counted with their padding, have been copied. With G at 0 and C at 8 over
    // "Amazing grace", G is written at once, then the 8 characters "Amazing ", then C, and the
    // tail follows: "[G]Amazing [C]grace". The brackets go into out but never count in this
    // position, so the columns stay valid.
    qsizetype at = 0;
    for (const Token& chord : chords) {
        if (chord.column > at) {
            const qsizetype fromWords = qMax<qsizetype>(0, qMin(chord.column, words.size()) - at);
            out += QStringView(words).sliced(at, fromWords);
            // Padding up to a chord that stands past the words: over "Oh", a chord D at 5 takes 2
            // characters from the words and 3 spaces, giving "Oh   [D]".
            out += QString(chord.column - at - fromWords, u' ');
            at = chord.column;
        }
        out += u'[';
        out += chord.text;
        out += u']';
    }
    if (at < words.size())
        out += QStringView(words).sliced(at);
    return out;
}

// For chords with no words under them. The columns are ignored and one space is put between
// entries: "G    D  x2" becomes "[G] [D] [*x2]".
QString chordsOnly(const QList<Token>& chords) {
    QString out;
    for (const Token& chord : chords) {
        if (!out.isEmpty())
            out += u' ';
        out += u'[';
        out += chord.text;
        out += u']';
    }
    return out;
}

// Group 1 is the field and group 2 the value without the space around it, which may be empty.
// "Time signature: 4/4" first tries "time", finds no colon after it and goes on to the longer
// name. The pattern is compiled once for each thread, like the others here.
const QRegularExpression& headerPattern() {
    thread_local const QRegularExpression pattern(
        QStringLiteral("^\\s*(title|artist|author|key|capo|tempo|bpm|time|time signature|tuning|"
                       "copyright|ccli|album|year|composer|lyricist|duration|subtitle|flow|"
                       "keywords|difficulty|strumming)\\s*[:：]\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The fret is in group 1 for "Capo 2" or "Capo: on 3rd fret", and in group 2 for "2nd fret capo",
// so a caller has to look at both. The whole line must fit; any words after the fret make it fail.
const QRegularExpression& capoPattern() {
    thread_local const QRegularExpression pattern(
        QStringLiteral("^\\s*capo\\s*[:：]?\\s*(?:on\\s+)?(\\d+)(?:st|nd|rd|th)?"
                       "(?:\\s+fret)?\\s*$|^\\s*(\\d+)(?:st|nd|rd|th)?\\s+fret\\s+capo\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The word must open the text and be followed by a number, white space or the end: "Verse 2
// softly" fits and "Verses" does not. Since it allows any words after the space, labelOf narrows
// down what may stand there.
const QRegularExpression& sectionWordPattern() {
    thread_local const QRegularExpression pattern(
        QStringLiteral("^(?:verse|chorus|pre-?chorus|bridge|intro|outro|interlude|solo|refrain|"
                       "coda|ending|instrumental|hook|break|tag|riff|vamp|turnaround|"
                       "aメロ|bメロ|cメロ|サビ|大サビ|間奏|イントロ|アウトロ|エンディング)"
                       "(?:\\s*[0-9]+)?(?:\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& tablaturePattern() {
    // A string of tablature: "e|--0--3--|", "B|-1-", "|---5h7---".
    thread_local const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:[A-Ga-g][#b]?\\s*)?[|:]?[-0-9hpbrx/\\\\~|()*. ]*-{2,}"
                       "[-0-9hpbrx/\\\\~|()*. ]*$"));
    return pattern;
}

// Counting hyphens is cheap and spares most lines the pattern. Four are needed, and the pattern
// also wants two of them side by side, so "e|--0--3--|" with its six passes while "a-b-c-d-e"
// fails.
bool isTablature(QStringView line) {
    return line.contains(u'-') && line.count(u'-') >= 4 &&
           tablaturePattern().match(line).hasMatch();
}

// A directive line for a header line, or "" when it is none.
QString headerDirective(QStringView line) {
    if (!PlainSongText::isHeaderLine(line))
        return {};
    // The capo goes first because "Capo: 3rd fret" fits the general pattern as well, which would
    // leave the ordinal and the words in the value. Here only the digits reach toInt, giving
    // "{capo: 3}".
    if (const auto capo = capoPattern().match(line); capo.hasMatch()) {
        const QString fret = capo.captured(1).isEmpty() ? capo.captured(2) : capo.captured(1);
        return QStringLiteral("{capo: %1}").arg(fret.toInt());
    }
    const auto match = headerPattern().match(line);
    if (!match.hasMatch())
        return {};
    const QString field = match.captured(1).toLower();
    const QString value = match.captured(2);
    if (value.isEmpty())
        return {};
    if (field == u"capo") {
        // "Capo: none", "Capo: no capo".
        return {};
    }
    if (field == u"bpm")
        return QStringLiteral("{tempo: %1}").arg(value);
    if (field == u"author")
        return QStringLiteral("{artist: %1}").arg(value);
    if (field == u"time signature")
        return QStringLiteral("{time: %1}").arg(value);
    // These fields are passed on as meta entries with their own names: "Tuning: DADGAD" gives
    // "{meta: tuning DADGAD}". The fields not named in any test here keep their name as the
    // directive, in lower case.
    if (field == u"tuning" || field == u"flow" || field == u"keywords" || field == u"difficulty" ||
        field == u"strumming")
        return QStringLiteral("{meta: %1 %2}").arg(field, value);
    return QStringLiteral("{%1: %2}").arg(field, value);
}

bool looksLikeCapoWord(QStringView line) {
    return line.trimmed().startsWith(u"capo", Qt::CaseInsensitive);
}

// A section label and the repeat mark beside it, for "[Verse 1] x2", "Verse 1:", "(Intro)",
// "Chorus 2x"; and the chords after a colon ("Intro: | D | G |"). Nothing for other lines.
struct Label {
    // What to show as the section's name, including a repeat mark written directly beside it.
    // Marks among the chords in rest are still in rest.
    QString text;
    QString rest; // what follows "Label:" on the line
};

// Tries three shapes in turn: brackets, a colon, then a section word alone. Once the bracket or
// colon pattern fits, that branch decides for good and the later shapes are not tried. The same
// style and lowerCase must be given as for the rest of the text, since both decide whether "[a]"
// is a chord or a name.
std::optional<Label> labelOf(QStringView line, Flavor flavor, ChordStyle style, bool lowerCase) {
    thread_local const QRegularExpression bracketed(
        QStringLiteral("^\\s*[\\[(]([^\\]\\[()]+)[\\])]\\s*(.*?)\\s*$"));
    thread_local const QRegularExpression colon(
        QStringLiteral("^\\s*([^:：\\[\\]{}]{1,30})[:：]\\s*(.*?)\\s*$"));
    // The patterns are only tried where the line's first signs allow them.
    const QStringView start = line.trimmed();
    if (start.isEmpty())
        return std::nullopt;
    const bool mayBeBracketed = start.front() == u'[' || start.front() == u'(';
    const bool mayHaveColon = line.contains(u':') || line.contains(u'：');
    if (const auto match = mayBeBracketed ? bracketed.match(line) : QRegularExpressionMatch();
        match.hasMatch()) {
        const QString inner = match.captured(1).trimmed();
        const QString after = match.captured(2);
        // "[G]" or "(Am)" is a chord in brackets, not a section. It has to be ruled out before the
        // label is made, or a line with a single chord would turn into a comment.
        if (PlainSongText::chordName(inner, style, lowerCase) || inner.isEmpty())
            return std::nullopt;
        // Only a repeat mark may follow the bracket: "[Verse 1] x2" becomes "Verse 1 x2". With
        // other text after it, as in "[Verse] Hold on", the line is no label.
        if (after.isEmpty() || isRepeatMark(after))
            return Label{after.isEmpty() ? inner : inner + u' ' + after, {}};
        return std::nullopt;
    }
    if (const auto match = mayHaveColon ? colon.match(line) : QRegularExpressionMatch();
        match.hasMatch()) {
        const QString name = match.captured(1).trimmed();
        const QString rest = match.captured(2);
        const bool known = sectionWordPattern().match(name).hasMatch();
        // OnSong names any section with a colon; elsewhere only the usual names are labels.
        if (!known && !(flavor == Flavor::OnSong && rest.isEmpty() && name.size() <= 20))
            return std::nullopt;
        // What follows the colon has to be a chord line, so "Bridge: play softly" is no label
        // while "Intro: | D | G |" is one with "| D | G |" as its rest. This also means that a
        // non-empty rest can be read by chordLine again with the same arguments.
        if (!rest.isEmpty() && !chordLine(rest, style, lowerCase))
            return std::nullopt;
        return Label{name, rest};
    }
    // "Chorus", "Verse 2 x2": a section word alone on its line.
    if (start.size() > 40 || start.count(u' ') > 3)
        return std::nullopt;
    const QString trimmed = start.toString();
    // Group 1 is the name with its number and group 2 the repeat mark. "Verse 2 x2" splits into
    // "Verse 2" and " x2". In "Chorus 2x" the 2 is given back to the mark, because an "x" cannot
    // follow group 1 directly, so the name is "Chorus".
    thread_local const QRegularExpression bare(
        QStringLiteral("^(\\S+(?:\\s+[0-9]+)?)(\\s+\\(?(?:[xX×][0-9]+|[0-9]+[xX×])\\)?)?$"));
    if (const auto match = bare.match(trimmed);
        match.hasMatch() && sectionWordPattern().match(match.captured(1)).hasMatch() &&
        !PlainSongText::chordName(match.captured(1), style, lowerCase))
        return Label{trimmed, {}};
    return std::nullopt;
}

// Text of 1 to 16 characters in square brackets with no bracket inside. Longer text is never asked
// about as a chord and stays as typed. Testing and rewriting share this pattern, so they agree on
// what a candidate is.
const QRegularExpression& inlineChordPattern() {
    thread_local const QRegularExpression pattern(QStringLiteral("\\[([^\\]\\[]{1,16})\\]"));
    return pattern;
}

// Whether a line has a chord in brackets among other text ("[G]Amazing [C]grace").
bool hasInlineChords(QStringView line, ChordStyle style, bool lowerCase) {
    if (!line.contains(u'['))
        return false;
    auto it = inlineChordPattern().globalMatch(line);
    bool chord = false;
    while (it.hasNext()) {
        const auto match = it.next();
        const QStringView inner = match.capturedView(1);
        // An annotation such as "[*x2]" counts as well, so a line that already carries one is not
        // taken for bare words and does not get the chords of the line above.
        if (inner.startsWith(u'*') || PlainSongText::chordName(inner, style, lowerCase))
            chord = true;
    }
    return chord;
}

QString normalizedInline(const QString& line, ChordStyle style, bool lowerCase) {
    QString out;
    qsizetype last = 0;
    auto it = inlineChordPattern().globalMatch(line);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(line).sliced(last, match.capturedStart() - last);
        const std::optional<QString> name =
            PlainSongText::chordName(match.capturedView(1), style, lowerCase);
        // Brackets that hold no chord are copied unchanged. In a German file "[H7]la [Solo]"
        // becomes "[B7]la [Solo]".
        out += name ? u'[' + *name + u']' : match.captured(0);
        last = match.capturedEnd();
    }
    out += QStringView(line).sliced(last);
    return out;
}

// Site markup: [ch]G[/ch] is the chord itself; [tab]...[/tab] is a block kept as typed when it
// holds tablature, and only a wrapper around chords and words otherwise.
QStringList withoutSiteMarkup(const QStringList& lines) {
    thread_local const QRegularExpression chordTag(QStringLiteral("\\[/?ch\\]"),
                                                   QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression tabTag(QStringLiteral("\\[/?tab\\]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QStringList block;
    bool inTab = false;
    // Decides about a block as a whole: one line of tablature is enough to keep all of it between
    // tab directives, which toChordPro later copies untouched. Any other block goes out as plain
    // lines to be read for chords and words.
    const auto flush = [&] {
        bool tablature = false;
        for (const QString& line : std::as_const(block))
            tablature = tablature || isTablature(line);
        if (tablature)
            out.append(QStringLiteral("{start_of_tab}"));
        out += block;
        if (tablature)
            out.append(QStringLiteral("{end_of_tab}"));
        block.clear();
    };
    for (QString line : lines) {
        if (!line.contains(u'[')) {
            (inTab ? block : out).append(line);
            continue;
        }
        // The tags have to go before columns are measured. Each pair takes up 9 characters, which
        // would push the chords after it to the right of their words.
        line.remove(chordTag);
        const bool opens = line.contains(QStringLiteral("[tab]"), Qt::CaseInsensitive);
        const bool closes = line.contains(QStringLiteral("[/tab]"), Qt::CaseInsensitive);
        if (!opens && !closes) {
            (inTab ? block : out).append(line);
            continue;
        }
        line.remove(tabTag);
        if (opens && !inTab)
            inTab = true;
        // A line that held nothing but the closing tag is dropped. One left blank by the opening
        // tag alone stays in the block as an empty line.
        if (!line.trimmed().isEmpty() || !closes)
            block.append(line);
        if (closes) {
            flush();
            inTab = false;
        }
    }
    // A block whose closing tag never comes still has its lines waiting here, and they would be
    // lost without this.
    if (inTab)
        flush();
    return out;
}

bool lowerCaseShown(const QStringList& lines, ChordStyle style) {
    // A file earns lower-case chords by a line of two or more of them and nothing else.
    for (const QString& line : lines) {
        // A scan for a token that begins with a to h, done before the line is split, because it
        // rules out lines written wholly in capitals at little cost.
        bool lowerStart = false;
        for (qsizetype i = 0; i < line.size() && !lowerStart; ++i) {
            const char16_t u = line[i].unicode();
            lowerStart = u >= u'a' && u <= u'h' && (i == 0 || line[i - 1].isSpace());
        }
        if (!lowerStart)
            continue;
        const auto tokens = tokensOf(line);
        // A lone "a" may just as well be a word, so one token proves nothing.
        if (tokens.size() < 2)
            continue;
        const auto chords = chordLine(line, style, true);
        if (!chords)
            continue;
        // One lower-case chord among valid ones is enough: "G e" turns lower case on for the whole
        // text.
        for (const TokenView& token : tokens) {
            if (token.text.front().isLower())
                return true;
        }
    }
    return false;
}

// A code is one capital letter with an optional number: "V1" gives "Verse 1" and "C" gives
// "Chorus". Anything else, such as "Solo 2" or "V1a", is returned trimmed but otherwise as
// written.
QString openSongLabel(const QString& name) {
    thread_local const QRegularExpression code(QStringLiteral("^([VCBPTIO])\\s*([0-9]*)$"));
    const auto match = code.match(name.trimmed());
    if (!match.hasMatch())
        return name.trimmed();
    static const QHash<QString, QString> words = {
        {QStringLiteral("V"), QStringLiteral("Verse")},
        {QStringLiteral("C"), QStringLiteral("Chorus")},
        {QStringLiteral("B"), QStringLiteral("Bridge")},
        {QStringLiteral("P"), QStringLiteral("Pre-Chorus")},
        {QStringLiteral("T"), QStringLiteral("Tag")},
        {QStringLiteral("I"), QStringLiteral("Intro")},
        {QStringLiteral("O"), QStringLiteral("Outro")}};
    const QString word = words.value(match.captured(1));
    return match.captured(2).isEmpty() ? word : word + u' ' + match.captured(2);
}

} // namespace

// Takes a root, at most one accidental, a quality and an optional bass note, and gives the name in
// our spelling, or nothing if even one character does not fit. Parentheses around the whole token
// are dropped, so "(Am7)" gives "Am7".
std::optional<QString> PlainSongText::chordName(QStringView token, ChordStyle style,
                                                bool allowLowerCase) {
    if (token.size() >= 2 && token.front() == u'(' && token.back() == u')')
        token = token.sliced(1, token.size() - 2);
    // Read by hand, not by a pattern: a folder of songs asks this of every word of every line.
    const qsizetype n = token.size();
    const auto isNote = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'H') || (u >= u'a' && u <= u'h');
    };
    const auto isAccidental = [](QChar c) {
        return c == u'#' || c == u'b' || c == u'♯' || c == u'♭';
    };
    if (n == 0 || !isNote(token[0]))
        return std::nullopt;
    const QChar root = token[0];
    qsizetype i = 1;
    const qsizetype accidentalAt = i;
    if (i < n && isAccidental(token[i]))
        ++i;
    const QStringView accidental = token.sliced(accidentalAt, i - accidentalAt);
    const qsizetype qualityAt = i;
    int open = 0;
    static const QStringView words[] = {u"maj", u"min", u"dim", u"aug", u"sus", u"add"};
    while (i < n && token[i] != u'/') {
        bool word = false;
        // The words go before the single signs because "maj" begins with an "m" that is a quality
        // of its own; read sign by sign, "Cmaj7" would fail at the "a". The same strictness keeps
        // out words that begin like a chord: "Bad" stops at its "a".
        for (const QStringView w : words) {
            if (token.sliced(i).startsWith(w)) {
                i += w.size();
                word = true;
                break;
            }
        }
        if (word)
            continue;
        const QChar c = token[i];
        if (c == u'(') {
            // Counts the parentheses inside the quality. "C(add9)" closes what it opens; "C)" is
            // refused at once, and "C(add9" after the loop, when one is still open.
            ++open;
        } else if (c == u')') {
            if (open == 0)
                return std::nullopt;
            --open;
        } else if (!(c == u'm' || c == u'M' || c == u'+' || c == u'°' || c == u'ø' || c == u'Δ' ||
                     c == u'-' || isAccidental(c) ||
                     (c.unicode() >= u'0' && c.unicode() <= u'9'))) {
            return std::nullopt;
        }
        ++i;
    }
    if (open != 0)
        return std::nullopt;
    const QStringView quality = token.sliced(qualityAt, i - qualityAt);
    QChar bassRoot;
    QStringView bassAccidental;
    if (i < n) { // the bass note after "/"
        ++i;
        if (i >= n || !isNote(token[i]))
            return std::nullopt;
        bassRoot = token[i++];
        const qsizetype bassAccidentalAt = i;
        if (i < n && isAccidental(token[i]))
            ++i;
        // The bass note has to end the token: "G/B" passes, while "G/Bm" and "G/B/D" do not.
        if (i != n)
            return std::nullopt;
        if (bassRoot.isLower() && !allowLowerCase)
            return std::nullopt;
        if (bassRoot.toUpper() == u'H' && style != ChordStyle::German)
            return std::nullopt;
        bassAccidental = token.sliced(bassAccidentalAt, i - bassAccidentalAt);
    }
    const bool lower = root.isLower();
    if (lower && !allowLowerCase)
        return std::nullopt;
    // "H" is a note only in German files.
    if (root.toUpper() == u'H' && style != ChordStyle::German)
        return std::nullopt;
    QString name;
    name.reserve(token.size() + 3);
    appendNoteName(name, root, accidental, style);
    // German lower case is minor: "a" is A minor, "e7" E minor seventh.
    if (lower && style == ChordStyle::German &&
        !(quality.startsWith(u'm') && !quality.startsWith(QStringLiteral("maj"))))
        name += u'm';
    // The quality is kept as typed, after the "m" that a German lower-case root may have added:
    // "e7" gives "Em7", and "am" gives "Am" because its minor sign is already there. In "amaj7"
    // the "m" belongs to "maj", so the result is "Ammaj7".
    name += quality;
    if (!bassRoot.isNull()) {
        name += u'/';
        appendNoteName(name, bassRoot, bassAccidental, style);
    }
    return name;
}

// One convincing "H" makes the whole text German, which changes how every plain "B" in it is read.
// A text without one counts as English, even if its other chords would suit both styles.
PlainSongText::ChordStyle PlainSongText::styleOf(const QStringList& lines) {
    thread_local const QRegularExpression german(
        QStringLiteral("(?:^|\\s|\\[|\\()[Hh](?:7|m|maj|sus|dim|/|\\]|\\)|\\s|$)"));
    for (const QString& line : lines) {
        if (!line.contains(u'H') && !line.contains(u'h'))
            continue;
        // Counted only on lines of chords, or inside brackets.
        if (chordLine(line, ChordStyle::German, true) || line.contains(QStringLiteral("[H")) ||
            line.contains(QStringLiteral("[h"))) {
            // The tests above only let the line in; this one wants an "H" standing where a chord
            // would. "[Hook]" gets past them by its "[H", but the "o" after it fits nothing here,
            // so it does not make the text German.
            if (german.match(line).hasMatch())
                return ChordStyle::German;
        }
    }
    return ChordStyle::English;
}

bool PlainSongText::isHeaderLine(QStringView line) {
    // "Key: D" has its colon; "Capo 2" and "2nd fret capo" start with a "c" or a digit.
    if (!line.contains(u':') && !line.contains(u'：')) {
        const QStringView start = line.trimmed();
        if (start.isEmpty() || !(start.front() == u'c' || start.front() == u'C' ||
                                 (start.front() >= u'0' && start.front() <= u'9')))
            return false;
    }
    // Also true for lines that headerDirective turns into nothing, such as "Capo: none" or "Key:"
    // without a value. isText relies on this to keep them from being taken for a title or for
    // words under chords.
    return capoPattern().match(line).hasMatch() || headerPattern().match(line).hasMatch();
}

QString PlainSongText::normalizeChords(const QString& chordPro) {
    // Most files have neither: a bracket before a lower-case root or an "H" says they might.
    bool mayNeed = false;
    for (qsizetype i = 0; i + 1 < chordPro.size() && !mayNeed; ++i) {
        if (chordPro[i] != u'[')
            continue;
        const char16_t next = chordPro[i + 1].unicode();
        mayNeed = (next >= u'a' && next <= u'h') || next == u'H';
    }
    if (!mayNeed)
        return chordPro;
    const QStringList lines = chordPro.split(u'\n');
    const ChordStyle style = styleOf(lines);
    bool lowerCase = false;
    // In ChordPro, brackets say what a chord is; lower case needs only to be there.
    auto it = inlineChordPattern().globalMatch(chordPro);
    while (it.hasNext() && !lowerCase) {
        const auto match = it.next();
        const QStringView inner = match.capturedView(1);
        // The bracket must hold a real chord, so "[bridge]" does not switch lower case on: after
        // the "b" its "r" fits no quality.
        lowerCase = !inner.isEmpty() && inner.front().isLower() && chordName(inner, style, true);
    }
    if (style == ChordStyle::English && !lowerCase)
        return chordPro;
    QStringList out;
    out.reserve(lines.size());
    // Lines that begin with a brace are directives and are copied as they stand; only brackets in
    // the other lines are respelled.
    for (const QString& line : lines)
        out.append(line.startsWith(u'{') ? line : normalizedInline(line, style, lowerCase));
    return out.join(u'\n');
}

PlainSongText::Signs PlainSongText::signsOf(QStringView text) {
    // The sniffers of a file ask for the same text one after the other.
    thread_local QString lastText;
    thread_local Signs lastSigns;
    // The contents are compared, not the addresses, so a different view of equal text also finds
    // the result. The cache holds one text for each thread and is replaced by the next different
    // one.
    if (!lastText.isNull() && QStringView(lastText) == text)
        return lastSigns;
    Signs signs;
    const QStringList lines = text.toString().split(u'\n');
    const ChordStyle style = styleOf(lines);
    const bool lowerCase = lowerCaseShown(lines, style);
    for (const QString& raw : lines) {
        const QStringView line = QStringView(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(u'[') && (line.contains(u"[ch]", Qt::CaseInsensitive) ||
                                    line.contains(u"[tab]", Qt::CaseInsensitive)))
            ++signs.siteMarkup;
        // From here a line is counted under one sign at most, and the first that fits wins; site
        // markup above is counted in addition. The order settles overlaps: "Key: D" is a header
        // before it can be a label, and "[G]" fails as a label and ends up as an inline chord.
        if (isHeaderLine(line))
            ++signs.headerLines;
        else if (chordLine(line, style, lowerCase))
            ++signs.chordLines;
        else if (line.startsWith(u'[') && line.contains(u']') &&
                 labelOf(line, Flavor::TabSite, style, lowerCase))
            ++signs.bracketLabels;
        else if (line.endsWith(u':') && labelOf(line, Flavor::OnSong, style, lowerCase))
            ++signs.colonLabels;
        else if (hasInlineChords(line, style, lowerCase))
            ++signs.inlineChords;
    }
    lastText = text.toString();
    lastSigns = signs;
    return signs;
}

QString PlainSongText::toChordPro(const QString& text, Flavor flavor) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // This has to come before the style and the chord lines are worked out, since a line still
    // holding "[ch]" tags is not recognised as chords.
    if (flavor == Flavor::TabSite)
        lines = withoutSiteMarkup(lines);
    const ChordStyle style = styleOf(lines);
    const bool lowerCase = lowerCaseShown(lines, style);

    QStringList out;
    qsizetype i = 0;
    // Gives the index of the first line at or after from that is not blank, or lines.size() when
    // there is none.
    const auto next = [&](qsizetype from) {
        while (from < lines.size() && lines[from].trimmed().isEmpty())
            ++from;
        return from;
    };
    // Each line is looked at as chords once; the decisions below ask about lines more than once.
    QList<std::optional<QList<Token>>> chordsAt;
    chordsAt.reserve(lines.size());
    for (const QString& line : std::as_const(lines))
        chordsAt.append(flavor == Flavor::OpenSong ? std::nullopt
                                                   : chordLine(line, style, lowerCase));
    // Plain words that may be a title or stand under chords. Chords in brackets are not tested
    // here, so the callers that must exclude them also ask hasInlineChords.
    const auto isText = [&](qsizetype at) {
        const QString& line = lines[at];
        const QStringView trimmed = QStringView(line).trimmed();
        return !trimmed.isEmpty() && !trimmed.startsWith(u'{') && !chordsAt[at] &&
               !isHeaderLine(line) && !labelOf(line, flavor, style, lowerCase) &&
               !isTablature(line);
    };

    // The header: title and artist lines and the lines of song information before the body.
    if (flavor != Flavor::OpenSong) {
        bool titled = false;
        bool artistSeen = false;
        // Blank lines are stepped over and not written. When the loop breaks, i stays on the line
        // that ended the header, and the body loop begins with that same line, so nothing is lost
        // or written twice.
        for (i = next(0); i < lines.size(); i = next(i + 1)) {
            const QString line = lines[i].trimmed();
            if (const QString directive = headerDirective(line); !directive.isEmpty()) {
                titled = titled || directive.startsWith(QStringLiteral("{title"));
                artistSeen = artistSeen || directive.startsWith(QStringLiteral("{artist"));
                out.append(directive);
                continue;
            }
            if (line.startsWith(u'{') || !isText(i) || hasInlineChords(line, style, lowerCase))
                break;
            // Looks only at the line directly below; a blank line between makes this false.
            const bool nextIsText = i + 1 < lines.size() && isText(i + 1) &&
                                    !hasInlineChords(lines[i + 1], style, lowerCase);
            if (!titled) {
                thread_local const QRegularExpression byArtist(
                    QStringLiteral("^(.+?)\\s+(?:(?:chords|tab|tabs|lyrics)\\s+)?by\\s+(.+)$"),
                    QRegularExpression::CaseInsensitiveOption);
                const auto match = byArtist.match(line);
                // A line of words right over more words is a verse, not a title (tab sites).
                if (flavor == Flavor::TabSite && !match.hasMatch() && nextIsText)
                    break;
                // "Title - Artist", the way this program names its own files and reports.
                thread_local const QRegularExpression dashArtist(
                    QStringLiteral("^([^\u2013-]+?)\\s+[\u2013-]\\s+([^\u2013-]+)$"));
                const auto dashed = dashArtist.match(line);
                // "Some Song Chords by Someone" gives the title "Some Song", as the word before
                // "by" is left out of it. This form is tried before the dash. Outside tab sites
                // neither split is made and the whole line is the title.
                if (match.hasMatch() && flavor == Flavor::TabSite) {
                    out.append(QStringLiteral("{title: %1}").arg(match.captured(1)));
                    out.append(QStringLiteral("{artist: %1}").arg(match.captured(2)));
                    artistSeen = true;
                } else if (dashed.hasMatch() && flavor == Flavor::TabSite) {
                    out.append(QStringLiteral("{title: %1}").arg(dashed.captured(1)));
                    out.append(QStringLiteral("{artist: %1}").arg(dashed.captured(2)));
                    artistSeen = true;
                } else {
                    out.append(QStringLiteral("{title: %1}").arg(line));
                }
                titled = true;
                // OnSong: the artist is the line right under the title.
                if (flavor == Flavor::OnSong && !artistSeen && nextIsText &&
                    !labelOf(lines[i + 1], flavor, style, lowerCase)) {
                    // Steps over the artist line so that the loop does not meet it again. An
                    // artist given earlier in a header line prevents this, and the line is then
                    // judged on its own in the next round.
                    ++i;
                    out.append(QStringLiteral("{artist: %1}").arg(lines[i].trimmed()));
                    artistSeen = true;
                }
                continue;
            }
            thread_local const QRegularExpression byLine(QStringLiteral("^by\\s+(.+)$"),
                                                         QRegularExpression::CaseInsensitiveOption);
            // Reached once there is a title. The first "by ..." line fills a missing artist; any
            // other words end the header and belong to the song.
            if (const auto match = byLine.match(line); match.hasMatch() && !artistSeen) {
                out.append(QStringLiteral("{artist: %1}").arg(match.captured(1)));
                artistSeen = true;
                continue;
            }
            break;
        }
    }

    bool inTab = false;
    for (; i < lines.size(); ++i) {
        QString line = lines[i];
        if (flavor == Flavor::OpenSong) {
            // The first character says what the line is.
            const QChar kind = line.isEmpty() ? QChar(u' ') : line.front();
            if (kind == u';') {
                const QString comment = line.sliced(1).trimmed();
                if (!comment.isEmpty())
                    out.append(QStringLiteral("{comment: %1}").arg(comment));
                continue;
            }
            if (kind == u'[') {
                const qsizetype close = line.indexOf(u']');
                // "[V1]" becomes "{comment: Verse 1}". If the closing bracket is missing, the rest
                // of the line is taken as the name.
                out.append(
                    QStringLiteral("{comment: %1}")
                        .arg(openSongLabel(line.sliced(1, (close < 0 ? line.size() : close) - 1))));
                continue;
            }
            if (kind == u'.') {
                const QString chordText = line.sliced(1);
                const auto chords = chordLine(chordText, style, lowerCase);
                if (!chords)
                    continue;
                // A space or a verse digit marks a line of words. Both lines lose exactly one
                // leading character, which keeps their columns matched: ".G    C" over " Hold on"
                // puts C at 5 and gives "[G]Hold [C]on".
                if (i + 1 < lines.size() && !lines[i + 1].isEmpty() &&
                    (lines[i + 1].front() == u' ' || lines[i + 1].front().isDigit())) {
                    QString words = lines[++i].sliced(1);
                    // Bars and underscores in the words are taken out only after merging, because
                    // removing them earlier would shift the words against the chord columns.
                    out.append(merged(*chords, words).remove(u'|').remove(u'_'));
                } else {
                    out.append(chordsOnly(*chords));
                }
                continue;
            }
            if (!line.isEmpty() && (kind == u' ' || kind.isDigit()))
                line = line.sliced(1);
            // remove changes line itself, so the text appended is the cleaned one. A line with
            // nothing but spaces left becomes an empty line, which the trimming at the end can
            // recognise.
            out.append(line.remove(u'|').remove(u'_').trimmed().isEmpty() ? QString() : line);
            continue;
        }

        const QString trimmed = line.trimmed();
        if (trimmed == u"{start_of_tab}" || trimmed == u"{end_of_tab}") {
            inTab = trimmed == u"{start_of_tab}";
            out.append(trimmed);
            continue;
        }
        // Comes before the other tests so that nothing inside a tab block is read as chords,
        // labels or header lines, and its spacing stays.
        if (inTab) {
            out.append(line);
            continue;
        }
        if (trimmed.isEmpty()) {
            out.append(QString());
            continue;
        }
        if (trimmed.startsWith(u'{')) {
            out.append(trimmed);
            continue;
        }
        if (isTablature(line)) {
            out.append(QStringLiteral("{start_of_tab}"));
            while (i < lines.size() && isTablature(lines[i]))
                out.append(lines[i++]);
            // The inner loop stops on the first line that is not tablature, and the outer loop
            // will step forward again. Without this step back that line would be skipped.
            --i;
            out.append(QStringLiteral("{end_of_tab}"));
            continue;
        }
        if (const QString directive = headerDirective(trimmed); !directive.isEmpty()) {
            out.append(directive);
            continue;
        }
        // Short capo lines that gave no directive are left out of the song, for example "Capo:
        // none". From 20 characters on, the line is kept, as it may be words that happen to begin
        // this way.
        if (looksLikeCapoWord(trimmed) && trimmed.size() < 20)
            continue;
        if (const auto label = labelOf(line, flavor, style, lowerCase)) {
            QString text = label->text;
            QList<Token> chords;
            if (!label->rest.isEmpty()) {
                // labelOf accepted this rest by the same call, so there is a value to take. For
                // "Intro: | D | G | x2" the mark moves to the label and the chords follow on their
                // own line: "{comment: Intro x2}", then "[D] [G]".
                const QList<Token> rest = chordLine(label->rest, style, lowerCase).value();
                for (const Token& token : rest) {
                    if (token.text.startsWith(u'*'))
                        text += u' ' + token.text.sliced(1);
                    else
                        chords.append(token);
                }
            }
            out.append(QStringLiteral("{comment: %1}").arg(text));
            if (!chords.isEmpty())
                out.append(chordsOnly(chords));
            continue;
        }
        if (std::optional<QList<Token>> chords = chordsAt[i]) {
            // A repeat mark on the chords right under a label goes beside the label.
            if (!out.isEmpty() && out.back().startsWith(QStringLiteral("{comment: "))) {
                QStringList marks;
                // Goes backwards because removeAt shifts the entries after it, and these have been
                // visited already. Prepending puts the marks back into their order on the line.
                for (qsizetype c = chords->size() - 1; c >= 0; --c) {
                    if ((*chords)[c].text.startsWith(u'*')) {
                        marks.prepend((*chords)[c].text.sliced(1));
                        chords->removeAt(c);
                    }
                }
                if (!marks.isEmpty())
                    out.back().insert(out.back().size() - 1, u' ' + marks.join(u' '));
                if (chords->isEmpty())
                    continue;
            }
            // Chords join the line below only if it is bare words, and that line is then used up.
            // Over a blank line, a label or more chords they stand alone, which keeps instrumental
            // passages apart.
            if (i + 1 < lines.size() && isText(i + 1) &&
                !hasInlineChords(lines[i + 1], style, lowerCase)) {
                out.append(merged(*chords, lines[++i]).trimmed());
            } else {
                out.append(chordsOnly(*chords));
            }
            continue;
        }
        out.append(hasInlineChords(line, style, lowerCase)
                       ? normalizedInline(line, style, lowerCase)
                       : line);
    }
    // Empty lines at the end are dropped and one line break is added, so a text with no content
    // gives just "\n".
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out.join(u'\n') + u'\n';
}
