/*
 * Folds text in two steps: Qt's normalization and case folding first, then a shift of each
 * hiragana letter to its katakana.
 */
#include "util/text_match.h"

namespace {

constexpr char16_t hiraganaFirst = u'\u3041';       // ぁ
constexpr char16_t hiraganaLast = u'\u3096';        // ゖ
constexpr char16_t iterationMark = u'\u309D';       // ゝ
constexpr char16_t voicedIterationMark = u'\u309E'; // ゞ
// The two blocks run in parallel, 0x60 apart: さ U+3055 becomes サ U+30B5.
constexpr char16_t katakanaOffset = u'\u30A1' - u'\u3041';

} // namespace

QString TextMatch::fold(const QString& text) {
    QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& ch : folded) {
        const char16_t unit = ch.unicode();
        // The combining voicing marks between ゖ and ゝ are left out, as the shift would turn them
        // into unrelated letters.
        if ((unit >= hiraganaFirst && unit <= hiraganaLast) || unit == iterationMark ||
            unit == voicedIterationMark)
            ch = QChar(char16_t(unit + katakanaOffset));
    }
    return folded;
}
