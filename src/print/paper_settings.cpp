/*
 * Fills a SheetDocument's chord settings, either from given values or from QSettings.
 * applyStored() turns the stored words and flags into arguments for apply(), so both ways set the
 * same fields.
 */
#include "print/paper_settings.h"

#include <QSettings>

QString PaperSettings::pickKey(const QString& tuning, const QString& chord) {
    return tuning + u'|' + chord;
}

Tuning PaperSettings::tuningNamed(const QString& name) {
    for (const Tuning& tuning : Tuning::named()) {
        if (tuning.name == name)
            return tuning;
    }
    return Tuning::standard();
}

void PaperSettings::apply(SheetDocument& document, int notation, bool soundingChords,
                          const QString& tuning, bool leftHanded, const QVariantMap& picks) {
    document.notation = ChordNotation::Notation(notation);
    document.soundingChords = soundingChords;
    document.tuning = tuningNamed(tuning);
    document.leftHanded = leftHanded;
    document.chordBoxes = true;
    document.voicingPicks.clear();
    // An empty chord yields just the tuning's prefix. It is built from the resolved tuning, so an
    // unknown name, which falls back to standard, gets the standard picks. With prefix "Drop D|",
    // the key "Drop D|Am/G" becomes "Am/G".
    const QString prefix = pickKey(document.tuning.name, QString());
    for (auto it = picks.cbegin(); it != picks.cend(); ++it) {
        if (it.key().startsWith(prefix))
            document.voicingPicks.insert(it.key().mid(prefix.size()), it.value().toString());
    }
}

void PaperSettings::applyStored(SheetDocument& document) {
    const QSettings settings;
    const QString storedNotation = settings.value(notationKey).toString();
    // A missing or unknown word leaves 0, the letters notation.
    int notation = 0;
    for (int i = 0; i < int(notationNames.size()); ++i) {
        if (storedNotation == notationNames[i])
            notation = i;
    }
    apply(document, notation, settings.value(soundingKey, false).toBool(),
          settings.value(tuningKey).toString(), settings.value(leftHandedKey, false).toBool(),
          settings.value(picksKey).toMap());
}
