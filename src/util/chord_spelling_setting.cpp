#include "util/chord_spelling_setting.h"

#include <QSettings>
#include <QString>

#include <array>

namespace {
const QString spellingKey = QStringLiteral("viewer/chordSpelling");
// Kept as words, so that the stored file reads plainly; the index is the ChordSpelling value.
const std::array<QString, 3> spellingNames{QStringLiteral("sharps"), QStringLiteral("flats"),
                                           QStringLiteral("auto")};
} // namespace

int ChordSpellingSetting::stored() {
    const QString spelling = QSettings().value(spellingKey).toString();
    for (int i = 0; i < int(spellingNames.size()); ++i) {
        if (spelling == spellingNames[i])
            return i;
    }
    return 0;
}

void ChordSpellingSetting::store(int spelling) {
    if (spelling < 0 || spelling >= int(spellingNames.size()))
        return;
    QSettings().setValue(spellingKey, spellingNames[spelling]);
}
