#pragma once

#include "print/sheet_document.h"

#include <QString>
#include <QVariantMap>

#include <array>

// The viewer's chord settings as they are kept between runs, and as paper takes them. The
// window's settings read and write them; paper written from the command line follows what the
// window kept last.
namespace PaperSettings {

inline const QString notationKey = QStringLiteral("viewer/notation");
inline const QString soundingKey = QStringLiteral("viewer/soundingChords");
inline const QString tuningKey = QStringLiteral("viewer/tuning");
inline const QString leftHandedKey = QStringLiteral("viewer/leftHanded");
// One map, as chord names hold the "/" that QSettings reads as a group.
inline const QString picksKey = QStringLiteral("viewer/voicingPicks");

// Kept as words; the index is the ChordNotation::Notation value.
inline const std::array<QString, 5> notationNames{
    QStringLiteral("letters"), QStringLiteral("nashville"), QStringLiteral("roman"),
    QStringLiteral("german"), QStringLiteral("solfege")};

// A voicing pick's place in the picks map.
QString pickKey(const QString& tuning, const QString& chord);
// The named tuning, or standard tuning for a name that is none.
Tuning tuningNamed(const QString& name);

// The chord settings as paper takes them: notation, capo names, diagrams and the picks made
// for `tuning`.
void apply(SheetDocument& document, int notation, bool soundingChords, const QString& tuning,
           bool leftHanded, const QVariantMap& picks);
// The same from what is stored.
void applyStored(SheetDocument& document);

} // namespace PaperSettings
