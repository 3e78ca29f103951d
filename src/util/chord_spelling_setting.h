#pragma once

// The chosen spelling of transposed chords (a ChordSpelling value: 0 sharps, 1 flats, 2 auto),
// kept between runs. The window changes it; paper written from the command line follows it.
namespace ChordSpellingSetting {
int stored();
// A value that is no spelling is not stored.
void store(int spelling);
} // namespace ChordSpellingSetting
