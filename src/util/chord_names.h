#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A chord name read for what it sounds: its root, the tones above the root and its bass.
//
// Reads roots C to B with "#", "b", "♯" or "♭"; triads (m, min, -, dim, °, aug, +, 5), sixths,
// sevenths (7, maj7, M7, Δ, m7, mmaj7, m(maj7), dim7, m7b5, ø), 9, 11 and 13 in every quality,
// sus2, sus4, add2/add4/add9/add11/add13, 6/9, the alterations b5 #5 b9 #9 #11 b13 and alt, no3
// and no5, and a slash bass ("D/F#"). "N.C." is the chord of silence. Anything else is not read:
// the chord is shown as typed but has no tones and no diagram.
struct ChordName {
    enum class Kind { Unreadable, NoChord, Chord };

    Kind kind = Kind::Unreadable;
    // Pitch classes, 0 = C.
    int root = -1;
    // The slash bass; -1 when the root is the bass.
    int bass = -1;
    QString rootText; // as written: "F#", "Bb"
    QString suffix;   // between the root and the slash: "m7b5"
    QString bassText; // after the slash: "F#"
    // Intervals above the root in semitones (0..11), each once. A voicing holds every required
    // one; the optional ones (the fifth, the ninth of an 11th or a 13th) may be left out.
    QList<int> required;
    QList<int> optional;
    // The third is minor (m, dim, m7b5 ...): Roman numerals write these in lower case.
    bool minorThird = false;
    bool diminished = false;

    bool isChord() const { return kind == Kind::Chord; }
    // Every pitch class the chord may sound, the bass included.
    QList<int> pitchClasses() const;

    static ChordName parse(QStringView name);
};

namespace ChordNames {

// The pitch class of a note name at the start of `text` ("C", "F#", "Bb", "E♭"); -1 when there
// is none. `length` receives the characters read.
int notePitchClass(QStringView text, int* length = nullptr);

// The note's letter as 0 (C) to 6 (B), or -1.
int letterIndex(QChar letter);

} // namespace ChordNames
