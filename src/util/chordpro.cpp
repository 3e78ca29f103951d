/*
 * Reads ChordPro text into songs in the program's own page markup and writes that markup back as
 * ChordPro. Reading sends each line through Reader, which applies directives and passes grid and
 * lyric lines to helpers that add finished markup lines to a SongBuilder; finishSong() turns the
 * builder into a song at a new-song directive and at the end of the text. Writing cuts the source
 * into pages and lines by the layout's own rules and wraps chord lines in grids and awkward text
 * in tabs. Both directions depend on classify() agreeing with how the layout reads a line.
 */
#include "util/chordpro.h"

#include "util/chord_source_util.h"
#include "util/chords_over_words.h"

#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace {

// SongBuilder::take() joins lines with a line feed, and this text followed by that feed is the
// separator at which the layout splits pages.
const QString pageBreakLine = QStringLiteral("[nextpage]");

// Lines without their ends: CR LF and LF end a line, and a lone CR does in a file that has no LF
// at all. A line end at the very end adds no empty line.
QStringList splitLines(const QString& text) {
    // The test for CR LF comes first, so a stray CR in a file that has line feeds stays part of
    // its line instead of splitting it.
    QString normalised = text;
    if (normalised.contains(u"\r\n"))
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    else if (!normalised.contains(u'\n'))
        normalised.replace(u'\r', u'\n');
    QStringList lines = normalised.split(u'\n');
    // Splitting "a\n\n" gives "a", "" and "". Dropping the last one leaves the line and the one
    // empty line that were typed.
    if (normalised.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

struct Directive {
    QString name; // lower case, without a condition ("-guitar")
    QString argument;
};

// A line that is a directive on its own: "{name}", "{name: argument}" or "{name argument}".
// The argument runs to the last "}", so braces inside it are kept.
std::optional<Directive> parseDirective(QStringView line) {
    const QStringView trimmed = line.trimmed();
    // The size test rejects "{}" and a lone brace before the slice below takes one character off
    // each end.
    if (trimmed.size() < 3 || trimmed.front() != u'{' || trimmed.back() != u'}')
        return std::nullopt;
    const QStringView inner = trimmed.sliced(1, trimmed.size() - 2).trimmed();
    qsizetype i = 0;
    while (i < inner.size() && (inner[i].isLetterOrNumber() || inner[i] == u'_'))
        ++i;
    // A brace followed by something other than a letter, digit or underscore, as in "{: x}", is
    // not a directive and stays ordinary text for the caller.
    if (i == 0)
        return std::nullopt;
    Directive directive{inner.first(i).toString().toLower(), {}};
    // A condition ("{comment-guitar: ...}") is read as the directive itself: nothing is lost.
    if (i < inner.size() && inner[i] == u'-') {
        // The condition is skipped without being evaluated, including a "!" in it, so
        // "{comment-guitar!: x}" gives the name "comment" and the argument "x".
        ++i;
        while (i < inner.size() &&
               (inner[i].isLetterOrNumber() || inner[i] == u'_' || inner[i] == u'!'))
            ++i;
    }
    QStringView rest = inner.sliced(i);
    // After the name only a colon, white space or the end may follow. "{a.b}" is therefore left as
    // text rather than read as a directive "a".
    if (!rest.isEmpty() && rest.front() != u':' && !rest.front().isSpace())
        return std::nullopt;
    rest = rest.trimmed();
    // Trimming before and after the colon lets "{title : X}" and "{title:X}" give the same
    // argument. A second colon would belong to the argument.
    if (rest.startsWith(u':'))
        rest = rest.sliced(1).trimmed();
    directive.argument = rest.toString();
    return directive;
}

// Takes off one pair of matching quotes. The size test keeps a single quote character from
// counting as both the opening and the closing one.
QString unquoted(QStringView text) {
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front())
        return text.sliced(1, text.size() - 2).toString();
    return text.toString();
}

// The value of `key="value"` (or key=value) in a property list, or nullopt when absent.
std::optional<QString> property(QStringView argument, QStringView key) {
    // A key must stand at the start or after white space, and its value is double-quoted,
    // single-quoted or runs to the next space. Quoted values are consumed whole, so a "label="
    // inside another value is not found by mistake.
    static const QRegularExpression pattern(
        QStringLiteral("(?:^|\\s)([A-Za-z_]+)=(\"[^\"]*\"|'[^']*'|\\S*)"));
    auto it = pattern.globalMatch(argument.toString());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Keys compare without regard to case and the first match wins: x=1 Label="Verse 1" gives
        // Verse 1 for the key "label".
        if (match.capturedView(1).compare(key, Qt::CaseInsensitive) == 0)
            return unquoted(match.capturedView(2));
    }
    return std::nullopt;
}

// Tells the property form from the older one by its beginning: a name directly followed by "=".
// sectionLabel() needs this because in the older form the argument itself is the label.
bool isPropertyList(QStringView argument) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_]+="));
    return pattern.match(argument.toString()).hasMatch();
}

// A section's label: label="..." or, in the older form, the whole argument. A grid's older form
// starts with its shape ("4x4", "1+4x2+4"), which is not shown.
QString sectionLabel(QStringView argument, bool grid) {
    if (argument.isEmpty())
        return {};
    QString label;
    if (isPropertyList(argument)) {
        // A property list without a label yields an empty one, so its other properties are not
        // shown as if they were a title.
        label = property(argument, u"label").value_or(QString());
    } else if (grid) {
        // The shape has to end at white space or at the end of the text: "4x4 Intro" loses its
        // first four characters and leaves "Intro", and "4x4" alone leaves nothing.
        static const QRegularExpression shape(QStringLiteral("^[0-9+x]+(?:\\s+|$)"));
        const QRegularExpressionMatch match = shape.match(argument.toString());
        label = argument.sliced(match.hasMatch() ? match.capturedLength() : 0).toString();
    } else {
        label = unquoted(argument);
    }
    // This replaces the two typed characters, backslash and n, not a real line feed. The label
    // ends up in a comment, which has to stay on one line.
    label.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    return label.trimmed();
}

// Accepts signs such as "||", "|:" and ":|.", made of bars, colons and dots with at least one bar.
// A token with other characters, like "|Am", is taken apart by parseGridLine() instead.
bool isBarSign(QStringView token) {
    if (!token.contains(u'|'))
        return false;
    for (const QChar c : token) {
        if (c != u'|' && c != u':' && c != u'.')
            return false;
    }
    return true;
}

// Used to tell chords from words outside the bars. Besides chord names it accepts the signs for
// empty, repeated and struck beats, and chords joined by "~", each piece of which must be a chord
// name.
bool isGridChordToken(QStringView token) {
    if (token == u"." || token == u"%" || token == u"%%" || token == u"/" || token == u"-")
        return true;
    for (const QStringView piece : token.tokenize(u'~', Qt::SkipEmptyParts)) {
        if (!ChordsOverWords::isChordToken(piece))
            return false;
    }
    return true;
}

// Views into one grid line.
using GridTokens = QVarLengthArray<QStringView, 16>;

// One bar's tokens as the inner text of a chord group: k tokens give k slots, "." an empty one,
// except that a chord followed only by "." is held for the bar and a lone "." is the empty cell.
QString cellOf(const GridTokens& tokens) {
    // "Am . . ." becomes "Am", while "Am . G ." becomes "Am||G|" with its empty slots kept. A lone
    // "." is too short to be held and ends up as the empty text.
    bool held = tokens.size() >= 2 && tokens.first() != u'.';
    for (qsizetype i = 1; held && i < tokens.size(); ++i)
        held = tokens.at(i) == u'.';
    if (held)
        return tokens.first().toString();
    QString cell;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            cell += u'|';
        if (tokens.at(i) != u'.')
            cell += tokens.at(i);
    }
    return cell;
}

// The result of parsing one grid line. Either member may be empty, and addGridLine() turns each
// non-empty one into its own markup line.
struct GridLine {
    QStringList cells;
    QString margin; // words beside the bars, shown as a comment
};

// Flattens the line into tokens and bars, finds the first and last bar, then builds a cell from
// each stretch between bars. If Intro and x2 are not chord tokens, "Intro | Am . | C G | x2" gives
// the cells "Am" and "C|G" and the margin "Intro x2".
GridLine parseGridLine(QStringView line) {
    // Items: a token, or a bar sign (an empty optional).
    QVarLengthArray<std::optional<QStringView>, 32> items;
    for (const QStringView token : line.tokenize(u' ', Qt::SkipEmptyParts)) {
        for (const QStringView word : token.tokenize(u'\t', Qt::SkipEmptyParts)) {
            if (isBarSign(word)) {
                items.append(std::nullopt);
                continue;
            }
            // A bar sign written against a chord ("|Am"): each "|" still separates bars.
            bool first = true;
            // A bar goes in before each piece but the first, so "|Am|" splits into "", "Am" and ""
            // and adds bar, "Am", bar. A word without "|" is a single piece and adds no bar.
            for (QStringView piece : word.tokenize(u'|')) {
                if (!first)
                    items.append(std::nullopt);
                first = false;
                // Repeat colons touching a chord, as in "|:Am", belong to the bar sign. Left on,
                // they would become part of the chord name.
                while (!piece.isEmpty() && piece.front() == u':')
                    piece = piece.sliced(1);
                while (!piece.isEmpty() && piece.back() == u':')
                    piece.chop(1);
                if (!piece.isEmpty())
                    items.append(piece);
            }
        }
    }

    qsizetype firstBar = -1;
    qsizetype lastBar = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i)) {
            if (firstBar < 0)
                firstBar = i;
            lastBar = i;
        }
    }

    GridLine result;
    QString margin;
    auto addBar = [&](qsizetype begin, qsizetype end, bool outside) {
        GridTokens tokens;
        // Dereferencing is valid because the ranges passed in hold no bar: they lie before the
        // first, after the last, or between two neighbouring ones.
        for (qsizetype i = begin; i < end; ++i)
            tokens.append(*items.at(i));
        // Two bars in a row, or a bar at the edge of the line, enclose nothing and add no cell. An
        // empty beat has to be written as ".".
        if (tokens.isEmpty())
            return;
        // Words before the first bar or after the last are notes in the margin.
        if (outside && !std::all_of(tokens.cbegin(), tokens.cend(), isGridChordToken)) {
            for (const QStringView token : tokens) {
                if (!margin.isEmpty())
                    margin += u' ';
                margin += token;
            }
            return;
        }
        result.cells.append(cellOf(tokens));
    };
    if (firstBar < 0) {
        // Without any bar the line is treated like the part outside the bars: chord tokens alone
        // form one cell, anything else becomes margin text.
        addBar(0, items.size(), true);
    } else {
        addBar(0, firstBar, true);
        qsizetype begin = firstBar + 1;
        // With a single bar this loop does not run, and what follows that bar is handled below as
        // outside text.
        for (qsizetype i = firstBar + 1; i <= lastBar; ++i) {
            if (!items.at(i)) {
                addBar(begin, i, false);
                begin = i + 1;
            }
        }
        addBar(lastBar + 1, items.size(), true);
    }
    result.margin = margin;
    return result;
}

// The cells "Am" and "C|G" become "[Am][C|G]", one table column each. The list must not be empty,
// since it would still produce a pair of brackets; callers check this first.
QString chordLine(const QStringList& cells) {
    return u'[' + cells.join(QStringLiteral("][")) + u']';
}

// No space follows the colon, because the layout shows everything it captures after it. The
// ChordPro writer does add one, which parseDirective() trims off again.
QString commentLine(const QString& text) {
    return QStringLiteral("{comment:") + text + u'}';
}

// Metadata kept as one comment line at the top, in this order.
struct MetaKind {
    const char16_t* name;
    const char16_t* format; // %1 is the value
};
// The position in this table is also the index into SongBuilder::m_meta, and take() walks both
// together, so the order here is the order shown.
constexpr MetaKind metaKinds[] = {
    {u"key", u"Key %1"},           {u"capo", u"Capo %1"},         {u"tempo", u"%1 BPM"},
    {u"time", u"Time %1"},         {u"album", u"Album %1"},       {u"year", u"Year %1"},
    {u"composer", u"Composer %1"}, {u"lyricist", u"Lyricist %1"},
};

// Returns the table position, or -1 for another name. The comparison is exact, so names must
// arrive in lower case, as parseDirective() and the "meta" branch deliver them.
int metaIndex(const QString& name) {
    for (int i = 0; i < int(std::size(metaKinds)); ++i) {
        if (name == QStringView(metaKinds[i].name))
            return i;
    }
    return -1;
}

// Collects one song's header values and finished markup lines in the order they are read, until
// take() turns them into a song and resets the builder.
class SongBuilder {
public:
    // Blank lines do not make a song. This keeps the gap before a leading new-song directive, or
    // after a closing one, from producing an entry. A page break does count, since its text is not
    // blank.
    bool isEmpty() const {
        if (!m_title.isEmpty() || !m_artists.isEmpty() || !m_subtitle.isEmpty())
            return false;
        for (const QStringList& values : m_meta) {
            if (!values.isEmpty())
                return false;
        }
        for (const Line& line : m_lines) {
            if (!line.text.trimmed().isEmpty())
                return false;
        }
        return true;
    }

    // The first non-empty title stays and later ones are ignored, unlike artists and metadata,
    // which accumulate.
    void setTitle(const QString& title) {
        if (m_title.isEmpty())
            m_title = title;
    }
    void addArtist(const QString& artist) {
        if (!artist.isEmpty())
            m_artists.append(artist);
    }
    void setSubtitle(const QString& subtitle) {
        if (m_subtitle.isEmpty())
            m_subtitle = subtitle;
    }
    void addMeta(int kind, const QString& value) {
        if (!value.isEmpty())
            m_meta[kind].append(value);
    }
    void addLine(const QString& text) { m_lines.append({text, false}); }
    void addPageBreak() { m_lines.append({pageBreakLine, true}); }

    // Missing values fall back here: the title to the given base name, the artist to the subtitle.
    // Metadata becomes the first line, so key G and capo 2 give "{comment:Key G · Capo 2}".
    ChordPro::Song take(const QString& baseName) {
        ChordPro::Song song;
        song.songName = m_title.isEmpty() ? baseName : m_title;
        song.artistName = m_artists.isEmpty() ? m_subtitle : m_artists.join(QStringLiteral(", "));
        QStringList meta;
        for (int i = 0; i < int(std::size(metaKinds)); ++i) {
            if (!m_meta[i].isEmpty())
                meta.append(QString::fromUtf16(metaKinds[i].format)
                                .arg(m_meta[i].join(QStringLiteral(", "))));
        }
        QStringList lines;
        lines.reserve(m_lines.size() + 1);
        if (!meta.isEmpty())
            lines.append(commentLine(meta.join(QStringLiteral(" · "))));
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            QString text = m_lines.at(i).text;
            // A line ending in "[nextpage]" before a line feed would break the page; a space
            // after it is not shown.
            if (!m_lines.at(i).pageBreak && i + 1 < m_lines.size() && text.endsWith(pageBreakLine))
                text += u' ';
            lines.append(text);
        }
        song.source = lines.join(u'\n');
        *this = SongBuilder();
        return song;
    }

private:
    // The flag tells a real page break from an ordinary line with the same ending, which take()
    // must keep from breaking the page.
    struct Line {
        QString text;
        bool pageBreak = false;
    };
    QString m_title;
    QStringList m_artists;
    QString m_subtitle;
    QStringList m_meta[std::size(metaKinds)];
    QList<Line> m_lines;
};

// A lyric line with inline chords: the annotations as comment lines, the chords as one chord
// line, the words without the chords as a text line.
void addLyricLine(SongBuilder& song, const QString& line) {
    // Even without "[" a line may contain "{comment:" in its middle, which the layout would read
    // as a comment, so it still goes through asTextLine().
    if (!line.contains(u'[')) {
        song.addLine(ChordPro::asTextLine(line));
        return;
    }
    QStringList chords;
    QString words;
    qsizetype pos = 0;
    bool bracketed = false;
    // "[Am]Hello [*soft][G]world" is added as the comment "soft", then "[Am][G]", then "Hello
    // world". Annotations come first because they are added during the scan, the chords and words
    // after it.
    for (;;) {
        const qsizetype open = line.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', open + 1);
        // A "[" without a matching "]" ends the scan. It stays in the text and is copied with the
        // remaining words below.
        if (close < 0)
            break;
        bracketed = true;
        words += QStringView(line).sliced(pos, open - pos);
        const QStringView inner = QStringView(line).sliced(open + 1, close - open - 1);
        if (inner.startsWith(u'*'))
            song.addLine(commentLine(inner.sliced(1).toString()));
        else
            chords.append(inner.toString());
        pos = close + 1;
    }
    if (!bracketed) {
        song.addLine(ChordPro::asTextLine(line));
        return;
    }
    words += QStringView(line).sliced(pos);
    if (!chords.isEmpty())
        song.addLine(chordLine(chords));
    // A line of chords alone gets no empty text line under it. Removing brackets can join
    // characters that were apart, so the words are checked as a text line only now.
    if (!words.trimmed().isEmpty())
        song.addLine(ChordPro::asTextLine(words));
}

bool isAny(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name == QStringView(candidate))
            return true;
    }
    return false;
}

// Section names of the short start and end directives.
QString shortSection(QChar letter) {
    // An unknown letter gives an empty name, which makes apply() count the directive as dropped.
    switch (letter.unicode()) {
    case u'c':
        return QStringLiteral("chorus");
    case u'v':
        return QStringLiteral("verse");
    case u'b':
        return QStringLiteral("bridge");
    case u't':
        return QStringLiteral("tab");
    case u'g':
        return QStringLiteral("grid");
    default:
        return {};
    }
}

// The section a start or end directive opens or closes, or "" for another directive.
QString sectionOf(const QString& name, bool& start) {
    // Writes to start in the branches that recognise a start or end form and otherwise leaves it
    // alone, so callers set it beforehand and test the returned name first. "soc" gives "chorus"
    // with start true, "eoc" the same name with false.
    if (name.startsWith(u"start_of_")) {
        start = true;
        return name.sliced(9);
    }
    if (name.startsWith(u"end_of_")) {
        start = false;
        return name.sliced(7);
    }
    if (name.size() == 3 && (name.startsWith(u"so") || name.startsWith(u"eo"))) {
        start = name.front() == u's';
        return shortSection(name.back());
    }
    return {};
}

// How the lines of the current section are read. Verses, choruses, bridges and sections with
// unknown names are read as Lyrics.
enum class Environment { Lyrics, Grid, Tab };

// The state of one read: the finished songs and dropped counts, the song being collected, and the
// environment that decides how the next line is taken.
struct Reader {
    ChordPro::ReadResult result;
    SongBuilder song;
    Environment environment = Environment::Lyrics;
    QString baseName;

    void finishSong() {
        if (!song.isEmpty())
            result.songs.append(song.take(baseName));
        // The reset is also needed when nothing was appended, so that blank lines and an unclosed
        // grid or tab do not carry over into the next song.
        song = SongBuilder();
        environment = Environment::Lyrics;
    }

    void apply(const Directive& directive) {
        const QString& name = directive.name;
        const QString& argument = directive.argument;
        if (isAny(name, {u"title", u"t"})) {
            song.setTitle(argument);
        } else if (name == u"artist") {
            song.addArtist(argument);
        } else if (isAny(name, {u"subtitle", u"st"})) {
            song.setSubtitle(argument);
        } else if (const int kind = metaIndex(name); kind >= 0) {
            song.addMeta(kind, argument);
        } else if (name == u"meta") {
            // {meta: key G} says the same as {key: G}.
            const qsizetype space = argument.indexOf(u' ');
            // The first space separates name and value: "key G" gives "key" and "G", and a name
            // alone gets an empty value.
            const Directive inner{argument.first(space < 0 ? argument.size() : space).toLower(),
                                  space < 0 ? QString() : argument.sliced(space + 1).trimmed()};
            // The recursion goes one level deep, because "meta" is not among the accepted inner
            // names. An unknown inner name is counted under "meta".
            if (isAny(inner.name, {u"title", u"artist", u"subtitle"}) || metaIndex(inner.name) >= 0)
                apply(inner);
            else
                ++result.droppedDirectives[QStringLiteral("meta")];
        } else if (isAny(name, {u"comment", u"c", u"comment_italic", u"ci", u"comment_box", u"cb",
                                u"highlight"})) {
            song.addLine(commentLine(argument));
        } else if (name == u"chorus") {
            // The directive recalls an earlier chorus, but the lines of that chorus are not
            // repeated; a comment marks the place.
            const QString label = sectionLabel(argument, false);
            song.addLine(commentLine(label.isEmpty() ? QStringLiteral("Chorus") : label));
        } else if (isAny(name, {u"new_page", u"np", u"new_physical_page", u"npp"})) {
            song.addPageBreak();
        } else if (isAny(name, {u"new_song", u"ns"})) {
            finishSong();
        } else {
            bool start = false;
            const QString section = sectionOf(name, start);
            // An empty section means the name is neither a section nor handled above. It is
            // counted for droppedSummary() and adds nothing to the song.
            if (section.isEmpty()) {
                ++result.droppedDirectives[name];
                return;
            }
            if (!start) {
                // An end directive returns to lyrics whichever section it names; it is not matched
                // against the one that was opened.
                environment = Environment::Lyrics;
                return;
            }
            environment = section == u"grid"  ? Environment::Grid
                          : section == u"tab" ? Environment::Tab
                                              : Environment::Lyrics;
            // The label is shown as a comment above the section. A chorus or bridge without one
            // gets a default, while other sections, such as verses and grids, start without a
            // heading.
            QString label = sectionLabel(argument, section == u"grid");
            if (label.isEmpty() && section == u"chorus")
                label = QStringLiteral("Chorus");
            else if (label.isEmpty() && section == u"bridge")
                label = QStringLiteral("Bridge");
            if (!label.isEmpty())
                song.addLine(commentLine(label));
        }
    }

    void addGridLine(const QString& line) {
        // Margin words go above the chords as a comment. Blank lines are kept as spacing, while a
        // line with bars but no tokens adds nothing.
        const GridLine grid = parseGridLine(line);
        if (!grid.margin.isEmpty())
            song.addLine(commentLine(grid.margin));
        if (!grid.cells.isEmpty())
            song.addLine(chordLine(grid.cells));
        else if (line.trimmed().isEmpty())
            song.addLine(line);
    }

    void read(const QString& text) {
        const QStringList lines = splitLines(text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            // Tabs are checked before continuations, "#" and directives, so none of these has a
            // meaning inside one. Just the tab's own end directive closes it; a new-song directive
            // in a tab is kept as text.
            if (environment == Environment::Tab) {
                // A tab is kept as typed, up to its end.
                const auto directive = parseDirective(line);
                bool start = false;
                if (directive && sectionOf(directive->name, start) == u"tab" && !start)
                    environment = Environment::Lyrics;
                else
                    song.addLine(ChordPro::asTextLine(line));
                continue;
            }
            // Joins continued lines before any other test, so a directive may span several lines.
            // Advancing i consumes the joined line, and the loop repeats if that one ends in a
            // backslash too. On the last line the backslash stays.
            while (line.endsWith(u'\\') && i + 1 < lines.size()) {
                line.chop(1);
                QStringView next(lines.at(++i));
                while (!next.isEmpty() && next.front().isSpace())
                    next = next.sliced(1);
                line += next;
            }
            // Only a "#" in the first column marks a comment; an indented one is read as lyrics or
            // grid.
            if (line.startsWith(u'#')) {
                ++result.droppedCommentLines;
                continue;
            }
            if (const auto directive = parseDirective(line)) {
                apply(*directive);
                continue;
            }
            if (environment == Environment::Grid)
                addGridLine(line);
            else
                addLyricLine(song, line);
        }
        // The last song has no new-song directive after it, so it is finished here.
        finishSong();
    }
};

// How the layout reads a line of our markup. The views point into the line.
struct MarkupLine {
    enum class Kind { Comment, Chords, Text } kind = Kind::Text;
    QString comment;
    QVarLengthArray<QStringView, 16> groups; // inner texts
};

// Follows the order of the layout's rowForLine(): a comment anywhere in the line wins over chords,
// and a line with neither is text. If the two disagreed, written files would not match what the
// viewers show.
MarkupLine classify(QStringView line) {
    static const QRegularExpression commentPattern(QStringLiteral("\\{comment:(.*)\\}"));
    MarkupLine result;
    if (line.contains(u"{comment:")) {
        const QRegularExpressionMatch match = commentPattern.match(line);
        if (match.hasMatch()) {
            result.kind = MarkupLine::Kind::Comment;
            result.comment = match.captured(1);
            return result;
        }
    }
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', open + 1);
        if (close < 0)
            break;
        // Pairing each "[" with the nearest "]" matches the layout's non-greedy pattern. "[]"
        // counts as a group too, with an empty text.
        result.groups.append(line.sliced(open + 1, close - open - 1));
        pos = close + 1;
    }
    if (!result.groups.isEmpty())
        result.kind = MarkupLine::Kind::Chords;
    return result;
}

// A text line that the reader would not take as words: it is written inside a tab, which keeps
// its lines as typed.
bool needsTab(QStringView line) {
    // Outside a tab the reader would drop the first kind of line, join the second to its successor
    // and carry out the third.
    return line.startsWith(u'#') || line.endsWith(u'\\') || parseDirective(line).has_value();
}

// One cell's slots as a bar of tokens, "." for an empty slot.
void writeGridBar(QString& out, QStringView group, int keyShift, ChordSpelling spelling) {
    // The reverse of cellOf(): "Am||G|" becomes "Am . G .", and an empty group becomes a single
    // ".". Without a "." the reader would lose an empty slot, or a whole empty cell.
    bool first = true;
    for (const QStringView part : group.tokenize(u'|')) {
        if (!first)
            out += u' ';
        first = false;
        const QStringView chord = part.trimmed();
        if (chord.isEmpty())
            out += u'.';
        else if (keyShift == 0)
            out += chord;
        else
            out += ChordSourceUtil::convertKey(chord.toString(), keyShift, spelling);
    }
}

void writeBody(QString& out, const QString& source, int keyShift, ChordSpelling spelling) {
    // One spelling for the whole song, as the viewers show it.
    spelling = ChordSourceUtil::songSpelling(source, keyShift, spelling);
    out.reserve(out.size() + source.size() + source.size() / 4 + 64);
    // Pages as the layout cuts them. A page before a break ends in an empty line, which is the
    // line feed before the break's own line; the reader puts it back.
    static const QString pageBreak = QStringLiteral("[nextpage]\n");
    const QStringView text(source);
    qsizetype pageStart = 0;
    for (;;) {
        const qsizetype breakAt = text.indexOf(pageBreak, pageStart);
        const bool lastPage = breakAt < 0;
        QStringView page =
            lastPage ? text.sliced(pageStart) : text.sliced(pageStart, breakAt - pageStart);
        // An empty page between two breaks has no line at all.
        const bool noLines = !lastPage && page.isEmpty();
        // The empty-page test above has to come before this chop: a page holding one line feed
        // becomes empty here, yet still has one empty line to write.
        if (!lastPage && page.endsWith(u'\n'))
            page.chop(1);
        // The environment currently open in the output. Going through enter() lets neighbouring
        // chord lines share one grid and closes a block before another kind starts.
        enum class Block { None, Grid, Tab } block = Block::None;
        auto enter = [&](Block wanted) {
            if (block == wanted)
                return;
            if (block == Block::Grid)
                out += QStringLiteral("{end_of_grid}\n");
            else if (block == Block::Tab)
                out += QStringLiteral("{end_of_tab}\n");
            if (wanted == Block::Grid)
                out += QStringLiteral("{start_of_grid}\n");
            else if (wanted == Block::Tab)
                out += QStringLiteral("{start_of_tab}\n");
            block = wanted;
        };
        qsizetype lineStart = 0;
        while (!noLines) {
            const qsizetype lineEnd = page.indexOf(u'\n', lineStart);
            const QStringView line =
                lineEnd < 0 ? page.sliced(lineStart) : page.sliced(lineStart, lineEnd - lineStart);
            const MarkupLine markup = classify(line);
            switch (markup.kind) {
            case MarkupLine::Kind::Comment:
                // Inside a tab the reader would keep this directive as typed text instead of
                // showing a comment.
                enter(Block::None);
                out += QStringLiteral("{comment: ") + markup.comment + QStringLiteral("}\n");
                break;
            case MarkupLine::Kind::Chords:
                enter(Block::Grid);
                // "[Am][C|G]" is written as "| Am | C G |". The bars on both sides make the reader
                // take each group as a cell rather than as margin text.
                out += u'|';
                for (const QStringView group : markup.groups) {
                    out += u' ';
                    writeGridBar(out, group, keyShift, spelling);
                    out += QStringLiteral(" |");
                }
                out += u'\n';
                break;
            case MarkupLine::Kind::Text:
                // Plain text must leave an open grid, where its words would be read as bars and
                // margin notes.
                enter(needsTab(line) ? Block::Tab : Block::None);
                out += line;
                out += u'\n';
                break;
            }
            // The check follows the writing, so the empty line after a trailing line feed is still
            // written, as the layout counts it too.
            if (lineEnd < 0)
                break;
            lineStart = lineEnd + 1;
        }
        // Blocks do not span pages: inside an open tab the reader would keep the new-page
        // directive as text.
        enter(Block::None);
        if (lastPage)
            break;
        out += QStringLiteral("{new_page}\n");
        pageStart = breakAt + pageBreak.size();
    }
}

// The title is written even when empty, and the reader then falls back to its base name. An artist
// line appears only when there is an artist.
void writeHeader(QString& out, const QString& songName, const QString& artistName) {
    out += QStringLiteral("{title: ") + songName + QStringLiteral("}\n");
    if (!artistName.isEmpty())
        out += QStringLiteral("{artist: ") + artistName + QStringLiteral("}\n");
}

} // namespace

// Returns no songs when the text holds nothing but blank lines, so callers should expect an empty
// list.
ChordPro::ReadResult ChordPro::read(const QString& text, const QString& baseName) {
    Reader reader;
    reader.baseName = baseName;
    reader.read(text);
    return std::move(reader.result);
}

QString ChordPro::write(const QString& songName, const QString& artistName, const QString& source,
                        int keyShift, ChordSpelling spelling) {
    QString out;
    out.reserve(source.size() * 5 / 4 + songName.size() + artistName.size() + 32);
    writeHeader(out, songName, artistName);
    writeBody(out, source, keyShift, spelling);
    return out;
}

// Each song keeps its own key shift, and with Auto its own spelling, since writeBody() resolves it
// per song. An empty list gives an empty text, without the set's name.
QString ChordPro::writeSet(const QString& setName, const QList<SetEntry>& songs,
                           ChordSpelling spelling) {
    QString out;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        // Each body ends in a line feed, so the separator starts on a line of its own.
        if (i > 0)
            out += QStringLiteral("{new_song}\n");
        const SetEntry& entry = songs.at(i);
        writeHeader(out, entry.songName, entry.artistName);
        // The set's name opens the file; the reader keeps it with the first song.
        if (i == 0)
            out += QStringLiteral("{comment: ") + setName + QStringLiteral("}\n");
        writeBody(out, entry.source, entry.keyShift, spelling);
    }
    return out;
}

// True for listed directives that the program's own markup does not use. "comment" is ruled out
// below because that markup has it as well.
bool ChordPro::isForeignDirective(QStringView line) {
    static const QSet<QString> known = {
        QStringLiteral("title"),
        QStringLiteral("t"),
        QStringLiteral("subtitle"),
        QStringLiteral("st"),
        QStringLiteral("artist"),
        QStringLiteral("comment"),
        QStringLiteral("c"),
        QStringLiteral("ci"),
        QStringLiteral("cb"),
        QStringLiteral("start_of_chorus"),
        QStringLiteral("soc"),
        QStringLiteral("end_of_chorus"),
        QStringLiteral("eoc"),
        QStringLiteral("start_of_verse"),
        QStringLiteral("sov"),
        QStringLiteral("start_of_grid"),
        QStringLiteral("sog"),
        QStringLiteral("start_of_tab"),
        QStringLiteral("sot"),
        QStringLiteral("key"),
        QStringLiteral("capo"),
        QStringLiteral("new_song"),
        QStringLiteral("ns"),
        QStringLiteral("new_page"),
        QStringLiteral("np"),
        QStringLiteral("chorus"),
        QStringLiteral("start_of_bridge"),
        QStringLiteral("sob"),
    };
    const auto directive = parseDirective(line);
    return directive && directive->name != u"comment" && known.contains(directive->name);
}

// Stops at the first line with evidence: a foreign directive, or a chord in brackets next to text.
// "Hel[Am]lo" matches through the character before the bracket, "[Am] la" through the word after
// it.
bool ChordPro::looksLikeChordPro(QStringView text) {
    static const QRegularExpression inlineChord(
        QStringLiteral("\\S\\[[A-G][^\\]\\s]*\\]|\\[[A-G][^\\]\\s]*\\]\\s*\\w"));
    for (const QStringView line : text.tokenize(u'\n')) {
        if (isForeignDirective(line))
            return true;
        if (line.contains(u'[') && inlineChord.match(line.toString()).hasMatch())
            return true;
    }
    return false;
}

QString ChordPro::droppedSummary(const ReadResult& result) {
    QStringList parts;
    // Chaining arg() is sound here because directive names consist of letters, digits and
    // underscores, so a name cannot bring in a "%2" of its own. Two dropped "define" directives
    // give "{define} ×2".
    for (auto it = result.droppedDirectives.cbegin(); it != result.droppedDirectives.cend(); ++it)
        parts.append(QStringLiteral("{%1} ×%2").arg(it.key()).arg(it.value()));
    if (result.droppedCommentLines > 0)
        parts.append(QStringLiteral("# の行 ×%1").arg(result.droppedCommentLines));
    return parts.join(QStringLiteral("、"));
}

// Makes sure the layout shows a line as words. Full-width brackets replace the ASCII ones where it
// would otherwise read a comment or chords, which also stops a typed "[nextpage]" from breaking
// the page. Other lines come back unchanged, even with a lone "[".
QString ChordPro::asTextLine(const QString& line) {
    if (classify(line).kind == MarkupLine::Kind::Text)
        return line;
    QString text = line;
    text.replace(u'[', u'［').replace(u']', u'］').replace(u'{', u'｛').replace(u'}', u'｝');
    return text;
}

// Expects the suffix without its dot and ignores case, so "CHO" is accepted and ".cho" is not.
bool ChordPro::isChordProSuffix(const QString& suffix) {
    const QString lower = suffix.toLower();
    return lower == u"cho" || lower == u"chordpro" || lower == u"chopro" || lower == u"crd" ||
           lower == u"pro";
}
