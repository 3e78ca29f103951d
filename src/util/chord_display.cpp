/*
 * Renames the chords of laid-out pages and answers related questions about keys, diagram titles
 * and the written key. The shared arithmetic is that written chords are shapes at the song's own
 * capo, so the sounding key is the written key raised by the key shift plus that capo, and the
 * shapes lie below it by the capo actually played. apply walks the pages once and carries the
 * current pair of keys from row to row; shapeKey and writtenKey do the same sum forwards and
 * backwards.
 */
#include "util/chord_display.h"

#include "util/capo_shapes.h"
#include "util/chord_names.h"
#include "util/sheet_markup.h"

#include <QSet>

#include <algorithm>

namespace {

// The two keys in force for the stretch of song being renamed. Both stay invalid when the song's
// key is unknown.
struct Keys {
    MusicKey shape;
    MusicKey sounding;
};

// A row that lists several facts counts once, as long as one of them is the key.
bool isKeyRow(const ChordSheetRow& row) {
    return row.kind == ChordSheetRow::Kind::SongInfo &&
           std::any_of(row.info.begin(), row.info.end(),
                       [](const SongInfoItem& item) { return item.field == u"key"; });
}

QString renamed(const QString& name, const Keys& keys, int capo,
                const ChordDisplay::Options& options) {
    using ChordNotation::Notation;
    // Text that is no chord, such as "N.C." or an empty slot, passes through unchanged.
    if (!ChordName::parse(name).isChord())
        return name;
    const QString shown = ChordNotation::notate(name, keys.shape, options.notation);
    // Numbers and numerals are the same for the shape and the sound.
    const bool relative =
        options.notation == Notation::Nashville || options.notation == Notation::Roman;
    if (!options.soundingBeside || capo <= 0 || relative)
        return shown;
    const QString sounding = ChordDisplay::soundingChord(name, capo, keys.sounding);
    return shown + QStringLiteral(" (") +
           ChordNotation::notate(sounding, keys.sounding, options.notation) + u')';
}

} // namespace

namespace ChordDisplay {

ShapeKey shapeKey(const QString& source, int keyShift, int capo) {
    const ChordNotation::SongKeys keys = ChordNotation::songKeys(source);
    const int own = CapoShapes::songCapo(source);
    // A negative capo stands for the song's own; a given one is held to 0-11, the range songCapo
    // also keeps to.
    const int played = capo < 0 ? own : std::clamp(capo, 0, 11);
    ShapeKey result;
    result.capo = played;
    result.guessed = keys.inferred;
    // For a song written in C with its own capo 3, no key shift and the capo taken off, the shift
    // is 0 + 3 - 0 = 3 and the shapes are in Eb. Played with its own capo the two cancel and the
    // shapes stay in C.
    if (keys.key.isValid())
        result.key = keys.key.transposed(keyShift + own - played);
    return result;
}

QStringList chordsOf(const QList<ChordSheetPage>& pages) {
    QStringList names;
    QSet<QString> seen;
    const auto take = [&](const QString& name) {
        const QString trimmed = name.trimmed();
        // Names are compared as spelled after trimming, so "C#" and "Db" are both kept.
        if (trimmed.isEmpty() || seen.contains(trimmed) || !ChordName::parse(trimmed).isChord())
            return;
        seen.insert(trimmed);
        names.append(trimmed);
    };
    for (const ChordSheetPage& page : pages) {
        for (const ChordSheetRow& row : page.rows) {
            if (row.kind == ChordSheetRow::Kind::ChordTable) {
                for (const ChordSheetCell& cell : row.cells) {
                    for (const QString& slot : cell.slotTexts)
                        take(slot);
                }
            } else if (row.kind == ChordSheetRow::Kind::LyricLine) {
                for (const ChordSheetChord& chord : row.chords) {
                    if (!chord.annotation)
                        take(chord.name);
                }
            }
        }
    }
    return names;
}

QString soundingChord(const QString& shape, int capo, const MusicKey& soundingKey) {
    if (capo <= 0)
        return shape;
    return ChordNotation::transpose(shape, capo, soundingKey);
}

// Rewrites the names in place and reads them as letter chords, so it expects pages fresh from the
// layout rather than ones already renamed.
void apply(QList<ChordSheetPage>& pages, const QString& source, int keyShift, int capo,
           const Options& options) {
    if (options.isPlain())
        return;
    const ChordNotation::SongKeys written = ChordNotation::songKeys(source);
    const int own = CapoShapes::songCapo(source);
    const int played = capo < 0 ? own : std::clamp(capo, 0, 11);
    const int shapeShift = keyShift + own - played;
    const auto keysFor = [&](const MusicKey& key) {
        if (!key.isValid())
            return Keys{};
        // The played capo cancels out of the second shift, leaving keyShift + own, so the sounding
        // key is the same wherever the capo sits. Written in G with own capo 2 and played without
        // one, both keys are A; played at 2, the shapes are in G and the sound in A.
        return Keys{key.transposed(shapeShift), key.transposed(shapeShift + played)};
    };

    // The body's key rows, in order, stand for the song's key changes; any before them belong
    // to the song's own information at the top.
    int keyRows = 0;
    // The rows must be counted before the walk, because only the total tells header rows from key
    // changes: 3 key rows and 2 changes leave 1 for the header.
    for (const ChordSheetPage& page : pages)
        keyRows += int(std::count_if(page.rows.begin(), page.rows.end(), isKeyRow));
    int headerKeyRows = std::max(0, keyRows - int(written.changes.size()));

    // Declared outside the page loop so that a key change holds across page breaks until the next
    // one.
    Keys keys = keysFor(written.key);
    int change = 0;
    for (ChordSheetPage& page : pages) {
        for (ChordSheetRow& row : page.rows) {
            switch (row.kind) {
            case ChordSheetRow::Kind::SongInfo:
                if (!isKeyRow(row))
                    break;
                // Header rows are used up first without touching the keys, which already hold the
                // written key. After that each key row consumes one change, and surplus rows leave
                // the keys alone.
                if (headerKeyRows > 0)
                    --headerKeyRows;
                else if (change < written.changes.size())
                    keys = keysFor(written.changes[change++].second);
                break;
            case ChordSheetRow::Kind::ChordTable:
                for (ChordSheetCell& cell : row.cells) {
                    for (QString& slot : cell.slotTexts)
                        slot = renamed(slot, keys, played, options);
                }
                break;
            case ChordSheetRow::Kind::LyricLine:
                for (ChordSheetChord& chord : row.chords) {
                    if (!chord.annotation)
                        chord.name = renamed(chord.name, keys, played, options);
                }
                break;
            case ChordSheetRow::Kind::Comment:
            case ChordSheetRow::Kind::TextTable:
            case ChordSheetRow::Kind::TabBlock:
                break;
            }
        }
    }
}

} // namespace ChordDisplay

namespace ChordDisplay {

int pickedVoicing(const QList<Voicing>& voicings, const QString& pick) {
    if (voicings.isEmpty())
        return -1;
    if (!pick.isEmpty()) {
        for (qsizetype i = 0; i < voicings.size(); ++i) {
            // Matching is by the voicing's text, not its position, so a pick still holds when the
            // list comes in another order.
            if (voicings[i].text() == pick)
                return int(i);
        }
    }
    return 0;
}

QString diagramName(const QString& shape, const ShapeKey& key, const Options& options) {
    using ChordNotation::Notation;
    const Notation notation =
        options.notation == Notation::German || options.notation == Notation::Solfege
            ? options.notation
            : Notation::Letters;
    const QString name = ChordNotation::notate(shape, key.key, notation);
    if (!options.soundingBeside || key.capo <= 0)
        return name;
    // The key passed in is that of the shapes, so the sounding key lies a capo higher: shape "C"
    // in C with capo 3 is titled "C (Eb)". An unknown key stays invalid for both names.
    const MusicKey sounding = key.key.isValid() ? key.key.transposed(key.capo) : MusicKey{};
    return name + QStringLiteral(" (") +
           ChordNotation::notate(soundingChord(shape, key.capo, sounding), sounding, notation) +
           u')';
}

} // namespace ChordDisplay

namespace ChordDisplay {

QString withKey(const QString& source, const MusicKey& key) {
    if (!key.isValid())
        return source;
    const QString line = QStringLiteral("{key: %1}").arg(key.name());
    qsizetype start = 0;
    // The bound includes source.size() so that an empty last line is still examined; without a
    // further newline, start then passes the size and the loop ends.
    while (start <= source.size()) {
        qsizetype end = source.indexOf(u'\n', start);
        if (end < 0)
            end = source.size();
        const QStringView text = QStringView(source).mid(start, end - start);
        // The remainder taken from `end` starts with the old line's newline, so replacing a line
        // leaves the line breaks as they were.
        const std::optional<SheetMarkup::Directive> directive = SheetMarkup::parseDirective(text);
        if (directive && directive->name == u"key")
            return source.left(start) + line + source.mid(end);
        // The body starts at the first line that is neither blank nor a directive.
        if (!directive && !text.trimmed().isEmpty())
            break;
        start = end + 1;
    }
    return line + u'\n' + source;
}

MusicKey writtenKey(const QString& source, const MusicKey& shownKey, int keyShift, int capo) {
    if (!shownKey.isValid())
        return {};
    const int own = CapoShapes::songCapo(source);
    const int played = capo < 0 ? own : std::clamp(capo, 0, 11);
    // Undoes the shift made in shapeKey: shapes shown in Eb without a capo, in a song whose own
    // capo is 3, give -(0 + 3 - 0) = -3 and a written key of C.
    return shownKey.transposed(-(keyShift + own - played));
}

} // namespace ChordDisplay
