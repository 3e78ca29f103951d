#pragma once

// The faces built into the program: the "chords" family and the Material Icons font, and
// "Noto Sans JP" as the face of all text. Paper needs them as much as the window, so the
// command line installs them too.
namespace AppFonts {
void install();
} // namespace AppFonts
