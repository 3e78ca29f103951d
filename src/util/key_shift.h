#pragma once

#include <QString>

// A set's key shift for a song, in semitones, as every screen, paper and the command line show it.
namespace KeyShift {

inline constexpr int minKey = -7;
inline constexpr int maxKey = 7;

// "+3", "-2"; empty for 0.
QString signedShift(int keyShift);

} // namespace KeyShift
