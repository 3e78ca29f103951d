// Times a whole set on paper: a 100-song set of three-page songs written as PDF, cover sheet
// included (target under 2 s, file under 5 MB). Build with CMAKE_BUILD_TYPE=Release.

#include "app/ui_helpers.h"
#include "bench_support.h"
#include "print/sheet_painter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 5;

// Three markup pages a song of chords, Japanese and English lyrics and comments, each song in
// another key, as a real set of covers would be.
SheetDocument makeSet() {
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
    for (int i = 0; i < 100; ++i) {
        set.songs.append({QStringLiteral("曲 %1 夜明けの歌").arg(i + 1),
                          QStringLiteral("Artist %1").arg(i % 7), i % 15 - 7, song});
    }
    return set;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UiSetup::installFonts();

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
    std::printf("%-44s best %8.1f ms  median %8.1f ms  (target < 2000 ms) %s\n",
                "100-song set of 3-page songs to PDF", figures.best, figures.median,
                figures.median < 2000 ? "ok" : "MISSED");
    std::printf("%-44s %8.2f MB  (target < 5 MB) %s\n", "PDF file size", megabytes,
                megabytes < 5 ? "ok" : "MISSED");
    return 0;
}
