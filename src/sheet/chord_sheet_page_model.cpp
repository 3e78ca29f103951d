/*
 * Turns laid-out pages into nested maps and lists that QML can bind to, and one row map back into
 * a row. The way out goes from pages to rows to cells and chords, each level wrapping the one
 * below. The key strings are the contract between both directions and the delegates, so a renamed
 * key must change on every side.
 */
#include "sheet/chord_sheet_page_model.h"

namespace {

// TextTable leaves the switch and shares the final return, which also gives a value outside the
// enum a name.
QString kindName(ChordSheetRow::Kind kind) {
    switch (kind) {
    case ChordSheetRow::Kind::Comment:
        return QStringLiteral("comment");
    case ChordSheetRow::Kind::ChordTable:
        return QStringLiteral("chordTable");
    case ChordSheetRow::Kind::LyricLine:
        return QStringLiteral("lyricLine");
    case ChordSheetRow::Kind::SongInfo:
        return QStringLiteral("songInfo");
    case ChordSheetRow::Kind::TabBlock:
        return QStringLiteral("tabBlock");
    case ChordSheetRow::Kind::TextTable:
        break;
    }
    return QStringLiteral("textTable");
}

QVariantMap cellForQml(const ChordSheetCell& cell) {
    return {
        {QStringLiteral("blank"), cell.blank},
        {QStringLiteral("slotTexts"), cell.slotTexts},
        {QStringLiteral("fontSize"), cell.fontSize},
    };
}

// Each row carries the full set of keys whatever its kind, with empty lists where it has no cells
// or chords, so a delegate can bind without testing for a key.
QVariantMap rowForQml(const ChordSheetRow& row) {
    QVariantList cells;
    cells.reserve(row.cells.size());
    for (const ChordSheetCell& cell : row.cells)
        cells.append(cellForQml(cell));
    QVariantList chords;
    chords.reserve(row.chords.size());
    for (const ChordSheetChord& chord : row.chords) {
        chords.append(QVariantMap{{QStringLiteral("position"), qint64(chord.position)},
                                  {QStringLiteral("name"), chord.name},
                                  {QStringLiteral("annotation"), chord.annotation}});
    }
    return {
        {QStringLiteral("kind"), kindName(row.kind)},
        {QStringLiteral("text"), row.text},
        {QStringLiteral("fontSize"), row.fontSize},
        {QStringLiteral("columnCount"), int(row.columnCount())},
        {QStringLiteral("cells"), cells},
        {QStringLiteral("chords"), chords},
    };
}

} // namespace

// A missing key reads as an empty text, zero, false or an empty list, so a partial map still gives
// a row. columnCount is not read, as the row works it out itself.
ChordSheetRow rowFromQml(const QVariantMap& map) {
    ChordSheetRow row;
    const QString kind = map.value(QStringLiteral("kind")).toString();
    // Matching against kindName() keeps the spelling in one place. "textTable" is not in the list:
    // it and any unknown name leave the kind a new row starts with. A new kind must be added here
    // as well as in kindName().
    for (const auto k : {ChordSheetRow::Kind::Comment, ChordSheetRow::Kind::ChordTable,
                         ChordSheetRow::Kind::LyricLine, ChordSheetRow::Kind::SongInfo,
                         ChordSheetRow::Kind::TabBlock}) {
        if (kind == kindName(k))
            row.kind = k;
    }
    row.text = map.value(QStringLiteral("text")).toString();
    row.fontSize = map.value(QStringLiteral("fontSize")).toReal();
    for (const QVariant& cell : map.value(QStringLiteral("cells")).toList()) {
        const QVariantMap c = cell.toMap();
        // Filled by place, not by name: the values must stay in the order of the struct's fields,
        // here and for the chords below.
        row.cells.append({c.value(QStringLiteral("blank")).toBool(),
                          c.value(QStringLiteral("slotTexts")).toStringList(),
                          c.value(QStringLiteral("fontSize")).toReal()});
    }
    for (const QVariant& chord : map.value(QStringLiteral("chords")).toList()) {
        const QVariantMap c = chord.toMap();
        row.chords.append({c.value(QStringLiteral("position")).toLongLong(),
                           c.value(QStringLiteral("name")).toString(),
                           c.value(QStringLiteral("annotation")).toBool()});
    }
    return row;
}

QVariantMap pageForQml(const ChordSheetPage& page) {
    QVariantList rows;
    rows.reserve(page.rows.size());
    for (const ChordSheetRow& row : page.rows)
        rows.append(rowForQml(row));
    return {
        {QStringLiteral("height"), page.height},
        {QStringLiteral("rows"), rows},
    };
}

// ChordSheetPages::build() compares this list with the last one to decide whether the view has new
// pages to draw. A row property that changes the drawing must therefore be in the maps, or a
// change to it alone would go unnoticed.
QVariantList pagesForQml(const QList<ChordSheetPage>& pages) {
    QVariantList result;
    result.reserve(pages.size());
    for (const ChordSheetPage& page : pages)
        result.append(pageForQml(page));
    return result;
}
