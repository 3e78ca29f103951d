/*
 * Holds one table of song file formats and picks the row for a file. SongFormats::of() lets a
 * deciding suffix settle the matter, else asks the sniffers for scores and takes the highest. The
 * table is made on first use, and the lookups, suffix tests and dialog filters all read it through
 * all(). Row order counts twice: an earlier row wins a tie, and the last row is the fallback. The
 * functions before the table fit the CSV, ChordPro and chords over words formats to its function
 * pointers.
 */
#include "util/song_format.h"

#include "util/chords_over_words.h"
#include "util/onsong_reader.h"
#include "util/openlyrics.h"
#include "util/opensong_reader.h"
#include "util/plain_song_text.h"
#include "util/tab_text_reader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

int sniffCsv(QStringView text) {
    // The header must open the text exactly. A score of 100 ends the search in of() at this first
    // row.
    return text.startsWith(u"ID,SONG NAME,") ? 100 : 0;
}

int sniffChordPro(QStringView text) {
    // Each thread compiles the pattern once and keeps its own copy. The closing \b stops the short
    // names from matching longer ones: "{t:" counts, "{tempo:" does not.
    thread_local const QRegularExpression directive(
        QStringLiteral("^\\s*\\{(?:title|t|artist|subtitle|st|start_of_\\w+|so\\w|key|capo|"
                       "new_song|ns|x_verlume_id)\\b"),
        QRegularExpression::MultilineOption);
    // Only the first 8192 characters are searched for directives; qMin keeps first() within a
    // shorter text.
    const QStringView head = text.first(qMin<qsizetype>(text.size(), 8192));
    if (directive.match(head).hasMatch())
        return 80;
    return ChordPro::looksLikeChordPro(text) ? 50 : 0;
}

// ChordPro's own reader, with lower-case and German chords first read in the file's style.
SongFormat::Read readChordPro(const QString& text, const QString& baseName) {
    const ChordPro::ReadResult songs =
        ChordPro::read(PlainSongText::normalizeChords(text), baseName);
    return {songs.songs, ChordPro::droppedSummary(songs), {}};
}

// Our id, which other programs ignore, lets a file brought back update its song.
QString writeChordPro(const ChordPro::Song& song) {
    return ChordPro::write(song.songName, song.artistName, song.source, 0, ChordSpelling::Sharps,
                           song.songId);
}

int sniffChordsOverWords(QStringView text) {
    // Kept low so that a format with clearer signs wins, such as tab site text at 50.
    return ChordsOverWords::looksLikeChordsOverWords(text.toString()) ? 10 : 1;
}

SongFormat::Read readChordsOverWords(const QString& text, const QString& baseName) {
    SongFormat::Read read;
    const QString markup = ChordsOverWords::toMarkup(text);
    // Blank markup gives an empty song list with no error. Otherwise the whole file is one song,
    // named after the file.
    if (!markup.trimmed().isEmpty())
        read.songs.append({.songName = baseName, .source = markup});
    return read;
}

// Fields a row leaves out keep their defaults, so a missing reader or writer is null and must be
// checked before it is called. The initializers have to follow the order of the fields in
// SongFormat.
QList<SongFormat> makeTable() {
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* name : names)
            out.append(QString::fromLatin1(name));
        return out;
    };
    // In the order that breaks a tie between sniffers.
    return {
        {.id = QStringLiteral("csv"),
         .name = QStringLiteral("Verlume CSV"),
         .suffixes = list({"csv"}),
         .suffixDecides = true,
         .sniff = sniffCsv},
        {.id = QStringLiteral("chordpro"),
         .name = QStringLiteral("ChordPro"),
         .suffixes = list({"cho", "chordpro", "chopro", "crd", "pro"}),
         .suffixDecides = true,
         .sniff = sniffChordPro,
         .read = readChordPro,
         .write = writeChordPro},
        {.id = QStringLiteral("openlyrics"),
         .name = QStringLiteral("OpenLyrics"),
         .suffixes = list({"xml"}),
         .plainText = false,
         .sniff = OpenLyrics::sniff,
         .read = OpenLyrics::read,
         .write = OpenLyrics::write},
        {.id = QStringLiteral("opensong"),
         .name = QStringLiteral("OpenSong"),
         .suffixes = list({"xml"}),
         .plainText = false,
         .sniff = OpenSongReader::sniff,
         .read = OpenSongReader::read},
        {.id = QStringLiteral("onsong"),
         .name = QStringLiteral("OnSong"),
         .suffixes = list({"onsong"}),
         .suffixDecides = true,
         .sniff = OnSongReader::sniff,
         .read = OnSongReader::read},
        {.id = QStringLiteral("tabtext"),
         .name = QString::fromUtf8(QT_TRANSLATE_NOOP("SongFormats", "Chord and tab site text")),
         .suffixes = list({"txt"}),
         .sniff = TabTextReader::sniff,
         .read = TabTextReader::read},
        {.id = QStringLiteral("chordsoverwords"),
         .name = QString::fromUtf8(QT_TRANSLATE_NOOP("SongFormats", "Chords over words")),
         .suffixes = list({"txt"}),
         .sniff = sniffChordsOverWords,
         .read = readChordsOverWords},
    };
}

} // namespace

const QList<SongFormat>& SongFormats::all() {
    // Made once, even when threads race to the first call. It is never changed after that, so the
    // references byId() and of() return stay valid while the program runs.
    static const QList<SongFormat> table = makeTable();
    return table;
}

const SongFormat& SongFormats::byId(QStringView id) {
    for (const SongFormat& format : all()) {
        if (format.id == id)
            return format;
    }
    // An unknown id gives the last row rather than an error; a caller that must know the
    // difference has to compare the id.
    return all().back();
}

bool SongFormats::isSongFileSuffix(const QString& suffix) {
    // The table's suffixes are in lower case, so "CHO" has to be lowered to match.
    const QString lower = suffix.toLower();
    for (const SongFormat& format : all()) {
        if (format.suffixes.contains(lower))
            return true;
    }
    return false;
}

const SongFormat& SongFormats::of(const QString& path, QStringView text) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const SongFormat& format : all()) {
        if (format.suffixDecides && format.suffixes.contains(suffix))
            return format;
    }
    // A file named as XML is one of the XML formats (the plain text sniffers would read its
    // whole text for nothing); any other file may be any format.
    bool claimed = false;
    // For ".xml" only non-plain rows claim the suffix, so just those are sniffed. For ".txt" a
    // plain text row claims it, and for an unknown suffix no row does; in both cases every row may
    // be tried.
    bool claimedByText = false;
    for (const SongFormat& format : all()) {
        if (format.suffixes.contains(suffix)) {
            claimed = true;
            claimedByText = claimedByText || format.plainText;
        }
    }
    // Stays the answer when every sniffer gives 0, even for an ".xml" file that no XML format
    // recognizes.
    const SongFormat* best = &all().back();
    int bestScore = 0;
    for (const SongFormat& format : all()) {
        const bool candidate = !claimed || claimedByText || format.suffixes.contains(suffix);
        if (!candidate || !format.sniff)
            continue;
        const int score = format.sniff(text);
        // Strictly greater, so a tie stays with the earlier row: ChordPro at 50 is kept over tab
        // site text at 50.
        if (score > bestScore) {
            best = &format;
            bestScore = score;
        }
        // Sure enough: the later sniffers would read the whole text for nothing.
        if (score >= 90)
            break;
    }
    return *best;
}

QString SongFormats::globs() {
    QStringList globs;
    for (const SongFormat& format : all()) {
        for (const QString& suffix : format.suffixes) {
            const QString glob = QStringLiteral("*.") + suffix;
            // Two rows share "xml" and two share "txt"; each pattern is listed once.
            if (!globs.contains(glob))
                globs.append(glob);
        }
    }
    return globs.join(u' ');
}

QStringList SongFormats::nameFilters() {
    QStringList filters{
        QCoreApplication::translate("SongFormats", "曲のファイル (%1)").arg(globs())};
    for (const SongFormat& format : all()) {
        // Hides the function globs() inside this loop; the combined filter above has already
        // called it.
        QStringList globs;
        for (const QString& suffix : format.suffixes)
            globs.append(QStringLiteral("*.") + suffix);
        // The table is made once; a name is translated where it is shown.
        filters.append(QStringLiteral("%1 (%2)").arg(
            QCoreApplication::translate("SongFormats", format.name.toUtf8().constData()),
            globs.join(u' ')));
    }
    filters.append(QCoreApplication::translate("SongFormats", "すべてのファイル (*)"));
    return filters;
}
