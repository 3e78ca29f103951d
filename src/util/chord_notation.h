#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A song's key: its tonic, how the tonic is spelled, and major or minor.
struct MusicKey {
    int tonic = -1;  // pitch class, 0 = C
    int letter = -1; // 0 = C ... 6 = B
    bool minor = false;

    bool isValid() const { return tonic >= 0; }
    // "Eb", "F#m".
    QString name() const;
    // "G", "Em", "Bbm", "F# minor", "Eb major", "C min"; an invalid key for anything else.
    static MusicKey parse(QStringView text);
    // The key `semitones` higher, spelled as key signatures are (Eb, not D#; F#, not Gb).
    MusicKey transposed(int semitones) const;

    friend bool operator==(const MusicKey&, const MusicKey&) = default;
};

namespace ChordNotation {

// How chord names are shown.
enum class Notation {
    Letters,   // as written: "G7"
    Nashville, // numbers from the key's tonic: "1", "4", "5m", "2m7", "5/7", "♭7"
    Roman,     // numerals, minor in lower case: "I", "IV", "ii7", "♭VII", "vii°"
    German,    // H for B, B for B flat: "H7", "B"
    Solfege,   // fixed do: "Do", "Rem7", "Sol", "Fa#"
};

// The note name of `pitchClass` as `key` spells it: the scale's own letters, the others as the
// flat or sharp degree musicians write (in C: Db Eb F# Ab Bb).
QString spell(int pitchClass, const MusicKey& key);

// `chord` shifted by `semitones`, its root and slash bass spelled in `key`; the rest as it is.
// Anything without a note letter first (N.C., a word) comes back unchanged.
QString transpose(const QString& chord, int semitones, const MusicKey& key);

// `chord` in `notation`, relative to `key` for numbers and numerals. Anything that is not a
// chord, and any chord with an invalid key for the relative notations, comes back unchanged.
QString notate(const QString& chord, const MusicKey& key, Notation notation);

// The key the chords most likely are in: the one whose scale holds most of them with their
// qualities, the first and last chord counting as the likely tonic. Invalid without chords.
MusicKey inferKey(const QStringList& chords);

// The keys of a song as its markup gives them: the `{key: ...}` before the body (else one
// inferred from the chords), and each `{key: ...}` inside the body from its line on.
struct SongKeys {
    MusicKey key;
    bool inferred = false;
    QList<std::pair<int, MusicKey>> changes; // line index (from 0) and the key from there

    // The key in force on line `line`.
    MusicKey at(int line) const;
};
SongKeys songKeys(const QString& source);

// Every chord name of the markup, in order, annotations (`[*Riff]`) left out.
QStringList chordsOf(const QString& source);

} // namespace ChordNotation
