#include "share/shared_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QJsonValue cellJson(const ChordSheetCell& cell, int shift, ChordSpelling spelling) {
    if (cell.blank)
        return QJsonValue::Null;
    QJsonArray texts;
    for (const QString& text : cell.slotTexts)
        texts.append(ChordSourceUtil::convertKey(text, shift, spelling));
    return texts;
}

QJsonObject rowJson(const ChordSheetRow& row, int shift, ChordSpelling spelling) {
    switch (row.kind) {
    case ChordSheetRow::Kind::Comment:
        return {{QStringLiteral("k"), QStringLiteral("c")}, {QStringLiteral("t"), row.text}};
    case ChordSheetRow::Kind::TextTable:
        return {{QStringLiteral("k"), QStringLiteral("t")}, {QStringLiteral("t"), row.text}};
    case ChordSheetRow::Kind::TabBlock:
        return {{QStringLiteral("k"), QStringLiteral("b")}, {QStringLiteral("t"), row.text}};
    case ChordSheetRow::Kind::SongInfo: {
        QList<SongInfoItem> info = row.info;
        for (SongInfoItem& item : info) {
            if (item.field == u"key")
                item.value = ChordSourceUtil::convertKey(item.value, shift, spelling);
        }
        return {{QStringLiteral("k"), QStringLiteral("i")},
                {QStringLiteral("t"), ChordSourceUtil::songInfoText(info)}};
    }
    case ChordSheetRow::Kind::LyricLine: {
        // [position in t, name, 1 for an annotation]
        QJsonArray chords;
        for (const ChordSheetChord& chord : row.chords) {
            chords.append(QJsonArray{qint64(chord.position),
                                     chord.annotation
                                         ? chord.name
                                         : ChordSourceUtil::convertKey(chord.name, shift, spelling),
                                     chord.annotation ? 1 : 0});
        }
        return {{QStringLiteral("k"), QStringLiteral("l")},
                {QStringLiteral("t"), row.text},
                {QStringLiteral("ch"), chords}};
    }
    case ChordSheetRow::Kind::ChordTable:
        break;
    }
    QJsonArray cells;
    for (const ChordSheetCell& cell : row.cells)
        cells.append(cellJson(cell, shift, spelling));
    return {{QStringLiteral("k"), QStringLiteral("h")}, {QStringLiteral("cells"), cells}};
}

} // namespace

ChordSpelling followerSpelling(const SharedPage& page, int followerShift) {
    if (page.spelling != ChordSpelling::Auto)
        return page.spelling;
    if (page.keyChord.isEmpty())
        return ChordSpelling::Sharps;
    return ChordSourceUtil::isFlatKey(ChordSourceUtil::convertKey(page.keyChord, followerShift))
               ? ChordSpelling::Flats
               : ChordSpelling::Sharps;
}

QByteArray sharedPageMessage(const SharedPage& page, int followerShift) {
    const int shift = std::clamp(followerShift, minFollowerShift, maxFollowerShift);
    const ChordSpelling spelling = followerSpelling(page, shift);
    QJsonArray rows;
    for (const ChordSheetRow& row : page.page.rows)
        rows.append(rowJson(row, shift, spelling));
    const QJsonObject message{
        {QStringLiteral("type"), QStringLiteral("page")},
        {QStringLiteral("song"), page.songName},
        {QStringLiteral("artist"), page.artistName},
        {QStringLiteral("shift"), page.keyShift},
        {QStringLiteral("own"), shift},
        {QStringLiteral("page"), page.isEmpty() ? 0 : page.pageIndex + 1},
        {QStringLiteral("pages"), page.pageCount},
        {QStringLiteral("next"), page.nextSongName},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}
