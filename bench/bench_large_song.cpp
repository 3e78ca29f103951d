// A song far larger than a real one in the song viewer: from the push of the viewer to the first
// frame that shows its first page, and how much the process grew for it. Each size is run in the
// same window, one after the other: a 2,000-line song of lyric lines beside the same song as
// chord lines over text lines, and one page of lyric lines about 200 KB long.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen. Release builds only give real figures.
// Usage: bench_large_song [kilobytes of the large song, default 200]

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "views/view_song.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

using BenchWindow::waitFor;

namespace {

const QStringList lyricLines{
    QStringLiteral("[C]Walking down the [G/B]empty street be[Am7]fore the [F]dawn"),
    QStringLiteral("夜明け[F]前の 静かな[G]街を 歩い[C]てゆく"),
    QStringLiteral("I [Dm7]heard your [G7]voice a[C]gain, [C7]so far a[F]way[Fm]"),
    QStringLiteral("君の[Ab]声が 聞こ[Bb]えた気が[Cm]した"),
};

// The same lines as chord lines of cells over text lines, the way songs were typed before.
QString asCells(const QString& line) {
    QString chords;
    QString words;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = line.indexOf(u'[', pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', open);
        words += line.sliced(pos, open - pos);
        chords += line.sliced(open, close - open + 1);
        pos = close + 1;
    }
    words += line.sliced(pos);
    return chords + u'\n' + words;
}

QString song(int lines, bool inlineChords, int linesPerPage) {
    QStringList out;
    if (inlineChords)
        out << QStringLiteral("{chords: inline}");
    for (int i = 0; i < lines; ++i) {
        if (i > 0 && i % linesPerPage == 0)
            out << QStringLiteral("[nextpage]");
        const QString& line = lyricLines[i % lyricLines.size()];
        out << (inlineChords ? line : asCells(line));
    }
    return out.join(u'\n');
}

struct Shown {
    double ms = -1;
    double grewMiB = 0;
};

Shown showSong(BenchWindow::Window& shown, AppServices& services, const QString& songId,
               const QString& source) {
    services.songDao().createSong(Song{songId, songId, QString(), source, 1});
    services.drain();
    shown.navigator().resetToHome();
    waitFor([&] { return shown.depth() == 1 && !shown.isBusy(); });
    const double before = BenchWindow::residentMiB();

    QElapsedTimer clock;
    bool pagesShown = false;
    bool drawn = false;
    QQuickWindow* window = shown.window();
    QMetaObject::Connection onFrame =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (pagesShown)
                drawn = true;
        });
    clock.start();
    shown.navigator().push(RouteName::viewSong, songId);
    waitFor(
        [&] {
            // Drawn means its rows are placed: a page taller than the window says there is more
            // below only once it knows where its rows end.
            ViewSong* viewer = shown.current<ViewSong>();
            if (viewer && viewer->sheet()->pageCount() > 0 && viewer->sheet()->moreBelow())
                pagesShown = true;
            return drawn;
        },
        60000);
    QObject::disconnect(onFrame);
    Shown result;
    // The viewer pauses 100 ms before it reads its song; that pause is not the layout's.
    if (drawn)
        result.ms = clock.nsecsElapsed() / 1e6 - 100.0;
    result.grewMiB = BenchWindow::residentMiB() - before;
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int kilobytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const auto services = BenchWindow::startEmpty();
    BenchWindow::Window shown(*services);
    if (!shown.isLoaded())
        return 2;
    shown.window()->resize(1200, 800);

    const Shown cells = showSong(shown, *services, QStringLiteral("cells"), song(2000, false, 40));
    const Shown lyrics = showSong(shown, *services, QStringLiteral("lyrics"), song(2000, true, 40));
    std::printf("2,000 lines on 50 pages, first page drawn: as chord and text lines %.1f ms, as "
                "lyric lines %.1f ms (%.2fx; target <= 2x)\n",
                cells.ms, lyrics.ms, lyrics.ms / cells.ms);

    // One page of lyric lines, as long as asked.
    const int lineCount = kilobytes * 1024 / 52;
    const QString large = song(lineCount, true, lineCount + 1);
    const Shown big = showSong(shown, *services, QStringLiteral("large"), large);
    std::printf("one page of %d lyric lines, %lld KB: first page drawn %.1f ms (target < 1000), "
                "the process grew %.1f MiB (target < 100)\n",
                lineCount, qlonglong(large.toUtf8().size() / 1024), big.ms, big.grewMiB);
    return cells.ms < 0 || lyrics.ms < 0 || big.ms < 0 ? 1 : 0;
}
