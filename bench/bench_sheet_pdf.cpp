// Times paper: a 100-song set of three-page songs written as PDF, cover sheet included (target
// 1.2 s, file under 5 MB), and a 300-song songbook with contents, index, bookmarks and links
// (target 3 s, peak memory 150 MB). Build with CMAKE_BUILD_TYPE=Release. `--songbook` runs
// only the book, so that the peak memory is the book's alone.

#include "app/ui_helpers.h"
#include "bench_support.h"
#include "print/sheet_painter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

constexpr int runs = 5;

// Three markup pages a song of chords, Japanese and English lyrics and comments, each song in
// another key, as a real set of covers would be.
SheetDocument makeSet(int count = 100) {
    const QStringList page{
        QStringLiteral("{comment:Verse}"),
        QStringLiteral("[C|G/B][Am7][Em/G|F#m7-5/C#][F]"),
        QStringLiteral("夜明け前の 静かな街を 歩いてゆく 君の声が 聞こえた気がした"),
        QStringLiteral("[F|G][C|||C/E][Dm7|G7][Bb]"),
        QStringLiteral("Walking down the empty street before the dawn"),
        QStringLiteral("[F#m7b5][B7][Em][E7/G#][Am][D7][G][C][D/F#]"),
        QStringLiteral(""),
        QStringLiteral("{comment:Chorus}"),
        QStringLiteral("[Ab|Bb][Cm][Fm7][Eb/G]"),
        QStringLiteral("君の声が 聞こえた気がした 遠い空の向こうから"),
        QStringLiteral("[C|G/B][Am7][Em/G][F]"),
        QStringLiteral("and every light was shining on the way back home"),
    };
    const QString song = QStringList{page.join(u'\n'), page.join(u'\n'), page.join(u'\n')}.join(
        QStringLiteral("\n[nextpage]\n"));
    SheetDocument set;
    set.setName = QStringLiteral("年末ライブ 2026");
    set.date = QDate(2026, 12, 31);
    set.cover = true;
    for (int i = 0; i < count; ++i) {
        set.songs.append({QStringLiteral("曲 %1 夜明けの歌").arg(i + 1),
                          QStringLiteral("Artist %1").arg(i % 7), i % 15 - 7, song});
    }
    return set;
}

// Peak resident memory of this process so far.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The book of 300 songs in their own keys, each its own lyrics and name for a real index.
SheetDocument makeSongbook() {
    SheetDocument book = makeSet(300);
    for (qsizetype i = 0; i < book.songs.size(); ++i) {
        book.songs[i].keyShift = 0;
        book.songs[i].name = QStringLiteral("Song %1 %2").arg((i * 7919) % 300).arg(i);
        book.songs[i].source.replace(QStringLiteral("Walking"),
                                     QStringLiteral("Walking %1").arg(i));
    }
    return book.asSongbook();
}

int runBook() {
    const SheetDocument book = makeSongbook();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    QString failure;
    const Figures figures =
        measure(3, [&] { failure = SheetPainter::writePdf(book, path, QPageSize(QPageSize::A4)); });
    if (!failure.isEmpty()) {
        std::printf("%s\n", failure.toUtf8().constData());
        return 1;
    }
    const double peak = peakMegabytes();
    std::printf("%-44s best %8.1f ms  median %8.1f ms  (target < 3000 ms) %s\n",
                "300-song songbook to PDF", figures.best, figures.median,
                figures.median < 3000 ? "ok" : "MISSED");
    std::printf("%-44s %8.1f MB  (target < 150 MB) %s\n", "peak resident memory", peak,
                peak < 150 ? "ok" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UiSetup::installFonts();
    if (argc > 1 && std::strcmp(argv[1], "--songbook") == 0)
        return runBook();

    const SheetDocument set = makeSet();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.pdf"));
    QString failure;
    const Figures figures = measure(
        runs, [&] { failure = SheetPainter::writePdf(set, path, QPageSize(QPageSize::A4)); });
    if (!failure.isEmpty()) {
        std::printf("%s\n", failure.toUtf8().constData());
        return 1;
    }
    const double megabytes = QFileInfo(path).size() / (1024.0 * 1024.0);
    const QByteArray bytes = SheetPainter::renderPdf(set, QPageSize(QPageSize::A4));
    std::printf("%-44s %8lld\n", "sheets of the set", qlonglong(bytes.count("/Type /Page\n")));
    std::printf("%-44s best %8.1f ms  median %8.1f ms  (target < 1200 ms) %s\n",
                "100-song set of 3-page songs to PDF", figures.best, figures.median,
                figures.median < 1200 ? "ok" : "MISSED");
    std::printf("%-44s %8.2f MB  (target < 5 MB) %s\n", "PDF file size", megabytes,
                megabytes < 5 ? "ok" : "MISSED");
    return 0;
}
