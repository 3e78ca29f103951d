#include "util/song_format.h"

#include "util/chords_over_words.h"
#include "util/onsong_reader.h"
#include "util/openlyrics.h"
#include "util/opensong_reader.h"
#include "util/plain_song_text.h"
#include "util/tab_text_reader.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

int sniffCsv(QStringView text) {
    return text.startsWith(u"ID,SONG NAME,") ? 100 : 0;
}

int sniffChordPro(QStringView text) {
    static const QRegularExpression directive(
        QStringLiteral("^\\s*\\{(?:title|t|artist|subtitle|st|start_of_\\w+|so\\w|key|capo|"
                       "new_song|ns|x_verlume_id)\\b"),
        QRegularExpression::MultilineOption);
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
    return ChordsOverWords::looksLikeChordsOverWords(text.toString()) ? 10 : 1;
}

SongFormat::Read readChordsOverWords(const QString& text, const QString& baseName) {
    SongFormat::Read read;
    const QString markup = ChordsOverWords::toMarkup(text);
    if (!markup.trimmed().isEmpty())
        read.songs.append({QString(), baseName, QString(), markup});
    return read;
}

QList<SongFormat> makeTable() {
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* name : names)
            out.append(QString::fromLatin1(name));
        return out;
    };
    // In the order that breaks a tie between sniffers.
    return {
        {QStringLiteral("csv"), QStringLiteral("Verlume CSV"), list({"csv"}), true, sniffCsv,
         nullptr, nullptr},
        {QStringLiteral("chordpro"), QStringLiteral("ChordPro"),
         list({"cho", "chordpro", "chopro", "crd", "pro"}), true, sniffChordPro, readChordPro,
         writeChordPro},
        {QStringLiteral("openlyrics"), QStringLiteral("OpenLyrics"), list({"xml"}), false,
         OpenLyrics::sniff, OpenLyrics::read, OpenLyrics::write},
        {QStringLiteral("opensong"), QStringLiteral("OpenSong"), list({"xml"}), false,
         OpenSongReader::sniff, OpenSongReader::read, nullptr},
        {QStringLiteral("onsong"), QStringLiteral("OnSong"), list({"onsong"}), true,
         OnSongReader::sniff, OnSongReader::read, nullptr},
        {QStringLiteral("tabtext"), QStringLiteral("Chord and tab site text"), list({"txt"}), false,
         TabTextReader::sniff, TabTextReader::read, nullptr},
        {QStringLiteral("chordsoverwords"), QStringLiteral("Chords over words"), list({"txt"}),
         false, sniffChordsOverWords, readChordsOverWords, nullptr},
    };
}

} // namespace

const QList<SongFormat>& SongFormats::all() {
    static const QList<SongFormat> table = makeTable();
    return table;
}

const SongFormat& SongFormats::byId(QStringView id) {
    for (const SongFormat& format : all()) {
        if (format.id == id)
            return format;
    }
    return all().back();
}

bool SongFormats::isSongFileSuffix(const QString& suffix) {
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
    const SongFormat* best = &all().back();
    int bestScore = 0;
    for (const SongFormat& format : all()) {
        const int score = format.sniff ? format.sniff(text) : 0;
        if (score > bestScore) {
            best = &format;
            bestScore = score;
        }
    }
    return *best;
}

QString SongFormats::globs() {
    QStringList globs;
    for (const SongFormat& format : all()) {
        for (const QString& suffix : format.suffixes) {
            const QString glob = QStringLiteral("*.") + suffix;
            if (!globs.contains(glob))
                globs.append(glob);
        }
    }
    return globs.join(u' ');
}

QStringList SongFormats::nameFilters() {
    QStringList filters{QStringLiteral("曲のファイル (%1)").arg(globs())};
    for (const SongFormat& format : all()) {
        QStringList globs;
        for (const QString& suffix : format.suffixes)
            globs.append(QStringLiteral("*.") + suffix);
        filters.append(QStringLiteral("%1 (%2)").arg(format.name, globs.join(u' ')));
    }
    filters.append(QStringLiteral("すべてのファイル (*)"));
    return filters;
}
