#pragma once

#include <QString>

// Matching a typed search text against song names and artists the way a Japanese-speaking
// guitarist expects: "beatles" finds "The Beatles", "ＡＢＣ" finds "ABC", "さくら" finds "サクラ"
// and half-width "ｻｸﾗ" too.
namespace TextMatch {

// The form both sides are compared in: compatibility-composed (full-width letters and digits
// become ASCII, half-width katakana become full-width), case-folded, hiragana as katakana.
// Fold each stored text once and keep the result; folding is the costly part of a match.
QString fold(const QString& text);

// True when the folded text holds the folded needle; an empty needle matches everything.
inline bool containsFolded(const QString& foldedText, const QString& foldedNeedle) {
    return foldedNeedle.isEmpty() || foldedText.contains(foldedNeedle);
}

} // namespace TextMatch
