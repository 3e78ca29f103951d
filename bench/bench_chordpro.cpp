// The ChordPro reader and writer beside the CSV reader and writer, on the same 2,000 songs
// (a seeded collection of one to five pages a song), without storage: what the import and the
// export add on top of the work the CSV path also does.
//
//   bench_chordpro                 prints the figures
//   bench_chordpro --files DIR     writes the collection as DIR/songs.csv (empty ids, so every
//                                  row is a new song) and DIR/cho/NNNN.cho, for bench_chordpro.sh
//   bench_chordpro [--files DIR] --inline
//                                  the same songs with their chords inside the words (lyric
//                                  lines), as ChordPro from other programs mostly is
//
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "core/generated_collection.h"
#include "util/chordpro.h"
#include "util/csv.h"
#include "util/text_decoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int songCount = 2000;
constexpr int runs = 7;

template <typename F> double medianMs(F&& work) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(runs / 2);
}

// The song with each chord line merged into the line of words under it, the chords spread over
// its words: lyric lines.
QString inlineSource(const QString& source) {
    static const QRegularExpression group(QStringLiteral("\\[([^\\]|]*)[^\\]]*\\]"));
    const QStringList lines = source.split(u'\n');
    QStringList out{QStringLiteral("{chords: inline}")};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const bool chords = line.startsWith(u'[') && !line.startsWith(QStringLiteral("[nextpage]"));
        if (!chords || i + 1 == lines.size() || lines.at(i + 1).contains(u'[') ||
            lines.at(i + 1).contains(u'{') || lines.at(i + 1).trimmed().isEmpty()) {
            out << line;
            continue;
        }
        QStringList names;
        for (auto it = group.globalMatch(line); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!name.isEmpty())
                names << name;
        }
        QString words = lines.at(++i);
        const qsizetype step =
            std::max<qsizetype>(1, words.size() / std::max<qsizetype>(1, names.size()));
        for (qsizetype c = names.size() - 1; c >= 0; --c)
            words.insert(std::min(words.size(), c * step), u'[' + names.at(c) + u']');
        out << words;
    }
    return out.join(u'\n');
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<GeneratedCollection::Song> songs = GeneratedCollection::make(songCount, 7);
    QStringList arguments = app.arguments();
    if (arguments.removeAll(QStringLiteral("--inline")) > 0) {
        for (GeneratedCollection::Song& song : songs)
            song.source = inlineSource(song.source);
    }

    Csv::Rows rows{{"ID", "SONG NAME", "ARTIST NAME", "SCORE"}};
    for (const auto& song : songs)
        rows.append({QString(), song.songName, song.artistName, song.source});

    if (arguments.size() == 3 && arguments.at(1) == u"--files") {
        const QDir dir(arguments.at(2));
        if (!dir.mkpath(QStringLiteral("cho")) ||
            !writeBytes(dir.filePath(QStringLiteral("songs.csv")), Csv::write(rows)))
            return 1;
        for (int i = 0; i < songs.size(); ++i) {
            const QByteArray bytes =
                ChordPro::write(songs[i].songName, songs[i].artistName, songs[i].source).toUtf8();
            if (!writeBytes(dir.filePath(QStringLiteral("cho/%1.cho").arg(i, 4, 10, QChar(u'0'))),
                            bytes))
                return 1;
        }
        return 0;
    }

    QList<QByteArray> files;
    QByteArray csvFile;
    const double writeChordPro = medianMs([&] {
        files.clear();
        for (const auto& song : songs)
            files.append(ChordPro::write(song.songName, song.artistName, song.source).toUtf8());
    });
    const double writeCsv = medianMs([&] { csvFile = Csv::write(rows); });

    qsizetype read = 0;
    const double readChordPro = medianMs([&] {
        read = 0;
        for (const QByteArray& file : files) {
            const TextDecoding::Result text = TextDecoding::decode(file);
            read += ChordPro::read(text.text, QStringLiteral("song")).songs.size();
        }
    });
    const double readCsv = medianMs([&] {
        read = 0;
        if (Csv::findUtf8Fault(csvFile))
            return;
        const Csv::Table table(csvFile);
        for (qsizetype i = 1; i < table.rowCount(); ++i)
            read += table.row(i).size() == 4;
    });

    qsizetype bytes = 0;
    for (const QByteArray& file : files)
        bytes += file.size();
    std::printf("%d songs: ChordPro %lld KiB in %d files, CSV %lld KiB; median of %d runs\n",
                songCount, qlonglong(bytes / 1024), int(files.size()),
                qlonglong(csvFile.size() / 1024), runs);
    std::printf("%-8s %14s %10s %8s\n", "", "ChordPro (ms)", "CSV (ms)", "ratio");
    std::printf("%-8s %14.1f %10.1f %8.2f\n", "write", writeChordPro, writeCsv,
                writeChordPro / writeCsv);
    std::printf("%-8s %14.1f %10.1f %8.2f\n", "read", readChordPro, readCsv,
                readChordPro / readCsv);
    std::printf("write: ChordPro::write + toUtf8 per song  vs  Csv::write of the rows\n");
    std::printf("read:  decode + ChordPro::read per file  vs  UTF-8 check + Csv::Table + rows\n");
    return read > 0 ? 0 : 1;
}
