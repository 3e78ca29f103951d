#pragma once

class QQmlEngine;

// Set-up shared by the program, the UI tests and the page renderer, so that all three show
// the same fonts and style.
namespace UiSetup {
// Registers the "chords" and icon fonts and makes "Noto Sans JP" the font of all text.
void installFonts();
// Material style and fonts.
void prepareApplication();
// Lets `engine` find the Verlume module compiled into the program.
void prepareEngine(QQmlEngine& engine);
} // namespace UiSetup
