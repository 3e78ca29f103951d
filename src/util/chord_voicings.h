#pragma once

#include "util/chord_names.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A guitar's open strings, lowest string first, as MIDI note numbers (E2 = 40).
struct Tuning {
    QString name; // "Standard", "DADGAD"
    QList<int> strings;
    QStringList noteNames; // as written: "Eb Ab Db Gb Bb Eb"

    // The open strings' names, lowest first: "E A D G B E".
    QString notes() const;

    static Tuning standard();
    // Standard, Drop D, DADGAD, Open G, Open D, Half-step down.
    static const QList<Tuning>& named();
    // One of the named tunings, by name without regard to case, spaces or hyphens ("drop-d",
    // "Open G", "half step down"), or the open strings as note names from the lowest ("DADGAD",
    // "C G C F A D", "Eb Ab Db Gb Bb Eb"), each string the nearest above the one before. Nothing
    // when it is neither.
    static std::optional<Tuning> find(const QString& text);

    friend bool operator==(const Tuning&, const Tuning&) = default;
};

// One way to finger a chord. Frets are counted from the capo: 0 is the open string (or the
// capo), -1 a string not played.
struct Voicing {
    // One finger lying across strings `from` to `to` (indexes into `frets`) at `fret`.
    struct Barre {
        int fret = 0;
        int from = 0;
        int to = 0;
        friend bool operator==(const Barre&, const Barre&) = default;
    };

    QList<int> frets; // one for each string, lowest first
    int fingers = 0;  // fingers it is held with, a barre counting as one; over 4 when no hand can
    // The index finger's barre at the lowest fret, and one of another finger higher up (the A
    // shape's third finger); at most one of each.
    QList<Barre> barres;

    // The lowest and highest fretted fret; 0 when every played string is open.
    int lowestFret() const;
    int highestFret() const;
    int soundingStrings() const;
    // Open position: nothing above the third fret and at least one open string.
    bool isOpenPosition() const;
    // "x 3 2 0 1 0".
    QString text() const;
    // The same diagram for a left-handed player: strings in the other order.
    Voicing mirrored() const;

    friend bool operator==(const Voicing&, const Voicing&) = default;
};

namespace ChordVoicings {

// The highest fret counted from the nut that a voicing may reach.
constexpr int neckFrets = 15;
// How many voicings `voicingsFor` gives at most.
constexpr int maxVoicings = 12;

// The voicings of the chord sounding as `name` on `tuning` with a capo at fret `capo` (0 for
// none), best first: open position, then the common barre shapes, then the rest up the neck.
// Every one holds each required chord tone, has the slash bass (else preferably the root) as
// its lowest note, spans at most four frets, needs at most four fingers and leaves strings
// unplayed only at the edges. Empty for N.C., an unreadable name or a capo outside 0-11.
// The frets count from the capo, so the same voicings come for the shape's name without a capo
// ("Eb" with capo 1 is "D" with none). Computed once for each name, tuning and capo, then kept;
// safe to call from any thread.
QList<Voicing> voicingsFor(const QString& name, const Tuning& tuning = Tuning::standard(),
                           int capo = 0);

// How a hand holds `frets`: with the fewest barres that leave it at most four fingers. The
// index finger's barre lies across every string between the lowest fret's outer notes; one
// more may lie across notes of the highest fret. No barre crosses a string that is open,
// unplayed or fretted lower; no fret takes more than two fingers, a barre counting as one (three
// with no note of another fret between them); and
// notes of the lowest fret with an open string and a higher note between them need the index
// finger's barre, else the fingers would cross. `fingers` is over four when nothing holds it.
Voicing fingered(const QList<int>& frets);

} // namespace ChordVoicings
