// Writes a library as people bring it over from other apps, for bench_library_import.sh: a
// folder tree of 5,000 files (ChordPro, chords-site text, OnSong, OpenLyrics, in subfolders),
// 500 of them copies of others and 50 that are no text, and the same songs as one CSV file.
//
//   bench_library_import --files DIR     writes DIR/library/... and DIR/songs.csv
//   bench_library_import                 writes them to a temporary folder and prints what it
//                                        made; the timing is bench_library_import.sh's
//
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "core/generated_collection.h"
#include "util/csv.h"
#include "util/song_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int fileCount = 5000;
constexpr int duplicates = 500;
constexpr int refused = 50;
constexpr int uniqueSongs = fileCount - duplicates - refused;
constexpr int perFolder = 100;

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Our markup as plain text: labels, a line of chord names, the words; in a tab site's or
// OnSong's way of labelling.
QString asPlainText(const GeneratedCollection::Song& song, bool onSong) {
    static const QRegularExpression comment(QStringLiteral("^\\{comment:(.*)\\}$"));
    static const QRegularExpression group(QStringLiteral("\\[([^\\]]*)\\]"));
    QString text = onSong ? song.songName + u'\n' + song.artistName + QStringLiteral("\nKey: C\n\n")
                          : song.songName + QStringLiteral(" chords by ") + song.artistName +
                                QStringLiteral("\nCapo 2\n\n");
    for (const QString& line : song.source.split(u'\n')) {
        if (const auto match = comment.match(line); match.hasMatch()) {
            text += onSong ? match.captured(1) + QStringLiteral(":\n")
                           : u'[' + match.captured(1) + QStringLiteral("]\n");
        } else if (line.startsWith(u'[') && line != u"[nextpage]") {
            QStringList chords;
            auto it = group.globalMatch(line);
            while (it.hasNext()) {
                for (const QString& chord : it.next().captured(1).split(u'|', Qt::SkipEmptyParts))
                    chords.append(chord);
            }
            text += chords.join(QStringLiteral("   ")) + u'\n';
        } else if (line != u"[nextpage]") {
            text += line + u'\n';
        }
    }
    return text;
}

bool writeLibrary(const QDir& dir) {
    const QList<GeneratedCollection::Song> songs = GeneratedCollection::make(uniqueSongs, 11);
    Csv::Rows rows{{"ID", "SONG NAME", "ARTIST NAME", "SCORE"}};
    QStringList written;
    for (int i = 0; i < songs.size(); ++i) {
        const GeneratedCollection::Song& song = songs[i];
        rows.append({QString(), song.songName, song.artistName, song.source});
        const QString folder =
            QStringLiteral("library/%1/%2").arg(i % 4).arg(i / (4 * perFolder), 2, 10, QChar(u'0'));
        if (!dir.mkpath(folder))
            return false;
        const ChordPro::Song ours{{}, song.songName, song.artistName, song.source};
        QString name;
        QString text;
        switch (i % 4) {
        case 0:
            name = QStringLiteral("%1.cho").arg(i);
            text = SongFormats::byId(u"chordpro").write(ours);
            break;
        case 1:
            name = QStringLiteral("%1.txt").arg(i);
            text = asPlainText(song, false);
            break;
        case 2:
            name = QStringLiteral("%1.onsong").arg(i);
            text = asPlainText(song, true);
            break;
        default:
            name = QStringLiteral("%1.xml").arg(i);
            text = SongFormats::byId(u"openlyrics").write(ours);
            break;
        }
        const QString path = dir.filePath(folder + u'/' + name);
        if (!writeBytes(path, text.toUtf8()))
            return false;
        written.append(path);
    }
    // Copies a second run or a second device would bring, and files that are no text.
    if (!dir.mkpath(QStringLiteral("library/copies")) ||
        !dir.mkpath(QStringLiteral("library/broken")))
        return false;
    for (int i = 0; i < duplicates; ++i) {
        const QString from = written.at(i * (written.size() / duplicates));
        if (!QFile::copy(from, dir.filePath(QStringLiteral("library/copies/%1-").arg(i) +
                                            QFileInfo(from).fileName())))
            return false;
    }
    for (int i = 0; i < refused; ++i) {
        if (!writeBytes(dir.filePath(QStringLiteral("library/broken/%1.cho").arg(i)),
                        QByteArray("{title: x}\n\0\0\0\0", 15)))
            return false;
    }
    return writeBytes(dir.filePath(QStringLiteral("songs.csv")), Csv::write(rows));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--files")
        return writeLibrary(QDir(arguments.at(2))) ? 0 : 1;
    QTemporaryDir dir;
    if (!writeLibrary(QDir(dir.path())))
        return 1;
    std::printf("%d files (%d songs, %d copies, %d not text) and the songs as CSV written; "
                "bench/bench_library_import.sh times the imports\n",
                fileCount, uniqueSongs, duplicates, refused);
    return 0;
}
