/*
 * Turns an OpenSong XML song into ChordPro text and hands that to ChordPro::read. The reader first
 * gathers the children of the root element by name, then takes out the fields that have a
 * directive, then the lyrics, which PlainSongText converts. What is left in the map is reported as
 * dropped, so the taking has to come before the listing. Sniffing looks for marks in the text
 * without parsing it.
 */
#include "util/opensong_reader.h"

#include "util/plain_song_text.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>

SongFormat::Read OpenSongReader::read(const QString& text, const QString& baseName) {
    QXmlStreamReader xml(text);
    QMap<QString, QString> fields;
    QStringList dropped;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++depth;
        // The song's own elements; the lyrics and the others are text.
        if (depth == 2) {
            const QString name = xml.name().toString();
            const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // readElementText has read past the element's end tag, so the loop never sees that end
            // and the depth is lowered by hand. Without this the next sibling would count as depth
            // 3 and be missed.
            --depth;
            if (!value.trimmed().isEmpty())
                fields.insert(name, value);
        }
    }
    if (xml.hasError()) {
        return {{},
                {},
                QCoreApplication::translate("OpenSongReader",
                                            "OpenSong の XML として読めません（%1行目: %2）")
                    .arg(QLocale().toString(xml.lineNumber()), xml.errorString())};
    }
    QString chordPro;
    const auto directive = [&](const QString& field, const QString& name) {
        // take removes the field from the map, which keeps a converted field out of the dropped
        // list below.
        const QString value = fields.take(field).trimmed();
        if (!value.isEmpty())
            chordPro += QStringLiteral("{%1: %2}\n").arg(name, value);
    };
    directive(QStringLiteral("title"), QStringLiteral("title"));
    directive(QStringLiteral("author"), QStringLiteral("artist"));
    directive(QStringLiteral("key"), QStringLiteral("key"));
    directive(QStringLiteral("capo"), QStringLiteral("capo"));
    directive(QStringLiteral("tempo"), QStringLiteral("tempo"));
    directive(QStringLiteral("time_sig"), QStringLiteral("time"));
    directive(QStringLiteral("copyright"), QStringLiteral("copyright"));
    directive(QStringLiteral("ccli"), QStringLiteral("ccli"));
    const QString lyrics = fields.take(QStringLiteral("lyrics"));
    // What a chord sheet has no place for; the presentation order and themes are a projector's.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        dropped.append(QStringLiteral("<%1>").arg(it.key()));
    chordPro += PlainSongText::toChordPro(lyrics, PlainSongText::Flavor::OpenSong);
    const ChordPro::ReadResult songs = ChordPro::read(chordPro, baseName);
    QString summary = ChordPro::droppedSummary(songs);
    if (!dropped.isEmpty())
        summary += (summary.isEmpty() ? QString() : ChordPro::listSeparator()) +
                   dropped.join(ChordPro::listSeparator());
    return {songs.songs, summary, {}};
}

int OpenSongReader::sniff(QStringView text) {
    const QStringView head = text.first(qMin<qsizetype>(text.size(), 2048));
    // OpenLyrics documents have <song and <lyrics too, so this test must come before the one for
    // those marks.
    if (head.contains(u"openlyrics"))
        return 0;
    return head.contains(u"<song") && text.contains(u"<lyrics") ? 90 : 0;
}
