#include "util/capo_shapes.h"

#include <QSet>

namespace CapoShapes {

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
    best.openShapes = -1;
    for (int capo = 0; capo <= highestSuggested; ++capo) {
        int open = 0;
        for (const QString& chord : distinct) {
            // The fingering depends on the pitches only: spelling is for the reader.
            const QString shape = ChordNotation::transpose(chord, shift - capo, MusicKey{});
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
