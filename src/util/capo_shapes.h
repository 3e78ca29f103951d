#pragma once

#include "util/chord_notation.h"
#include "util/chord_voicings.h"

#include <QStringList>

#include <optional>

// Playing a song with a capo: the shapes the fingers make, and the capo fret that lets the most
// of them be open chords.
namespace CapoShapes {

// The frets the suggestion looks at: above the seventh the neck is too short for most songs.
constexpr int highestSuggested = 7;

// The key of the shapes for a song sounding in `soundingKey` with a capo at `capo`: "Capo 3:
// shapes in C" for a song in Eb.
MusicKey capoShapeKey(const MusicKey& soundingKey, int capo);

// The shape to play for `soundingChord` with a capo at `capo`, spelled in `shapeKey`
// ("Eb" with capo 3 in C is "C"; "Bb/D" is "G/B").
QString shapeOf(const QString& soundingChord, int capo, const MusicKey& shapeKey);

// The song's own capo: the first `{capo: N}` line (0-11) of its markup; 0 without one.
int songCapo(const QString& source);

// The capo to play with: the one the set keeps (`storedCapo`, 0-11), else the song's own.
int capoFor(std::optional<qint64> storedCapo, const QString& source);

// The viewer's header: "Capo 3: shapes in C"; without a known key "Capo 3"; empty for no capo.
QString capoText(int capo, const MusicKey& shapeKey);

struct Suggestion {
    int capo = 0;
    int openShapes = 0; // how many of the song's chord names are then open-position shapes
    MusicKey shapeKey;  // the shapes' key; invalid when the song's key is unknown
};

// The capo fret, 0 to `highestSuggested`, at which the most of the song's distinct chord names
// (as written, played `shift` semitones higher) become open-position shapes on `tuning`; the
// lower fret on a tie. `writtenKey` is the song's key as written (its {key}, else inferred).
Suggestion suggestCapo(const QStringList& chords, int shift, const MusicKey& writtenKey,
                       const Tuning& tuning = Tuning::standard());

} // namespace CapoShapes
