#include "util/chord_source_util.h"

#include "util/sheet_markup.h"

#include <QCoreApplication>
#include <QStringView>

#include <algorithm>
#include <optional>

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

// The first name in the chord and lyric lines that starts with a note, as written; empty when
// none does.
QString firstChord(QStringView source) {
    for (const QStringView line : source.tokenize(u'\n')) {
        if (!line.contains(u'[') || SheetMarkup::commentText(line))
            continue;
        for (const SheetMarkup::Group& group : SheetMarkup::groups(line)) {
            for (const QStringView part : group.inner.tokenize(u'|')) {
                const QStringView chord = part.trimmed();
                if (readNote(chord).length > 0)
                    return chord.toString();
            }
        }
    }
    return {};
}

// The song's first "{name: ...}" line that `accept` takes; nullopt when there is none.
template <typename Accept>
std::optional<SheetMarkup::Directive> firstDirective(QStringView source, QStringView name,
                                                     Accept accept) {
    const QString opening = u'{' + name.toString();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = source.indexOf(opening, from);
        if (at < 0)
            return std::nullopt;
        const qsizetype lineStart = source.lastIndexOf(u'\n', at) + 1;
        qsizetype lineEnd = source.indexOf(u'\n', at);
        if (lineEnd < 0)
            lineEnd = source.size();
        auto directive = SheetMarkup::parseDirective(source.sliced(lineStart, lineEnd - lineStart));
        if (directive && directive->name == name && directive->selector.isEmpty() &&
            accept(*directive))
            return directive;
        from = lineEnd;
    }
}

// The capo of the song's first "{capo: n}", 0 when it has none.
int firstCapo(QStringView source) {
    const auto directive = firstDirective(source, u"capo", [](const SheetMarkup::Directive& d) {
        bool ok = false;
        const int capo = d.argument.toInt(&ok);
        return ok && capo >= 0 && capo <= 11;
    });
    return directive ? directive->argument.toInt() : 0;
}

// The first "{key: ...}" of the song, as written; empty when it has none.
QString firstKey(QStringView source) {
    const auto directive = firstDirective(source, u"key", [](const SheetMarkup::Directive& d) {
        return readNote(d.argument).length > 0;
    });
    return directive ? directive->argument : QString();
}

ChordSheetRow chordRow(const SheetMarkup::Groups& groups, int keyShift, qreal baseFontSize,
                       ChordSpelling spelling) {
    QList<QStringList> slotLists;
    slotLists.reserve(groups.size());
    for (const SheetMarkup::Group& group : groups) {
        QStringList slotTexts(ChordSourceUtil::slotsPerCell);
        qsizetype slot = 0;
        for (const QStringView part : group.inner.tokenize(u'|')) {
            // A group with more parts than slots keeps every chord, one slot each.
            if (slot == slotTexts.size())
                slotTexts.append(QString());
            slotTexts[slot++] = ChordSourceUtil::convertKey(part.toString(), keyShift, spelling);
        }
        slotLists.append(std::move(slotTexts));
    }
    return ChordSourceUtil::chordTable(slotLists, baseFontSize);
}

ChordSheetRow lyricRow(const SheetMarkup::Line& line, int keyShift, qreal baseFontSize,
                       ChordSpelling spelling) {
    SheetMarkup::Lyrics lyrics = SheetMarkup::lyrics(line.text, line.groups);
    ChordSheetRow row;
    row.kind = ChordSheetRow::Kind::LyricLine;
    row.fontSize = baseFontSize;
    row.chords.reserve(lyrics.chords.size());
    for (const SheetMarkup::LyricChord& chord : lyrics.chords) {
        row.chords.append({chord.position,
                           chord.annotation ? chord.name.toString()
                                            : ChordSourceUtil::convertKey(chord.name.toString(),
                                                                          keyShift, spelling),
                           chord.annotation});
    }
    row.text = std::move(lyrics.words);
    return row;
}

SongInfoItem infoItem(const SheetMarkup::Directive& directive, int keyShift,
                      ChordSpelling spelling) {
    SheetMarkup::InfoValue value = SheetMarkup::infoValue(directive);
    if (value.field == u"key")
        value.value = ChordSourceUtil::convertKey(value.value, keyShift, spelling);
    return {std::move(value.field), std::move(value.value)};
}

// "3: shapes in C" for the song's information: the capo played and the key of the shapes.
QString capoValue(int capo, const QString& shapeKey) {
    return shapeKey.isEmpty() ? QString::number(capo)
                              : QCoreApplication::translate("ChordSourceUtil", "%1: shapes in %2")
                                    .arg(QString::number(capo), shapeKey);
}

// Builds the rows of a song's pages, line by line. The information lines before the song's body
// become one row, where the first of them stands; after that, each is a row of its own (a key
// change). "{transpose}" moves everything after it, the information row included when it comes
// before the body.
class RowBuilder {
public:
    RowBuilder(int keyShift, qreal baseFontSize, ChordSpelling spelling, bool lyricLines)
        : m_shift(keyShift)
        , m_base(baseFontSize)
        , m_spelling(spelling)
        , m_lyricLines(lyricLines) {}

    void add(const SheetMarkup::Line& line, QList<ChordSheetRow>& rows) {
        using Kind = SheetMarkup::Line::Kind;
        switch (line.kind) {
        case Kind::InlineSwitch:
            return;
        case Kind::Transpose: {
            bool ok = false;
            const int by = line.directive.argument.toInt(&ok);
            if (ok)
                m_shift += std::clamp(by, -24, 24);
            return;
        }
        case Kind::Info:
            if (m_bodyStarted) {
                rows.append(infoRow({shownItem(line.directive)}));
            } else {
                if (!m_header)
                    m_header = Header{&rows, rows.size()};
                m_headerLines.append(line.directive);
                if (m_header->rows == &rows && m_header->index == rows.size())
                    rows.append(ChordSheetRow{});
            }
            return;
        case Kind::Comment:
            startBody(&rows);
            rows.append({ChordSheetRow::Kind::Comment,
                         line.comment.toString(),
                         {},
                         m_base * ChordSourceUtil::commentFontFactor});
            return;
        case Kind::Chords:
            startBody(&rows);
            rows.append(chordRow(line.groups, m_shift, m_base, m_spelling));
            return;
        case Kind::Lyrics:
            startBody(&rows);
            rows.append(lyricRow(line, m_shift, m_base, m_spelling));
            return;
        case Kind::Tab: {
            startBody(&rows);
            ChordSheetRow row;
            row.kind = ChordSheetRow::Kind::TabBlock;
            row.text = line.text.toString();
            row.fontSize = m_base;
            rows.append(std::move(row));
            return;
        }
        case Kind::Text:
            if (!line.text.trimmed().isEmpty())
                startBody(&rows);
            // Among lyric lines, words without chords (and empty lines) are lyric lines too, so
            // that the song reads as one column of words.
            if (m_lyricLines)
                rows.append(lyricRow(line, m_shift, m_base, m_spelling));
            else
                rows.append(ChordSourceUtil::textTeble(line.text.toString(), m_base));
            return;
        }
    }

    // Fills the information row of a song that has no body after it.
    void finish() { startBody(); }

    // The chords are shapes played with a capo at `capo`, `offset` frets above the song's own:
    // keys are shown as they sound, at the shift plus the offset, in their own spelling.
    void setCapo(int capo, int offset, ChordSpelling soundingSpelling) {
        m_capo = capo;
        m_capoOffset = offset;
        m_capoSet = true;
        m_soundingSpelling = soundingSpelling;
    }

private:
    struct Header {
        QList<ChordSheetRow>* rows = nullptr;
        qsizetype index = 0;
    };

    // A key as it sounds; a key change also names its shapes under a capo.
    SongInfoItem shownItem(const SheetMarkup::Directive& directive) const {
        SongInfoItem item =
            infoItem(directive, m_shift + m_capoOffset, m_soundingSpelling.value_or(m_spelling));
        if (item.field == u"key" && m_capoSet && m_capo > 0) {
            item.value += QStringLiteral(" (shapes in ") +
                          infoItem(directive, m_shift, m_spelling).value + u')';
        }
        return item;
    }

    ChordSheetRow infoRow(QList<SongInfoItem> items) const {
        ChordSheetRow row;
        row.kind = ChordSheetRow::Kind::SongInfo;
        row.text = ChordSourceUtil::songInfoText(items);
        row.info = std::move(items);
        row.fontSize = m_base * ChordSourceUtil::commentFontFactor;
        return row;
    }

    void startBody(QList<ChordSheetRow>* rows = nullptr) {
        if (m_bodyStarted)
            return;
        m_bodyStarted = true;
        if (!m_header && m_capoSet && m_capo > 0 && rows) {
            // A capo with no information lines: the row of its own, before the first words.
            m_header = Header{rows, rows->size()};
            rows->append(ChordSheetRow{});
        }
        if (!m_header)
            return;
        QList<SongInfoItem> items;
        items.reserve(m_headerLines.size() + 1);
        QString shapeKey;
        bool capoShown = false;
        for (const SheetMarkup::Directive& directive : m_headerLines) {
            SongInfoItem item = infoItem(directive, m_shift + m_capoOffset,
                                         m_soundingSpelling.value_or(m_spelling));
            if (item.field == u"key" && shapeKey.isEmpty())
                shapeKey = infoItem(directive, m_shift, m_spelling).value;
            // Under another capo, the one played replaces the song's own.
            if (item.field == u"capo" && m_capoSet) {
                if (m_capo == 0 || capoShown)
                    continue;
                capoShown = true;
            }
            items.append(std::move(item));
        }
        if (m_capoSet && m_capo > 0) {
            const QString value = capoValue(m_capo, shapeKey);
            bool placed = false;
            for (SongInfoItem& item : items) {
                if (item.field == u"capo") {
                    item.value = value;
                    placed = true;
                }
            }
            if (!placed) {
                // After the key, else first.
                qsizetype at = 0;
                while (at < items.size() && items[at].field != u"key")
                    ++at;
                items.insert(at < items.size() ? at + 1 : 0, {QStringLiteral("capo"), value});
            }
        }
        (*m_header->rows)[m_header->index] = infoRow(std::move(items));
    }

    int m_shift;
    qreal m_base;
    ChordSpelling m_spelling;
    bool m_lyricLines;
    int m_capo = 0;
    int m_capoOffset = 0;
    bool m_capoSet = false;
    std::optional<ChordSpelling> m_soundingSpelling;
    bool m_bodyStarted = false;
    std::optional<Header> m_header;
    QList<SheetMarkup::Directive> m_headerLines;
};

} // namespace

QList<ChordSheetPage>& ChordSourceUtil::generateChordList(const QString& source,
                                                          QList<ChordSheetPage>& pages,
                                                          qreal pageHeight, int keyShift,
                                                          qreal baseFontSize,
                                                          ChordSpelling spelling, int capo) {
    const ChordSpelling asked = spelling;
    // The chords as written are played with the song's own capo (none without one). Another
    // capo moves them to the shapes played with it, spelled in the shape key.
    const int ownCapo = firstCapo(source);
    capo = capo < 0 ? ownCapo : std::clamp(capo, 0, 11);
    const int shapeShift = keyShift + ownCapo - capo;
    spelling = songSpelling(source, shapeShift, asked);
    // One look for the switch serves the line reader and the rows.
    const bool lyricLines = SheetMarkup::declaresInline(source);
    const QList<SheetMarkup::Page> markupPages = SheetMarkup::pages(source, lyricLines);
    const qsizetype first = pages.size();
    pages.resize(first + markupPages.size());
    RowBuilder builder(shapeShift, baseFontSize, spelling, lyricLines);
    if (capo != ownCapo)
        builder.setCapo(capo, capo - ownCapo, songSpelling(source, keyShift, asked));
    for (qsizetype p = 0; p < markupPages.size(); ++p) {
        ChordSheetPage& page = pages[first + p];
        page.height = pageHeight;
        page.rows.reserve(markupPages[p].size());
        for (const SheetMarkup::Line& line : markupPages[p])
            builder.add(line, page.rows);
    }
    builder.finish();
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
    // The song's key says it best; else its first chord.
    QString first = firstKey(source);
    if (first.isEmpty())
        first = firstChord(source);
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
            parts.append(QCoreApplication::translate("ChordSourceUtil", "Key %1").arg(item.value));
        else if (field == u"capo")
            parts.append(QCoreApplication::translate("ChordSourceUtil", "Capo %1").arg(item.value));
        else if (field == u"tempo")
            parts.append(QCoreApplication::translate("ChordSourceUtil", "%1 BPM").arg(item.value));
        else if (field == u"time" || field == u"subtitle" || field == u"duration")
            parts.append(item.value);
        else if (field == u"album")
            parts.append(
                QCoreApplication::translate("ChordSourceUtil", "Album %1").arg(item.value));
        else if (field == u"year")
            parts.append(item.value);
        else if (field == u"composer")
            parts.append(
                QCoreApplication::translate("ChordSourceUtil", "Music %1").arg(item.value));
        else if (field == u"lyricist")
            parts.append(
                QCoreApplication::translate("ChordSourceUtil", "Words %1").arg(item.value));
        else
            parts.append(field + u' ' + item.value);
    }
    return parts.join(QStringLiteral(" · "));
}
