#include "util/chordpro.h"

#include "util/chord_source_util.h"
#include "util/chords_over_words.h"
#include "util/sheet_markup.h"

#include <QCoreApplication>
#include <QLocale>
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

using SheetMarkup::Directive;
using SheetMarkup::parseDirective;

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

QString directiveLine(QStringView name, QStringView argument) {
    QString line;
    line.reserve(name.size() + argument.size() + 4);
    line += u'{';
    line += name;
    if (!argument.isEmpty()) {
        line += QStringLiteral(": ");
        line += argument;
    }
    line += u'}';
    return line;
}

bool isAny(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name == QStringView(candidate))
            return true;
    }
    return false;
}

// Song information that our markup keeps as the same directive lines.
bool isKeptInfo(const QString& name) {
    return isAny(name, {u"key", u"capo", u"tempo", u"time", u"album", u"year", u"composer",
                        u"lyricist", u"duration", u"transpose"});
}

// A condition names the instrument a directive is for; ours is the guitar.
bool isForGuitar(const QString& selector) {
    if (selector.isEmpty())
        return true;
    if (selector.startsWith(u'!'))
        return selector.sliced(1) != u"guitar";
    return selector == u"guitar";
}

// Our own directives, which other programs skip: the song's id, and a line of words that the
// format would otherwise take for something else (a "#" note, a directive, a continued line).
constexpr QStringView idDirective = u"x_verlume_id";
constexpr QStringView textDirective = u"x_verlume_text";

// The line of words in our text directive, with the signs that would end or escape a directive in
// other programs written as "%7B", "%7D", "%5C" (and "%" as "%25").
QString encodeText(QStringView line) {
    QString out;
    out.reserve(line.size() + 8);
    for (const QChar c : line) {
        switch (c.unicode()) {
        case u'%':
            out += QStringLiteral("%25");
            break;
        case u'{':
            out += QStringLiteral("%7B");
            break;
        case u'}':
            out += QStringLiteral("%7D");
            break;
        case u'\\':
            out += QStringLiteral("%5C");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString decodeText(const QString& argument) {
    QString out;
    out.reserve(argument.size());
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QStringView code =
            QStringView(argument).sliced(i, std::min<qsizetype>(3, argument.size() - i));
        const QChar c = code.compare(u"%7B", Qt::CaseInsensitive) == 0   ? u'{'
                        : code.compare(u"%7D", Qt::CaseInsensitive) == 0 ? u'}'
                        : code.compare(u"%5C", Qt::CaseInsensitive) == 0 ? u'\\'
                        : code == u"%25"                                 ? u'%'
                                                                         : QChar();
        if (c.isNull()) {
            out += argument.at(i);
        } else {
            out += c;
            i += 2;
        }
    }
    return out;
}

class SongBuilder {
public:
    bool isEmpty() const {
        if (!m_title.isEmpty() || !m_artists.isEmpty() || !m_songId.isEmpty())
            return false;
        for (const Line& line : m_lines) {
            if (line.kind != LineKind::Words || !line.text.trimmed().isEmpty())
                return false;
        }
        return true;
    }

    void setTitle(const QString& title) {
        if (m_title.isEmpty())
            m_title = title;
    }
    void addArtist(const QString& artist) {
        if (!artist.isEmpty())
            m_artists.append(artist);
    }
    void setSongId(const QString& id) {
        if (m_songId.isEmpty())
            m_songId = id;
    }
    // Kept as an information line; the first one names the artist of a song that has none.
    void addSubtitle(const QString& subtitle) {
        if (!subtitle.isEmpty())
            m_lines.append({directiveLine(u"subtitle", subtitle), LineKind::Subtitle, subtitle});
    }
    void addLine(const QString& text) { m_lines.append({text, LineKind::Words, {}}); }
    void addLyricLine(const QString& text) {
        m_lines.append({text, LineKind::Words, {}});
        m_inline = true;
    }
    void addPageBreak() { m_lines.append({pageBreakLine, LineKind::PageBreak, {}}); }

    ChordPro::Song take(const QString& baseName) {
        ChordPro::Song song;
        song.songId = m_songId;
        song.songName = m_title.isEmpty() ? baseName : m_title;
        song.artistName = m_artists.join(QStringLiteral(", "));
        QStringList lines;
        lines.reserve(m_lines.size() + 1);
        if (m_inline)
            lines.append(QStringLiteral("{chords: inline}"));
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines.at(i);
            if (line.kind == LineKind::Subtitle && song.artistName.isEmpty()) {
                song.artistName = line.value;
                continue;
            }
            QString text = line.text;
            // A line ending in "[nextpage]" before a line feed would break the page; a space
            // after it is not shown.
            if (line.kind != LineKind::PageBreak && i + 1 < m_lines.size() &&
                text.endsWith(pageBreakLine))
                text += u' ';
            lines.append(text);
        }
        song.source = lines.join(u'\n');
        *this = SongBuilder();
        return song;
    }

private:
    enum class LineKind { Words, Subtitle, PageBreak };
    struct Line {
        QString text;
        LineKind kind = LineKind::Words;
        QString value;
    };
    QString m_songId;
    QString m_title;
    QStringList m_artists;
    QList<Line> m_lines;
    bool m_inline = false;
};

// Words beside the groups of a line: what is left when the groups are taken out.
bool hasWords(QStringView line, const SheetMarkup::Groups& groups) {
    qsizetype pos = 0;
    for (const SheetMarkup::Group& group : groups) {
        if (!line.sliced(pos, group.open - pos).trimmed().isEmpty())
            return true;
        pos = group.close + 1;
    }
    return !line.sliced(pos).trimmed().isEmpty();
}

// A line of chords between bar signs, "| [C] . . [G] | [Am] [G] |", as our writer writes chord
// cells: its cells, each slot a chord or "." for an empty one. Empty when the words beside the
// groups are anything but bars, dots and spaces.
QStringList barredCells(QStringView line, const SheetMarkup::Groups& groups) {
    QStringList cells;
    QString cell;
    bool inCell = false;
    bool anyBar = false;
    auto addSlot = [&](QStringView slot) {
        if (inCell)
            cell += u'|';
        cell += slot;
        inCell = true;
    };
    auto endCell = [&] {
        if (inCell)
            cells.append(cell);
        cell.clear();
        inCell = false;
    };
    auto readGap = [&](QStringView gap) {
        for (const QChar c : gap) {
            if (c == u'|') {
                anyBar = true;
                endCell();
            } else if (c == u'.') {
                addSlot({});
            } else if (!c.isSpace()) {
                return false;
            }
        }
        return true;
    };
    qsizetype pos = 0;
    for (const SheetMarkup::Group& group : groups) {
        if (!readGap(line.sliced(pos, group.open - pos)))
            return {};
        addSlot(group.inner);
        pos = group.close + 1;
    }
    if (!readGap(line.sliced(pos)) || !anyBar)
        return {};
    endCell();
    return cells;
}

// A line of the format's lyrics: inline chords over their words stay as they are (a lyric line
// of ours); a line of chords alone becomes a chord line, one cell per chord or per bar, with its
// annotations as comment lines before it.
void addLyricLine(SongBuilder& song, const QString& line) {
    const SheetMarkup::Groups groups = SheetMarkup::groups(line);
    if (groups.isEmpty()) {
        // Bars of empty cells only: "| . |".
        if (const QStringList cells = barredCells(line, groups); !cells.isEmpty())
            song.addLine(chordLine(cells));
        else
            song.addLine(ChordPro::asTextLine(line));
        return;
    }
    if (hasWords(line, groups)) {
        if (const QStringList cells = barredCells(line, groups); !cells.isEmpty()) {
            song.addLine(chordLine(cells));
            return;
        }
        // Words that would make the line a comment keep their look in full-width braces.
        QString text = line;
        if (SheetMarkup::commentText(text))
            text.replace(u'{', u'｛').replace(u'}', u'｝');
        song.addLyricLine(text);
        return;
    }
    QStringList chords;
    for (const SheetMarkup::Group& group : groups) {
        if (group.inner.startsWith(u'*'))
            song.addLine(commentLine(group.inner.sliced(1).toString()));
        else
            chords.append(group.inner.toString());
    }
    if (!chords.isEmpty())
        song.addLine(chordLine(chords));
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

struct Reader {
    ChordPro::ReadResult result;
    SongBuilder song;
    Environment environment = Environment::Lyrics;
    QString baseName;

    void finishSong() {
        if (environment == Environment::Tab)
            song.addLine(QStringLiteral("{end_of_tab}"));
        if (!song.isEmpty())
            result.songs.append(song.take(baseName));
        song = SongBuilder();
        environment = Environment::Lyrics;
    }

    void drop(const Directive& directive) {
        ++result.droppedDirectives[directive.selector.isEmpty()
                                       ? directive.name
                                       : directive.name + u'-' + directive.selector];
    }

    void apply(const Directive& directive) {
        const QString& name = directive.name;
        const QString& argument = directive.argument;
        if (!isForGuitar(directive.selector)) {
            drop(directive);
            return;
        }
        if (isAny(name, {u"title", u"t"})) {
            song.setTitle(argument);
        } else if (name == u"artist") {
            song.addArtist(argument);
        } else if (name == idDirective) {
            song.setSongId(argument);
        } else if (name == textDirective) {
            song.addLine(decodeText(argument));
        } else if (isAny(name, {u"subtitle", u"st"})) {
            song.addSubtitle(argument);
        } else if (isKeptInfo(name)) {
            if (!argument.isEmpty())
                song.addLine(directiveLine(name, argument));
        } else if (name == u"meta") {
            // {meta: key G} says the same as {key: G}.
            const qsizetype space = argument.indexOf(u' ');
            const Directive inner{argument.first(space < 0 ? argument.size() : space).toLower(),
                                  space < 0 ? QString() : argument.sliced(space + 1).trimmed(),
                                  {}};
            if (isAny(inner.name, {u"title", u"artist", u"subtitle"}) || isKeptInfo(inner.name))
                apply(inner);
            else if (inner.name.startsWith(u"sort") || inner.argument.isEmpty())
                drop(directive);
            else
                song.addLine(directiveLine(u"meta", argument));
        } else if (isAny(name, {u"comment", u"c", u"comment_italic", u"ci", u"comment_box", u"cb",
                                u"highlight"})) {
            song.addLine(commentLine(argument));
        } else if (name == u"chorus") {
            const QString label = sectionLabel(argument, false);
            song.addLine(commentLine(label.isEmpty() ? QStringLiteral("Chorus") : label));
        } else if (isAny(name, {u"new_page", u"np", u"new_physical_page", u"npp"})) {
            song.addPageBreak();
        } else if (isAny(name, {u"new_song", u"ns"})) {
            finishSong();
        } else {
            bool start = false;
            const QString section = sectionOf(name, start);
            if (section.isEmpty()) {
                drop(directive);
                return;
            }
            if (!start) {
                environment = Environment::Lyrics;
                return;
            }
            environment = section == u"grid"  ? Environment::Grid
                          : section == u"tab" ? Environment::Tab
                                              : Environment::Lyrics;
            QString label = sectionLabel(argument, section == u"grid");
            if (label.isEmpty() && section == u"chorus")
                label = QStringLiteral("Chorus");
            else if (label.isEmpty() && section == u"bridge")
                label = QStringLiteral("Bridge");
            if (!label.isEmpty())
                song.addLine(commentLine(label));
            if (environment == Environment::Tab)
                song.addLine(QStringLiteral("{start_of_tab}"));
        }
    }

    void addGridLine(const QString& line) {
        const GridLine grid = parseGridLine(line);
        if (!grid.margin.isEmpty())
            song.addLine(commentLine(grid.margin));
        if (!grid.cells.isEmpty()) {
            // A bracket inside a grid's name would end or open a group of its own.
            QStringList cells = grid.cells;
            for (QString& cell : cells)
                cell.replace(u'[', u'［').replace(u']', u'］');
            song.addLine(chordLine(cells));
        } else if (line.trimmed().isEmpty())
            song.addLine(line);
    }

    void read(const QString& text) {
        const QStringList lines = splitLines(text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (environment == Environment::Tab) {
                // A tab is kept as typed, up to its end, as a tab block of ours.
                const auto directive = parseDirective(line);
                bool start = false;
                if (directive && sectionOf(directive->name, start) == u"tab" && !start) {
                    environment = Environment::Lyrics;
                    song.addLine(QStringLiteral("{end_of_tab}"));
                } else {
                    song.addLine(line);
                }
                continue;
            }
            while (line.endsWith(u'\\') && i + 1 < lines.size()) {
                line.chop(1);
                QStringView next(lines.at(++i));
                while (!next.isEmpty() && next.front().isSpace())
                    next = next.sliced(1);
                line += next;
            }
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
        finishSong();
    }
};

// A text line that the reader would not take as words: it is written as our own directive.
bool needsEscape(QStringView line) {
    return line.startsWith(u'#') || line.endsWith(u'\\') || parseDirective(line).has_value();
}

QString shifted(QStringView chord, int keyShift, ChordSpelling spelling) {
    if (keyShift == 0)
        return chord.toString();
    return ChordSourceUtil::convertKey(chord.toString(), keyShift, spelling);
}

// A chord line of ours. Cells of one chord each are written as inline chords alone, which every
// program reads as chords ("[C] [G] [Am]"); a line with a cell of several slots, or an empty one,
// puts bar signs between its cells and "." for an empty slot ("| [Am] [G] | . |"), so that the
// reader can rebuild the cells exactly while other programs still read every chord in order.
void writeChordLine(QString& out, const SheetMarkup::Groups& groups, int keyShift,
                    ChordSpelling spelling) {
    const bool plain = std::all_of(groups.cbegin(), groups.cend(), [](const SheetMarkup::Group& g) {
        return !g.inner.isEmpty() && !g.inner.contains(u'|') && !g.inner.startsWith(u'*');
    });
    if (plain) {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                out += u' ';
            out += u'[';
            out += shifted(groups[i].inner, keyShift, spelling);
            out += u']';
        }
        out += u'\n';
        return;
    }
    out += u'|';
    for (const SheetMarkup::Group& group : groups) {
        for (const QStringView slot : group.inner.tokenize(u'|')) {
            out += u' ';
            if (slot.isEmpty()) {
                out += u'.';
            } else {
                out += u'[';
                out += shifted(slot, keyShift, spelling);
                out += u']';
            }
        }
        out += QStringLiteral(" |");
    }
    out += u'\n';
}

void writeLyricLine(QString& out, QStringView line, const SheetMarkup::Groups& groups, int keyShift,
                    ChordSpelling spelling) {
    qsizetype pos = 0;
    for (const SheetMarkup::Group& group : groups) {
        out += line.sliced(pos, group.open - pos);
        out += u'[';
        if (group.inner.startsWith(u'*'))
            out += group.inner;
        else
            out += shifted(group.inner, keyShift, spelling);
        out += u']';
        pos = group.close + 1;
    }
    out += line.sliced(pos);
    out += u'\n';
}

void writeBody(QString& out, const QString& source, int keyShift, ChordSpelling spelling) {
    // One spelling for the whole song, as the viewers show it.
    spelling = ChordSourceUtil::songSpelling(source, keyShift, spelling);
    out.reserve(out.size() + source.size() + source.size() / 4 + 64);
    const QList<SheetMarkup::Page> pages = SheetMarkup::pages(source);
    const int shift = keyShift;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            out += QStringLiteral("{new_page}\n");
        const SheetMarkup::Page& page = pages[p];
        // A page before a break ends in an empty line, which is the line feed before the break's
        // own line; the reader puts it back.
        qsizetype count = page.size();
        if (p + 1 < pages.size() && count > 0 &&
            page.last().kind == SheetMarkup::Line::Kind::Text && page.last().text.isEmpty())
            --count;
        for (qsizetype i = 0; i < count; ++i) {
            const SheetMarkup::Line& line = page[i];
            using Kind = SheetMarkup::Line::Kind;
            switch (line.kind) {
            case Kind::Comment:
                out += QStringLiteral("{comment: ");
                out += line.comment;
                out += QStringLiteral("}\n");
                break;
            case Kind::Chords:
                writeChordLine(out, line.groups, shift, spelling);
                break;
            case Kind::Lyrics:
                writeLyricLine(out, line.text, line.groups, shift, spelling);
                break;
            case Kind::Info: {
                // The key as it sounds in this shift; the other fields as typed.
                const SheetMarkup::Directive& d = line.directive;
                if (d.name == u"key" && d.selector.isEmpty())
                    out += directiveLine(d.name, shifted(d.argument, shift, spelling));
                else
                    out += line.text.trimmed();
                out += u'\n';
                break;
            }
            case Kind::Transpose:
                // Other programs apply it as we do, to the chords written after it.
                out += directiveLine(line.directive.name, line.directive.argument);
                out += u'\n';
                break;
            case Kind::InlineSwitch:
                break;
            case Kind::Tab:
                out += QStringLiteral("{start_of_tab}\n");
                if (!line.text.isEmpty()) {
                    out += line.text;
                    out += u'\n';
                }
                out += QStringLiteral("{end_of_tab}\n");
                break;
            case Kind::Text:
                if (needsEscape(line.text))
                    out += directiveLine(textDirective, encodeText(line.text));
                else
                    out += line.text;
                out += u'\n';
                break;
            }
        }
    }
}

void writeHeader(QString& out, const QString& songName, const QString& artistName,
                 const QString& songId) {
    out += QStringLiteral("{title: ") + songName + QStringLiteral("}\n");
    if (!artistName.isEmpty())
        out += QStringLiteral("{artist: ") + artistName + QStringLiteral("}\n");
    if (!songId.isEmpty())
        out += directiveLine(idDirective, songId) + u'\n';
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
                        int keyShift, ChordSpelling spelling, const QString& songId) {
    QString out;
    out.reserve(source.size() * 5 / 4 + songName.size() + artistName.size() + 32);
    writeHeader(out, songName, artistName, songId);
    writeBody(out, source, keyShift, spelling);
    return out;
}

QString ChordPro::writeSet(const QString& setName, const QList<SetEntry>& songs,
                           ChordSpelling spelling) {
    QString out;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("{new_song}\n");
        const SetEntry& entry = songs.at(i);
        writeHeader(out, entry.songName, entry.artistName, entry.songId);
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
    for (auto it = result.droppedDirectives.cbegin(); it != result.droppedDirectives.cend(); ++it)
        parts.append(QStringLiteral("{%1} ×%2").arg(it.key(), QLocale().toString(it.value())));
    if (result.droppedCommentLines > 0)
        parts.append(QCoreApplication::translate("ChordPro", "# の行 ×%1")
                         .arg(QLocale().toString(result.droppedCommentLines)));
    return parts.join(listSeparator());
}

QString ChordPro::listSeparator() {
    return QCoreApplication::translate("ChordPro", "、", "between the items of a list");
}

QString ChordPro::asTextLine(const QString& line) {
    if (SheetMarkup::classify(line, true).kind == SheetMarkup::Line::Kind::Text &&
        !SheetMarkup::parseDirective(line))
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
