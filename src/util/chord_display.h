#pragma once

#include "util/chord_notation.h"
#include "util/chord_source_util.h"
#include "util/chord_voicings.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the chords of laid-out pages are named for the reader: in another notation, relative to
// the key the shapes are played in, and with the sounding chord beside each shape under a capo.
// The layout itself names every chord by its shape; this pass renames them afterwards, so that
// the page geometry measures the names the reader sees.
namespace ChordDisplay {

struct Options {
    ChordNotation::Notation notation = ChordNotation::Notation::Letters;
    // With a capo on: "C (Eb)", the shape and the chord that sounds.
    bool soundingBeside = false;

    bool isPlain() const { return notation == ChordNotation::Notation::Letters && !soundingBeside; }
    friend bool operator==(const Options&, const Options&) = default;
};

// The key the shapes of a song are played in, at a key shift and with a capo (negative for the
// song's own), and whether it was guessed from the chords rather than written as {key}.
struct ShapeKey {
    MusicKey key;
    bool guessed = false;
    // The capo played: the given one, else the song's own.
    int capo = 0;
};
ShapeKey shapeKey(const QString& source, int keyShift, int capo = -1);

// Every chord the pages name (chord cells and the chords over lyric lines), each once, in the
// order it first appears; annotations, N.C. and names that are no chord left out.
QStringList chordsOf(const QList<ChordSheetPage>& pages);

// The chord that sounds when `shape` is played with a capo at `capo`, spelled in `soundingKey`.
QString soundingChord(const QString& shape, int capo, const MusicKey& soundingKey);

// Renames the chords of `pages`, laid out from `source` at `keyShift` with `capo` (negative for
// the song's own), as `options` asks. Key changes in the body are followed from their line on.
void apply(QList<ChordSheetPage>& pages, const QString& source, int keyShift, int capo,
           const Options& options);

} // namespace ChordDisplay

namespace ChordDisplay {

// The voicing a player sees for a chord: the one `pick` names (Voicing::text()) while it is
// still among `voicings`, else the first; -1 when there are none.
int pickedVoicing(const QList<Voicing>& voicings, const QString& pick);

// A diagram's title: the shape, and with `soundingBeside` under a capo the chord that sounds.
// German and do-re-mi names are names of notes and stand on the diagram too; numbers and
// numerals do not name the notes the fingers press, so a diagram keeps its letters under them.
QString diagramName(const QString& shape, const ShapeKey& key, const Options& options);

} // namespace ChordDisplay

namespace ChordDisplay {

// `source` with `key` as its written key: the first {key} before the body replaced, else a
// {key} line put first. An invalid key leaves it as it is.
QString withKey(const QString& source, const MusicKey& key);

// The written key for a key the reader sees the shapes in at `keyShift` and `capo`.
MusicKey writtenKey(const QString& source, const MusicKey& shownKey, int keyShift, int capo = -1);

} // namespace ChordDisplay
