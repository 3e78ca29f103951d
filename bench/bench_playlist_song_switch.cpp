// Turning to the next song in the set viewer: from the Right Arrow on the last page of a 10-page
// song to the first frame that shows the next song's first page, laid out in the same viewer
// from the set it read when it opened.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen. Usage: bench_playlist_song_switch [rounds]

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

QString tenPages(int song) {
    // Every page fits the window, so that the Right Arrow on the last one turns to the next song
    // instead of scrolling.
    QString source;
    for (int page = 0; page < 10; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Song %1, page %2}\n").arg(song).arg(page + 1);
        for (int line = 0; line < 3; ++line)
            source += QStringLiteral("[C][G/B][Am|G][F][Dm7][G7|C]\nthe words of line %1 go "
                                     "here, long enough to wrap on a small window\n")
                          .arg(line);
    }
    return source;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;
    const auto services = BenchWindow::startEmpty();

    // A set long enough for every round to step to a new song.
    const QString playlistId = QStringLiteral("bench-set");
    BenchWindow::createPlaylist(*services, playlistId, rounds + 2, tenPages);

    BenchWindow::Window shown(*services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    const auto viewer = [&shown] { return shown.current<ViewSong>(); };
    shown.navigator().replace(
        RouteName::viewPlaylistSong,
        QVariantMap{{QStringLiteral("songId"), QStringLiteral("bench-song-0")},
                    {QStringLiteral("playlistId"), playlistId}});

    QList<double> toFrame;
    for (int round = 0; round < rounds; ++round) {
        ViewSong* current = nullptr;
        if (!waitFor([&] {
                current = viewer();
                return current && current->sheet()->pageCount() == 10 && !shown.isBusy();
            })) {
            std::fprintf(stderr, "round %d: the viewer did not show its 10 pages\n", round);
            return 1;
        }
        // To the last page without the animations in the figure.
        for (int page = 0; page < 9; ++page)
            current->sheet()->setNext();
        waitFor([&] { return false; }, 400);

        // The Right Arrow on the last page; the clock stops at the first frame that shows the
        // next song's first page, laid out in the same viewer.
        QElapsedTimer clock;
        bool pagesShown = false;
        bool drawn = false;
        const QString nextSong = QStringLiteral("bench-song-%1").arg(round + 1);
        QMetaObject::Connection onFrame =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (pagesShown)
                    drawn = true;
            });
        clock.start();
        QTest::keyClick(window, Qt::Key_Right);
        ViewSong* next = nullptr;
        waitFor([&] {
            next = viewer();
            if (next && next->songId() == nextSong && next->sheet()->pageCount() > 0)
                pagesShown = true;
            return drawn;
        });
        QObject::disconnect(onFrame);
        if (!drawn) {
            std::fprintf(stderr, "round %d: the next song was not drawn\n", round);
            return 1;
        }
        toFrame << clock.nsecsElapsed() / 1e6;
    }
    std::sort(toFrame.begin(), toFrame.end());
    std::printf("next song in the set viewer, 10-page songs, %d rounds: first page drawn "
                "%.1f ms (median), %.1f ms (worst) after the key (target < 100)\n",
                rounds, toFrame[toFrame.size() / 2], toFrame.back());
    return 0;
}
