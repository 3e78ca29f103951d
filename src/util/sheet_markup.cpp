/*
 * Reads chord sheet source as pages of typed lines. pages() cuts the source at page separators and
 * each piece at line feeds, gathers a tab block into one line and hands the lines outside blocks
 * to classify(), which tries a comment, then a directive, then bracket groups. One flag for the
 * whole song, found by declaresInline(), decides whether chords beside words make a lyric line.
 * lyrics() and withoutLyricLines() build on the groups classify() stored. Lines, groups and chords
 * hold views, so the source string must outlive them.
 */
#include "util/sheet_markup.h"

#include <QStringList>

namespace SheetMarkup {

namespace {

// The hyphen is not a name character, so a name ends where its selector begins: "comment-guitar"
// reads as "comment", then "guitar".
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The comparison is case-sensitive, which suits names from parseDirective(), already in lower
// case.
bool isAnyOf(QStringView name, std::initializer_list<QStringView> names) {
    for (const QStringView candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

bool isTabStart(QStringView name) {
    return name == u"start_of_tab" || name == u"sot";
}

bool isTabEnd(QStringView name) {
    return name == u"end_of_tab" || name == u"eot";
}

std::optional<Directive> directiveLine(QStringView line) {
    // Most lines are words: spare them the parse.
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.front() != u'{')
        return std::nullopt;
    return parseDirective(trimmed);
}

} // namespace

std::optional<Directive> parseDirective(QStringView line) {
    const QStringView trimmed = line.trimmed();
    // Two braces around one name character are the shortest directive. The size test also has to
    // come first, as front() and back() need a view that is not empty.
    if (trimmed.size() < 3 || trimmed.front() != u'{' || trimmed.back() != u'}')
        return std::nullopt;
    const QStringView inner = trimmed.sliced(1, trimmed.size() - 2).trimmed();
    qsizetype i = 0;
    while (i < inner.size() && isNameChar(inner[i]))
        ++i;
    // "{ }" gets here with nothing inside and "{:x}" with no name before the colon; neither is a
    // directive.
    if (i == 0)
        return std::nullopt;
    Directive directive{inner.first(i).toString().toLower(), {}, {}};
    if (i < inner.size() && inner[i] == u'-') {
        const qsizetype selectorStart = ++i;
        while (i < inner.size() && (isNameChar(inner[i]) || inner[i] == u'!'))
            ++i;
        directive.selector = inner.sliced(selectorStart, i - selectorStart).toString().toLower();
    }
    QStringView rest = inner.sliced(i);
    // A name or selector must be followed by a colon, a space or the end. "{start-of-tab}" fails
    // here: the name is "start", the selector "of", and "-tab" is left over.
    if (!rest.isEmpty() && rest.front() != u':' && !rest.front().isSpace())
        return std::nullopt;
    rest = rest.trimmed();
    // "{key: D}", "{key : D}" and "{key D}" all give "D". One colon is dropped at most, so later
    // ones stay in the argument.
    if (rest.startsWith(u':'))
        rest = rest.sliced(1).trimmed();
    directive.argument = rest.toString();
    return directive;
}

Groups groups(QStringView line) {
    Groups result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', open + 1);
        // With no "]" after this "[", no later group could close either, so the search ends and
        // the rest counts as words.
        if (close < 0)
            break;
        result.append({open, close, line.sliced(open + 1, close - open - 1)});
        pos = close + 1;
    }
    return result;
}

std::optional<QStringView> commentText(QStringView line) {
    static constexpr QStringView tag = u"{comment:";
    const qsizetype start = line.indexOf(tag);
    if (start < 0)
        return std::nullopt;
    const qsizetype textStart = start + tag.size();
    const qsizetype last = line.lastIndexOf(u'}');
    // The first "{comment:" decides: when no "}" follows it, none after it can have one either.
    if (last < textStart)
        return std::nullopt;
    // "{comment:}" gives an empty view, not nullopt, so it still counts as a comment.
    return line.sliced(textStart, last - textStart);
}

bool isInfoName(QStringView name) {
    return isAnyOf(name, {u"key", u"capo", u"tempo", u"time", u"subtitle", u"st", u"album", u"year",
                          u"composer", u"lyricist", u"duration", u"meta"});
}

InfoValue infoValue(const Directive& directive) {
    if (directive.name == u"st")
        return {QStringLiteral("subtitle"), directive.argument};
    if (directive.name == u"meta") {
        const QStringView argument(directive.argument);
        const qsizetype space = argument.indexOf(u' ');
        // "{meta: BPM 96}" splits at the first space into "bpm" and "96"; "{meta: bpm}" has no
        // space and gives the field with an empty value.
        if (space < 0)
            return {argument.toString().toLower(), {}};
        return {argument.first(space).toString().toLower(),
                argument.sliced(space + 1).trimmed().toString()};
    }
    return {directive.name, directive.argument};
}

bool isInlineSwitch(QStringView line) {
    const auto directive = directiveLine(line);
    return directive && directive->name == u"chords" &&
           directive->argument.compare(u"inline", Qt::CaseInsensitive) == 0;
}

bool declaresInline(QStringView source) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = source.indexOf(u"{chords", from);
        if (at < 0)
            return false;
        // On the first line lastIndexOf() finds no line feed and returns -1, so the sum is 0, the
        // start of the source.
        const qsizetype lineStart = source.lastIndexOf(u'\n', at) + 1;
        qsizetype lineEnd = source.indexOf(u'\n', at);
        if (lineEnd < 0)
            lineEnd = source.size();
        if (isInlineSwitch(source.sliced(lineStart, lineEnd - lineStart)))
            return true;
        // Going on from the line's end skips further hits on the same line and moves the search
        // forward each time, so the loop ends.
        from = lineEnd;
    }
}

bool holdsMixedLines(QStringView source) {
    for (const QStringView line : source.tokenize(u'\n')) {
        // Classified as if the switch were on, to find the lines it would change. The bracket test
        // is only a shortcut, since a line without "[" cannot be a lyric line.
        if (line.contains(u'[') && classify(line, true).kind == Line::Kind::Lyrics)
            return true;
    }
    return false;
}

// The groups must come from this same line, in order, because their offsets cut it. "[G]Hello
// [*soft]world" gives the words "Hello world", with G at 0 and the annotation "soft" at 6.
// Positions count in the words, not in the typed line.
Lyrics lyrics(QStringView line, const Groups& groups) {
    Lyrics result;
    result.words.reserve(line.size());
    qsizetype pos = 0;
    for (const Group& group : groups) {
        result.words += line.sliced(pos, group.open - pos);
        const bool annotation = group.inner.startsWith(u'*');
        result.chords.append(
            {result.words.size(), annotation ? group.inner.sliced(1) : group.inner, annotation});
        pos = group.close + 1;
    }
    result.words += line.sliced(pos);
    return result;
}

Line classify(QStringView line, bool inlineSong) {
    Line result;
    result.text = line;
    if (line.contains(u"{comment:")) {
        // A comment wins wherever its tag stands in the line, even beside chords. A tag that is
        // never closed falls through to the tests below.
        if (const auto comment = commentText(line)) {
            result.kind = Line::Kind::Comment;
            result.comment = *comment;
            return result;
        }
    }
    if (auto directive = directiveLine(line)) {
        const QString& name = directive->name;
        Line::Kind kind = Line::Kind::Text;
        if (isInfoName(name))
            kind = Line::Kind::Info;
        else if (name == u"transpose")
            kind = Line::Kind::Transpose;
        else if (isInlineSwitch(line))
            kind = Line::Kind::InlineSwitch;
        // A directive of another name, such as "{title: A}", is not dropped: it goes on to the
        // bracket test and otherwise stays a text line.
        if (kind != Line::Kind::Text) {
            result.kind = kind;
            // `name` refers into the directive, so it must not be used after this move.
            result.directive = std::move(*directive);
            return result;
        }
    }
    if (line.contains(u'[')) {
        result.groups = groups(line);
        if (!result.groups.isEmpty()) {
            result.kind = Line::Kind::Chords;
            // "[G]Hello" is a chord line without the flag and a lyric line with it; "[G] [D]" has
            // only space between its groups and is a chord line either way.
            if (inlineSong) {
                // Words outside the groups make it a lyric line.
                qsizetype pos = 0;
                for (const Group& group : result.groups) {
                    if (!line.sliced(pos, group.open - pos).trimmed().isEmpty()) {
                        result.kind = Line::Kind::Lyrics;
                        break;
                    }
                    pos = group.close + 1;
                }
                // The loop looks only in front of each group; this covers the words after the last
                // one.
                if (!line.sliced(pos).trimmed().isEmpty())
                    result.kind = Line::Kind::Lyrics;
            }
        }
    }
    return result;
}

QList<Page> pages(QStringView source) {
    return pages(source, declaresInline(source));
}

QList<Page> pages(QStringView source, bool inlineSong) {
    QList<Page> result;
    qsizetype pageStart = 0;
    for (;;) {
        // The separator includes its line feed. "A\n[nextpage]\nB" is cut into "A\n" and "B", so
        // the first page has the lines "A" and "".
        const qsizetype breakAt = source.indexOf(pageSeparator, pageStart);
        const QStringView piece =
            breakAt < 0 ? source.sliced(pageStart) : source.sliced(pageStart, breakAt - pageStart);
        Page page;
        // Empty parts are kept: a trailing line feed ends an empty line, an empty piece is one.
        qsizetype lineStart = 0;
        qsizetype tabStart = -1; // where the open tab block's first line starts
        for (;;) {
            const qsizetype lineEnd = piece.indexOf(u'\n', lineStart);
            const bool lastLine = lineEnd < 0;
            const QStringView line =
                lastLine ? piece.sliced(lineStart) : piece.sliced(lineStart, lineEnd - lineStart);
            // Inside a block no line is classified, so brackets and braces in a tab stay plain
            // text until an end directive or the end of the page.
            if (tabStart >= 0) {
                const auto directive = directiveLine(line);
                if (directive && isTabEnd(directive->name)) {
                    Line tab;
                    tab.kind = Line::Kind::Tab;
                    // Without the line feed before the end line; a block without lines is empty.
                    tab.text =
                        piece.sliced(tabStart, std::max<qsizetype>(0, lineStart - 1 - tabStart));
                    page.append(std::move(tab));
                    tabStart = -1;
                } else if (lastLine) {
                    // The empty line before a page break is the page's own, not the tab's.
                    Line tab;
                    tab.kind = Line::Kind::Tab;
                    // With "{sot}\ne|--\n" tabStart is 6 and lineStart 11, so the tab gets the 4
                    // characters "e|--" and the empty line follows by itself. When lineStart
                    // equals tabStart there is no line before it to cut, and the length would be
                    // -1.
                    const bool endsEmpty = line.isEmpty() && lineStart > tabStart;
                    tab.text = endsEmpty ? piece.sliced(tabStart, lineStart - 1 - tabStart)
                                         : piece.sliced(tabStart);
                    page.append(std::move(tab));
                    if (endsEmpty)
                        page.append(classify(line, inlineSong));
                    tabStart = -1;
                }
            } else if (const auto directive = directiveLine(line);
                       directive && isTabStart(directive->name)) {
                tabStart = lastLine ? piece.size() : lineEnd + 1;
                // No further line will come to close this block, so its empty tab line is added
                // now.
                if (lastLine) {
                    Line tab;
                    tab.kind = Line::Kind::Tab;
                    page.append(std::move(tab));
                    tabStart = -1;
                }
            } else {
                page.append(classify(line, inlineSong));
            }
            if (lastLine)
                break;
            lineStart = lineEnd + 1;
        }
        result.append(std::move(page));
        if (breakAt < 0)
            break;
        pageStart = breakAt + pageSeparator.size();
    }
    return result;
}

QString withoutLyricLines(const QString& source) {
    QStringList out;
    for (const QStringView line : QStringView(source).tokenize(u'\n')) {
        // Were the switch kept, the result would again be read as a song with lyric lines.
        if (isInlineSwitch(line))
            continue;
        const Line read = classify(line, true);
        if (read.kind != Line::Kind::Lyrics) {
            out.append(line.toString());
            continue;
        }
        // "[G]Hello [*soft]world" comes out as three lines: "{comment:soft}", "[G]" and "Hello
        // world". Annotations go out at once while chords are gathered, which puts the comments
        // first.
        const Lyrics words = lyrics(line, read.groups);
        QString chords;
        for (const LyricChord& chord : words.chords) {
            if (chord.annotation)
                out.append(QStringLiteral("{comment:") + chord.name.toString() + u'}');
            else
                chords += u'[' + chord.name.toString() + u']';
        }
        if (!chords.isEmpty())
            out.append(chords);
        // Taking the groups out can create a directive that was not there: "{[G]key: D}" is a
        // lyric line, but its words read "{key: D}".
        QString text = words.words;
        // Braces that would make the words a comment or a directive keep their look.
        if (commentText(text) || directiveLine(text))
            text.replace(u'{', u'｛').replace(u'}', u'｝');
        out.append(text);
    }
    return out.join(u'\n');
}

} // namespace SheetMarkup
