/*
 * Converts between the chords a guitarist fingers and the chords that are heard with a capo on. A
 * capo raises the sound, so going from sound to shape transposes down by its fret. suggestCapo
 * applies that shift for each candidate fret and counts the open shapes, while songCapo and
 * capoFor settle which fret is in force.
 */
#include "util/capo_shapes.h"

#include "util/sheet_markup.h"

#include <QSet>

namespace CapoShapes {

int songCapo(const QString& source) {
    for (const QStringView line : QStringView(source).split(u'\n')) {
        const std::optional<SheetMarkup::Directive> directive = SheetMarkup::parseDirective(line);
        if (!directive || directive->name != u"capo")
            continue;
        // The first capo line settles the matter even when it is unusable: "{capo: 12}" followed
        // by "{capo: 3}" gives 0.
        bool number = false;
        const int capo = directive->argument.trimmed().toInt(&number);
        return number && capo >= 0 && capo <= 11 ? capo : 0;
    }
    return 0;
}

int capoFor(std::optional<qint64> storedCapo, const QString& source) {
    // A stored 0 counts as a choice and overrides the song's own capo.
    if (storedCapo && *storedCapo >= 0 && *storedCapo <= 11)
        return int(*storedCapo);
    return songCapo(source);
}

QString capoText(int capo, const MusicKey& shapeKey) {
    if (capo <= 0)
        return {};
    if (!shapeKey.isValid())
        return QStringLiteral("Capo %1").arg(capo);
    return QStringLiteral("Capo %1: shapes in %2").arg(capo).arg(shapeKey.name());
}

MusicKey capoShapeKey(const MusicKey& soundingKey, int capo) {
    return soundingKey.transposed(-capo);
}

QString shapeOf(const QString& soundingChord, int capo, const MusicKey& shapeKey) {
    return ChordNotation::transpose(soundingChord, -capo, shapeKey);
}

Suggestion suggestCapo(const QStringList& chords, int shift, const MusicKey& writtenKey,
                       const Tuning& tuning) {
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& chord : chords) {
        if (ChordName::parse(chord).isChord() && !seen.contains(chord)) {
            seen.insert(chord);
            distinct.append(chord);
        }
    }
    const MusicKey soundingKey = writtenKey.transposed(shift);
    Suggestion best;
    // Lower than any count, so fret 0 is accepted even with no open shape and the shape key gets
    // filled in.
    best.openShapes = -1;
    for (int capo = 0; capo <= highestSuggested; ++capo) {
        int open = 0;
        for (const QString& chord : distinct) {
            // The fingering depends on the pitches only: spelling is for the reader.
            const QString shape = ChordNotation::transpose(chord, shift - capo, MusicKey{});
            // Only the first voicing is judged; an open one further down the list does not count.
            const QList<Voicing> voicings = ChordVoicings::voicingsFor(shape, tuning);
            if (!voicings.isEmpty() && voicings.first().isOpenPosition())
                ++open;
        }
        if (open > best.openShapes)
            best = Suggestion{capo, open, capoShapeKey(soundingKey, capo)};
    }
    return best;
}

} // namespace CapoShapes
