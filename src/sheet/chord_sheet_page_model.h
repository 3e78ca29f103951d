#pragma once

#include "util/chord_source_util.h"

#include <QVariantList>
#include <QVariantMap>

// Plain values that QML delegates bind to, one map per page:
//   { height: real, rows: [row...] }
// row:  { kind: "comment" | "chordTable" | "textTable" | "lyricLine" | "songInfo" | "tabBlock",
//         text: string, fontSize: real, columnCount: int, cells: [cell...],
//         chords: [{ position: int, name: string, annotation: bool }...] }
// cell: { blank: bool, slotTexts: [string...], fontSize: real }
QVariantMap pageForQml(const ChordSheetPage& page);
// One row map back as the row it was made from.
ChordSheetRow rowFromQml(const QVariantMap& row);
QVariantList pagesForQml(const QList<ChordSheetPage>& pages);
