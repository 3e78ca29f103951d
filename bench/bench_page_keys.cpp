// A page key in the playlist song viewer: from Page Down to the next frame drawn, whether the key
// scrolls a page taller than the page area or turns to the next page. Songs of 10 pages, each
// page one and a half to two windows tall, played with Page Down only from the first row to the
// last page's end; the key that opens the next song is left out (bench_playlist_song_switch).
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen.
// Usage: bench_page_keys [songs] [width height]     (window size; default 1200 778)

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "views/view_song.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

using BenchWindow::waitFor;

namespace {

QString tenTallPages(int song) {
    QString source;
    for (int page = 0; page < 10; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Song %1, page %2}\n").arg(song).arg(page + 1);
        for (int line = 0; line < 8 + page % 3 * 2; ++line)
            source += QStringLiteral("[C][G/B][Am|G][F][Dm7][G7|C]\nthe words of line %1 go "
                                     "here, long enough to wrap on a small window\n")
                          .arg(line);
    }
    return source;
}

struct Figures {
    QList<double> ms;
    double median() const { return ms.isEmpty() ? 0 : ms[ms.size() / 2]; }
    double worst() const { return ms.isEmpty() ? 0 : ms.back(); }
};

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int songs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    const QSize size = argc > 3 ? QSize(QString::fromLocal8Bit(argv[2]).toInt(),
                                        QString::fromLocal8Bit(argv[3]).toInt())
                                : QSize(1200, 778);
    const auto services = BenchWindow::startEmpty();
    const QString playlistId = QStringLiteral("bench-set");
    BenchWindow::createPlaylist(*services, playlistId, songs + 1, tenTallPages);

    BenchWindow::Window shown(*services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    window->resize(size);
    const auto viewer = [&shown] { return shown.current<ViewSong>(); };
    shown.navigator().replace(
        RouteName::viewPlaylistSong,
        QVariantMap{{QStringLiteral("songId"), QStringLiteral("bench-song-0")},
                    {QStringLiteral("playlistId"), playlistId}});

    Figures scrolls;
    Figures turns;
    for (int song = 0; song < songs; ++song) {
        ViewSong* current = nullptr;
        if (!waitFor([&] {
                current = viewer();
                return current && current->songId() == QStringLiteral("bench-song-%1").arg(song) &&
                       current->sheet()->pageCount() == 10 && current->sheet()->moreBelow() &&
                       !shown.isBusy();
            })) {
            std::fprintf(stderr, "song %d: the viewer did not show its 10 pages\n", song);
            return 1;
        }
        bool turnedBefore = false;
        for (int press = 0; press < 100; ++press) {
            // Each key from a view at rest: the scroll and turn animations have ended.
            waitFor([] { return false; }, 350);
            if (current->sheet()->currentPage() == 9 && !current->sheet()->moreBelow())
                break;
            const int pageBefore = current->sheet()->currentPage();
            bool drawn = false;
            QMetaObject::Connection onFrame = QObject::connect(window, &QQuickWindow::frameSwapped,
                                                               window, [&] { drawn = true; });
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(window, Qt::Key_PageDown);
            waitFor([&] { return drawn; }, 2000);
            const double ms = clock.nsecsElapsed() / 1e6;
            QObject::disconnect(onFrame);
            if (!drawn) {
                std::fprintf(stderr, "song %d: no frame after a key\n", song);
                return 1;
            }
            const bool scrolled = current->sheet()->currentPage() == pageBefore;
            (scrolled ? scrolls : turns).ms << ms;
            // Where the slow keys fall tells which work sits in their frame.
            if (ms > 50)
                std::fprintf(stderr, "slow key: %.1f ms, song %d, page %d, %s%s\n", ms, song,
                             pageBefore + 1, scrolled ? "scroll" : "turn",
                             scrolled && press > 0 && turnedBefore ? " right after a turn" : "");
            turnedBefore = !scrolled;
        }
        // On to the next song, outside the figures.
        QTest::keyClick(window, Qt::Key_PageDown);
    }
    Figures all;
    all.ms = scrolls.ms + turns.ms;
    for (Figures* figures : {&scrolls, &turns, &all})
        std::sort(figures->ms.begin(), figures->ms.end());
    std::printf("page key to the next frame, 10-page songs, %dx%d, %d songs: "
                "scroll %.1f ms median, %.1f ms worst (%lld keys); "
                "turn %.1f ms median, %.1f ms worst (%lld keys); "
                "all %.1f ms median, %.1f ms worst (target median <= 50, worst <= 100)\n",
                size.width(), size.height(), songs, scrolls.median(), scrolls.worst(),
                qint64(scrolls.ms.size()), turns.median(), turns.worst(), qint64(turns.ms.size()),
                all.median(), all.worst());
    return 0;
}
