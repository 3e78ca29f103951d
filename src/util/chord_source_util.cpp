#include "util/chord_source_util.h"

#include <QRegularExpression>
#include <QStringView>

#include <algorithm>

namespace {

constexpr const char* sharpNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                        "F#", "G",  "G#", "A",  "A#", "B"};
constexpr const char* flatNames[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                       "Gb", "G",  "Ab", "A",  "Bb", "B"};

// A note read from the start of a text: its pitch before wrapping (Cb gives -1, B# gives 12) and
// how many characters it took; length 0 when the text does not start with a note letter.
struct Note {
    int pitch = 0;
    qsizetype length = 0;
};

int letterPitch(QChar letter) {
    switch (letter.unicode()) {
    case u'C':
        return 0;
    case u'D':
        return 2;
    case u'E':
        return 4;
    case u'F':
        return 5;
    case u'G':
        return 7;
    case u'A':
        return 9;
    case u'B':
        return 11;
    default:
        return -1;
    }
}

Note readNote(QStringView text) {
    if (text.isEmpty())
        return {};
    const int pitch = letterPitch(text.front());
    if (pitch < 0)
        return {};
    if (text.size() > 1) {
        // E# and B# land on the next natural note, like every other sharp.
        if (text[1] == u'#')
            return {pitch + 1, 2};
        if (text[1] == u'b')
            return {pitch - 1, 2};
    }
    return {pitch, 1};
}

int shiftedPitch(int pitch, int keyShift) {
    // Any shift wraps, however far outside one octave it lies; the first modulo keeps the sum
    // clear of overflow.
    int t = (pitch + keyShift % 12) % 12;
    if (t < 0)
        t += 12;
    return t;
}

QLatin1StringView shiftedName(int pitch, int keyShift, bool flats) {
    const int t = shiftedPitch(pitch, keyShift);
    return QLatin1StringView(flats ? flatNames[t] : sharpNames[t]);
}

const QRegularExpression& commentPattern() {
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QStringLiteral("\\{comment:(.*)\\}"));
        re.optimize();
        return re;
    }();
    return pattern;
}

const QRegularExpression& groupPattern() {
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QStringLiteral("\\[(.*?)\\]"));
        re.optimize();
        return re;
    }();
    return pattern;
}

bool isCommentLine(const QString& line) {
    // The substring check only spares most lines a regular-expression run; it decides nothing.
    return line.contains(u"{comment:") && commentPattern().match(line).hasMatch();
}

// The first name in the chord lines that starts with a note, as written; empty when none does.
QString firstChord(const QString& source) {
    for (const QStringView line : QStringView(source).tokenize(u'\n')) {
        if (!line.contains(u'[') || isCommentLine(line.toString()))
            continue;
        auto it = groupPattern().globalMatch(line);
        while (it.hasNext()) {
            const QStringView inner = it.next().capturedView(1);
            for (const QStringView part : inner.tokenize(u'|')) {
                const QStringView chord = part.trimmed();
                if (readNote(chord).length > 0)
                    return chord.toString();
            }
        }
    }
    return {};
}

ChordSheetRow rowForLine(const QString& line, int keyShift, qreal baseFontSize,
                         ChordSpelling spelling) {
    // The substring checks only spare most lines a regular-expression run; they decide nothing.
    if (line.contains(u"{comment:")) {
        const QRegularExpressionMatch match = commentPattern().match(line);
        if (match.hasMatch()) {
            return {ChordSheetRow::Kind::Comment,
                    match.captured(1),
                    {},
                    baseFontSize * ChordSourceUtil::commentFontFactor};
        }
    }

    if (line.contains(u'[')) {
        QList<QStringList> groups;
        auto it = groupPattern().globalMatch(line);
        while (it.hasNext()) {
            const QStringView inner = it.next().capturedView(1);
            QStringList slotTexts(ChordSourceUtil::slotsPerCell);
            qsizetype slot = 0;
            for (const QStringView part : inner.tokenize(u'|')) {
                // A group with more parts than slots keeps every chord, one slot each.
                if (slot == slotTexts.size())
                    slotTexts.append(QString());
                slotTexts[slot++] =
                    ChordSourceUtil::convertKey(part.toString(), keyShift, spelling);
            }
            groups.append(std::move(slotTexts));
        }
        if (!groups.isEmpty())
            return ChordSourceUtil::chordTable(groups, baseFontSize);
    }

    return ChordSourceUtil::textTeble(line, baseFontSize);
}

} // namespace

QList<ChordSheetPage>& ChordSourceUtil::generateChordList(const QString& source,
                                                          QList<ChordSheetPage>& pages,
                                                          qreal pageHeight, int keyShift,
                                                          qreal baseFontSize,
                                                          ChordSpelling spelling) {
    spelling = songSpelling(source, keyShift, spelling);
    // Only the separator with its line feed counts, so a "[nextpage]" ending in a carriage return
    // or ending the text stays an ordinary line.
    const QStringList pieces = source.split(QStringLiteral("[nextpage]\n"));
    pages.reserve(pages.size() + pieces.size());
    for (const QString& piece : pieces) {
        ChordSheetPage page;
        page.height = pageHeight;
        // Empty parts are kept: a trailing line feed ends an empty line, an empty piece is one.
        const QStringList lines = piece.split(u'\n');
        page.rows.reserve(lines.size());
        for (const QString& line : lines)
            page.rows.append(rowForLine(line, keyShift, baseFontSize, spelling));
        pages.append(std::move(page));
    }
    return pages;
}

ChordSheetRow ChordSourceUtil::textTeble(const QString& text, qreal fontSize) {
    return {ChordSheetRow::Kind::TextTable, text, {}, fontSize};
}

ChordSheetRow ChordSourceUtil::chordTable(const QList<QStringList>& groups, qreal fontSize) {
    const qsizetype columns = std::max<qsizetype>(groups.size(), minimumColumns);
    QList<ChordSheetCell> cells(columns, chordBlankCell());
    for (qsizetype i = 0; i < groups.size(); ++i)
        cells[i] = chordCell(groups[i], fontSize);
    return {ChordSheetRow::Kind::ChordTable, {}, std::move(cells), fontSize};
}

ChordSheetCell ChordSourceUtil::chordCell(const QStringList& slotTexts, qreal fontSize) {
    ChordSheetCell cell{false, slotTexts, fontSize};
    // Even a group without any chord keeps its four places.
    while (cell.slotTexts.size() < slotsPerCell)
        cell.slotTexts.append(QString());
    return cell;
}

ChordSheetCell ChordSourceUtil::chordBlankCell() {
    return {};
}

QString ChordSourceUtil::convertKey(const QString& chord, int keyShift, ChordSpelling spelling) {
    if (chord.isEmpty() || keyShift == 0)
        return chord;
    const Note root = readNote(chord);
    if (root.length == 0)
        return chord;
    if (spelling == ChordSpelling::Auto) {
        // The chord alone is the key: its pitch and its quality.
        QString key = shiftedName(root.pitch, keyShift, false);
        key += QStringView(chord).mid(root.length);
        spelling = isFlatKey(key) ? ChordSpelling::Flats : ChordSpelling::Sharps;
    }
    const bool flats = spelling == ChordSpelling::Flats;

    const QStringView rest = QStringView(chord).mid(root.length);
    QString result;
    result.reserve(chord.size() + 2);
    result += shiftedName(root.pitch, keyShift, flats);

    // A slash chord's bass moves with the root; anything after the bass note is copied.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        result += rest;
        return result;
    }
    result += rest.first(slash + 1);
    QStringView afterSlash = rest.mid(slash + 1);
    const Note bass = readNote(afterSlash);
    if (bass.length > 0) {
        result += shiftedName(bass.pitch, keyShift, flats);
        afterSlash = afterSlash.mid(bass.length);
    }
    result += afterSlash;
    return result;
}

bool ChordSourceUtil::isFlatKey(const QString& chord) {
    const Note root = readNote(chord);
    if (root.length == 0)
        return false;
    const int pitch = shiftedPitch(root.pitch, 0);
    // "m", "m7", "min": minor; "maj7" is major.
    const QStringView quality = QStringView(chord).mid(root.length);
    const bool minor = quality.startsWith(u'm') && !quality.startsWith(u"maj");
    // F Bb Eb Ab Db Gb, and their relative minors Dm Gm Cm Fm Bbm Ebm.
    constexpr bool flatMajor[12] = {false, true,  false, true,  false, true,
                                    true,  false, true,  false, true,  false};
    constexpr bool flatMinor[12] = {true,  false, true,  true,  false, true,
                                    false, true,  false, false, true,  false};
    return minor ? flatMinor[pitch] : flatMajor[pitch];
}

ChordSpelling ChordSourceUtil::songSpelling(const QString& source, int keyShift,
                                            ChordSpelling spelling) {
    if (spelling != ChordSpelling::Auto)
        return spelling;
    const QString first = firstChord(source);
    if (first.isEmpty())
        return ChordSpelling::Sharps;
    // The landing key is read from the sharp name: the pitch is what counts.
    return isFlatKey(convertKey(first, keyShift, ChordSpelling::Sharps)) ? ChordSpelling::Flats
                                                                         : ChordSpelling::Sharps;
}

QString ChordSourceUtil::songInfoText(const QList<SongInfoItem>& info) {
    QStringList parts;
    parts.reserve(info.size());
    for (const SongInfoItem& item : info) {
        const QString& field = item.field;
        if (item.value.isEmpty())
            continue;
        if (field == u"key")
            parts.append(QStringLiteral("Key ") + item.value);
        else if (field == u"capo")
            parts.append(QStringLiteral("Capo ") + item.value);
        else if (field == u"tempo")
            parts.append(item.value + QStringLiteral(" BPM"));
        else if (field == u"time" || field == u"subtitle" || field == u"duration")
            parts.append(item.value);
        else if (field == u"album")
            parts.append(QStringLiteral("Album ") + item.value);
        else if (field == u"year")
            parts.append(item.value);
        else if (field == u"composer")
            parts.append(QStringLiteral("Music ") + item.value);
        else if (field == u"lyricist")
            parts.append(QStringLiteral("Words ") + item.value);
        else
            parts.append(field + u' ' + item.value);
    }
    return parts.join(QStringLiteral(" · "));
}
