/*
 * Converts songs between OpenLyrics XML and the program's own song form, with ChordPro lines as
 * the step between. Reading collects header fields and verses while streaming through the XML,
 * puts the verses in playing order once parsing is done, and hands the resulting ChordPro to the
 * shared reader. Writing first cuts the song's markup into named verses, then streams them out
 * with the chords as empty elements among the words. Short verse codes link the two directions:
 * verseLabel turns them into words, versesOf turns labels back into codes.
 */
#include "util/openlyrics.h"

#include "util/plain_song_text.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

struct Verse {
    QString name;
    QString text; // ChordPro lines
};

// Splits a code into letters, digits and a part letter: "v1a" becomes "Verse 1a", "C" becomes
// "Chorus". A name that does not fit the pattern, or whose letters are not in the table, is
// returned as it came.
QString verseLabel(const QString& name) {
    thread_local const QRegularExpression code(QStringLiteral("^([a-z]+)([0-9]*)([a-z]?)$"));
    const auto match = code.match(name.toLower());
    if (!match.hasMatch())
        return name;
    static const QHash<QString, QString> words = {
        {QStringLiteral("v"), QStringLiteral("Verse")},
        {QStringLiteral("c"), QStringLiteral("Chorus")},
        {QStringLiteral("b"), QStringLiteral("Bridge")},
        {QStringLiteral("p"), QStringLiteral("Pre-Chorus")},
        {QStringLiteral("i"), QStringLiteral("Intro")},
        {QStringLiteral("e"), QStringLiteral("Ending")},
        {QStringLiteral("o"), QStringLiteral("Other")}};
    const QString word = words.value(match.captured(1));
    if (word.isEmpty())
        return name;
    return match.captured(2).isEmpty() ? word : word + u' ' + match.captured(2) + match.captured(3);
}

// A ready-made name wins; otherwise root, structure and bass are joined, so C, m7 and G give
// "Cm7/G". Empty means no chord, and readLines then writes no brackets.
QString chordOf(const QXmlStreamAttributes& attributes) {
    if (attributes.hasAttribute(QStringLiteral("name")))
        return attributes.value(QStringLiteral("name")).toString();
    QString chord = attributes.value(QStringLiteral("root")).toString();
    if (chord.isEmpty())
        return {};
    chord += attributes.value(QStringLiteral("structure")).toString();
    if (const QString bass = attributes.value(QStringLiteral("bass")).toString(); !bass.isEmpty())
        chord += u'/' + bass;
    return chord;
}

// The words and chords of one <lines>, as ChordPro lines.
QString readLines(QXmlStreamReader& xml, QStringList& dropped) {
    // The reader must stand on the start of the lines element and is left on its end. Malformed
    // XML ends the loop through atEnd, and the caller finds the error with hasError.
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            // Line ends inside the element are the file's layout; <br/> is the line's end.
            text += xml.text().toString().simplified().isEmpty() && xml.text().contains(u'\n')
                        ? QString()
                        : xml.text().toString().replace(u'\n', u' ');
        } else if (xml.isStartElement()) {
            if (xml.name() == u"br")
                text += u'\n';
            else if (xml.name() == u"chord") {
                const QString chord = chordOf(xml.attributes());
                if (!chord.isEmpty())
                    text += u'[' + chord + u']';
            } else if (xml.name() == u"comment") {
                // Skipping the whole element keeps its text out of the words.
                xml.skipCurrentElement();
                dropped.append(QStringLiteral("<comment>"));
            }
        } else if (xml.isEndElement() && xml.name() == u"lines") {
            break;
        }
    }
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(u'\n');
}

} // namespace

SongFormat::Read OpenLyrics::read(const QString& text, const QString& baseName) {
    QXmlStreamReader xml(text);
    QString title;
    QStringList authors;
    QStringList header;
    QStringList order;
    QList<Verse> verses;
    QStringList dropped;
    // Moves the reader to the element's end tag, so attributes have to be read before this is
    // called.
    const auto element = [&] {
        return xml.readElementText(QXmlStreamReader::IncludeChildElements);
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"title") {
            const QString value = element().trimmed();
            // The first title that is not empty names the song; later ones become subtitles.
            if (title.isEmpty())
                title = value;
            else if (!value.isEmpty())
                header.append(QStringLiteral("{subtitle: %1}").arg(value));
        } else if (name == u"author") {
            const QString value = element().trimmed();
            if (!value.isEmpty())
                authors.append(value);
        } else if (name == u"key") {
            header.append(QStringLiteral("{key: %1}").arg(element().trimmed()));
        } else if (name == u"tempo") {
            // A missing type counts as a number. A tempo given in words is still consumed, but not
            // passed on.
            const bool bpm = xml.attributes().value(QStringLiteral("type")) != u"text";
            const QString value = element().trimmed();
            if (bpm)
                header.append(QStringLiteral("{tempo: %1}").arg(value));
        } else if (name == u"copyright") {
            header.append(QStringLiteral("{copyright: %1}").arg(element().trimmed()));
        } else if (name == u"verseOrder") {
            order = element().split(u' ', Qt::SkipEmptyParts);
        } else if (name == u"verse") {
            verses.append({xml.attributes().value(QStringLiteral("name")).toString(), {}});
        } else if (name == u"lines" && !verses.isEmpty()) {
            Verse& verse = verses.last();
            if (!verse.text.isEmpty())
                verse.text += u'\n';
            verse.text += readLines(xml, dropped);
        }
    }
    // Checked before anything is built: an error also ends the loop above, perhaps with only part
    // of the verses collected.
    if (xml.hasError()) {
        return {{},
                {},
                QCoreApplication::translate("OpenLyrics",
                                            "OpenLyrics の XML として読めません（%1行目: %2）")
                    .arg(QLocale().toString(xml.lineNumber()), xml.errorString())};
    }
    QString chordPro;
    if (!title.isEmpty())
        chordPro += QStringLiteral("{title: %1}\n").arg(title);
    if (!authors.isEmpty())
        chordPro += QStringLiteral("{artist: %1}\n").arg(authors.join(QStringLiteral(", ")));
    for (const QString& line : std::as_const(header))
        chordPro += line + u'\n';
    // Played in the order given; a verse sung again is named, not written out again.
    QList<qsizetype> sequence;
    // Names are matched without regard to case. When two verses share a name the later one takes
    // the entry; the earlier one is still picked up by the second loop below.
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < verses.size(); ++i)
        byName.insert(verses[i].name.toLower(), i);
    for (const QString& name : std::as_const(order)) {
        if (const auto it = byName.constFind(name.toLower()); it != byName.cend())
            sequence.append(*it);
    }
    // Verses the order leaves out follow at the end, so none is lost. The order "v1 c v2 c" over
    // the verses v1, c, v2 gives 0, 1, 2, 1, and the second c then gets only its label.
    for (qsizetype i = 0; i < verses.size(); ++i) {
        if (!sequence.contains(i))
            sequence.append(i);
    }
    QList<bool> shown(verses.size(), false);
    for (const qsizetype& index : std::as_const(sequence)) {
        const Verse& verse = verses[index];
        // Compares places in the list, not values: the first verse's index can come up again
        // later, and needs its blank line there.
        if (&index != &sequence.first())
            chordPro += u'\n';
        if (!verse.name.isEmpty())
            chordPro += QStringLiteral("{comment: %1}\n").arg(verseLabel(verse.name));
        if (!shown[index])
            chordPro += verse.text + u'\n';
        shown[index] = true;
    }
    const ChordPro::ReadResult songs =
        ChordPro::read(PlainSongText::normalizeChords(chordPro), baseName);
    QString summary = ChordPro::droppedSummary(songs);
    // Every entry in this list is the same text, so the first one and the count describe them all.
    if (!dropped.isEmpty())
        summary +=
            (summary.isEmpty() ? QString() : ChordPro::listSeparator()) +
            QStringLiteral("%1 ×%2").arg(dropped.first(), QLocale().toString(dropped.size()));
    return {songs.songs, summary, {}};
}

// Both strings must occur within the first 2048 characters; the score is all or nothing.
int OpenLyrics::sniff(QStringView text) {
    const QStringView head = text.first(qMin<qsizetype>(text.size(), 2048));
    return head.contains(u"<song") && head.contains(u"openlyrics") ? 100 : 0;
}

namespace {

// A verse on its way out; its name is already a code such as "c2", not the label from the markup.
struct OutVerse {
    QString name;
    QStringList lines; // ChordPro lines: words with [chords]
};

// Our markup as verses of ChordPro lines: a comment starts a verse, a chord line goes over the
// words under it, its chords spread over the words' starts.
QList<OutVerse> versesOf(const QString& source) {
    QList<OutVerse> verses;
    QHash<QString, int> counts;
    // "Verse 2" gives "v2"; an empty label or a word not in the table gives the code "o".
    const auto newVerse = [&](const QString& label) {
        static const QHash<QString, QString> codes = {
            {QStringLiteral("verse"), QStringLiteral("v")},
            {QStringLiteral("chorus"), QStringLiteral("c")},
            {QStringLiteral("bridge"), QStringLiteral("b")},
            {QStringLiteral("pre-chorus"), QStringLiteral("p")},
            {QStringLiteral("intro"), QStringLiteral("i")},
            {QStringLiteral("ending"), QStringLiteral("e")},
            {QStringLiteral("outro"), QStringLiteral("e")}};
        thread_local const QRegularExpression named(QStringLiteral("^(\\S+)\\s*([0-9]*)"));
        const auto match = named.match(label.toLower());
        const QString code = codes.value(match.captured(1), QStringLiteral("o"));
        // "Chorus" stays "c" so that it reads back as it was; a second one is numbered.
        QString number = match.captured(2);
        if (number.isEmpty()) {
            // Only labels without a number advance the count. Ending and Outro share a code, so
            // one after the other they become "e" and "e2".
            const int seen = counts[code]++;
            number = seen == 0 ? QString() : QString::number(seen + 1);
        }
        verses.append({code + number, {}});
    };
    thread_local const QRegularExpression chordGroup(QStringLiteral("\\[([^\\]]*)\\]"));
    thread_local const QRegularExpression comment(
        QStringLiteral("^\\{(?:comment|c)\\s*:\\s*(.*)\\}$"));
    QStringList pending; // chords of the chord line above
    const QStringList lines = source.split(u'\n');
    // Chords that found no words become a line of their own, such as "[C][G]", opening a verse if
    // there is none yet. With nothing pending this does nothing, so it can be called at every
    // possible end.
    const auto flushChords = [&] {
        if (pending.isEmpty())
            return;
        if (verses.isEmpty())
            newVerse(QString());
        QString line;
        for (const QString& chord : std::as_const(pending))
            line += u'[' + chord + u']';
        verses.last().lines.append(line);
        pending.clear();
    };
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (const auto match = comment.match(line); match.hasMatch()) {
            // Must come before the new verse, or the waiting chords would land in the wrong one.
            flushChords();
            newVerse(match.captured(1));
            continue;
        }
        // The page break has to be caught here, since it also fits the chord group pattern and
        // would be taken for a chord below. Waiting chords stay pending across these lines.
        if (line.startsWith(u'{') || line == u"[nextpage]")
            continue;
        // A line of nothing but chord groups is our chord line.
        QString rest = line;
        rest.remove(chordGroup);
        if (!line.isEmpty() && rest.trimmed().isEmpty()) {
            // With two chord lines in a row, the first has no words under it and is written out
            // alone.
            flushChords();
            auto it = chordGroup.globalMatch(line);
            while (it.hasNext()) {
                // One group can hold several chords: "[Am|G]" gives Am and G, "[]" gives none.
                for (const QString& chord : it.next().captured(1).split(u'|', Qt::SkipEmptyParts))
                    pending.append(chord.trimmed());
            }
            continue;
        }
        if (line.isEmpty()) {
            flushChords();
            continue;
        }
        if (verses.isEmpty())
            newVerse(QString());
        if (pending.isEmpty() || line.contains(u'[')) {
            verses.last().lines.append(line);
            continue;
        }
        // The chords over the words' starts, evenly.
        QList<qsizetype> starts;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!line[i].isSpace() && (i == 0 || line[i - 1].isSpace()))
                starts.append(i);
        }
        QString out = line;
        // Runs from the last chord to the first, so that an insertion leaves the offsets still to
        // be used valid and chords sharing a word keep their order. With C and F over "Twinkle
        // twinkle little star", F goes to word 1 * 4 / 2 = 2, "little", and C to word 0.
        for (qsizetype c = pending.size() - 1; c >= 0; --c) {
            const qsizetype word = starts.isEmpty() ? 0 : c * starts.size() / pending.size();
            const qsizetype at = starts.isEmpty() ? 0 : starts[word];
            out.insert(at, u'[' + pending[c] + u']');
        }
        pending.clear();
        verses.last().lines.append(out);
    }
    // A chord line at the very end has no later line to flush it.
    flushChords();
    return verses;
}

// Writes the text between bracket groups as characters and each group as an empty chord element at
// its place, so chords keep their position in the words.
void writeLine(QXmlStreamWriter& xml, const QString& line) {
    thread_local const QRegularExpression chordGroup(QStringLiteral("\\[([^\\]]*)\\]"));
    qsizetype last = 0;
    auto it = chordGroup.globalMatch(line);
    while (it.hasNext()) {
        const auto match = it.next();
        xml.writeCharacters(line.sliced(last, match.capturedStart() - last));
        const QString chord = match.captured(1);
        // A group starting with an asterisk is left out altogether, brackets and text.
        if (!chord.startsWith(u'*')) {
            xml.writeEmptyElement(QStringLiteral("chord"));
            xml.writeAttribute(QStringLiteral("name"), chord);
        }
        last = match.capturedEnd();
    }
    xml.writeCharacters(line.sliced(last));
}

} // namespace

QString OpenLyrics::write(const ChordPro::Song& song) {
    QString out;
    QXmlStreamWriter xml(&out);
    // The indentation this puts between elements does not come back as words: readLines drops text
    // that is only whitespace with a line break in it.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("song"));
    xml.writeDefaultNamespace(QStringLiteral("http://openlyrics.info/namespace/2009/song"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("0.8"));
    xml.writeAttribute(QStringLiteral("createdIn"), QStringLiteral("Verlume"));
    xml.writeStartElement(QStringLiteral("properties"));
    xml.writeStartElement(QStringLiteral("titles"));
    xml.writeTextElement(QStringLiteral("title"), song.songName);
    xml.writeEndElement();
    if (!song.artistName.isEmpty()) {
        xml.writeStartElement(QStringLiteral("authors"));
        xml.writeTextElement(QStringLiteral("author"), song.artistName);
        xml.writeEndElement();
    }
    // A label with nothing under it that names an earlier verse is that verse sung again.
    QList<OutVerse> verses;
    QStringList order;
    for (const OutVerse& verse : versesOf(song.source)) {
        const bool known = std::any_of(verses.cbegin(), verses.cend(),
                                       [&](const OutVerse& v) { return v.name == verse.name; });
        if (verse.lines.isEmpty()) {
            if (known)
                order.append(verse.name);
            continue;
        }
        order.append(verse.name);
        verses.append(verse);
    }
    // Each verse written adds to both lists and a bare repeat only to the order, so different
    // sizes mean that something is repeated. Verse 1, Chorus 1, Verse 2 and a bare Chorus 1 give
    // "v1 c1 v2 c1" over three verses. The element belongs to the properties, so the verses are
    // gathered before those are closed.
    if (order.size() != verses.size())
        xml.writeTextElement(QStringLiteral("verseOrder"), order.join(u' '));
    xml.writeEndElement(); // properties
    xml.writeStartElement(QStringLiteral("lyrics"));
    for (const OutVerse& verse : std::as_const(verses)) {
        xml.writeStartElement(QStringLiteral("verse"));
        xml.writeAttribute(QStringLiteral("name"), verse.name);
        xml.writeStartElement(QStringLiteral("lines"));
        for (qsizetype i = 0; i < verse.lines.size(); ++i) {
            // Breaks stand between lines only, since readLines turns each one into a line end.
            if (i > 0)
                xml.writeEmptyElement(QStringLiteral("br"));
            writeLine(xml, verse.lines[i]);
        }
        xml.writeEndElement(); // lines
        xml.writeEndElement(); // verse
    }
    xml.writeEndElement(); // lyrics
    xml.writeEndElement(); // song
    xml.writeEndDocument();
    return out;
}
