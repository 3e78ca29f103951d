// CPU time of the playlist songs screen left alone: a playlist of 100 songs shown for a while,
// then covered by the playlist song viewer, against the viewer alone. The figures are the
// process's CPU time (all threads, the storage thread included) as a share of one core.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen. Usage: bench_playlist_songs_idle [seconds]

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "views/playlist_songs.h"
#include "views/view_playlist_song.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

using BenchWindow::waitFor;

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for `seconds` of wall time, sleeping while there is nothing to do (the
// timed processEvents overload would spin).
void idle(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Share of one core spent while the event loop runs for `seconds`.
double coreShare(double seconds) {
    const double before = cpuSeconds();
    idle(seconds);
    return (cpuSeconds() - before) / seconds * 100.0;
}

QString chordSheet(int index) {
    QString source;
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Verse %1}\n").arg(page + 1);
        for (int line = 0; line < 8; ++line)
            source += QStringLiteral("[C][G/B][Am|G][F]\nsong %1 line %2 of the verse\n")
                          .arg(index)
                          .arg(line);
    }
    return source;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 30.0;
    const auto services = BenchWindow::startEmpty();
    const QString playlistId = QStringLiteral("bench-playlist");
    BenchWindow::createPlaylist(*services, playlistId, 100, chordSheet);

    BenchWindow::Window window(*services);
    if (!window.isLoaded())
        return 2;
    window.navigator().push(RouteName::playlistSongs, playlistId);
    PlaylistSongs* songs = nullptr;
    if (!waitFor([&] {
            songs = window.current<PlaylistSongs>();
            return songs && songs->songs()->rowCount() == 100;
        })) {
        std::fprintf(stderr, "the playlist songs screen did not show its 100 songs\n");
        return 1;
    }
    idle(2);
    const int loadsBefore = songs->loadsEnded();
    const double shown = coreShare(seconds);
    const int loadsShown = songs->loadsEnded() - loadsBefore;

    const QVariantMap viewerArgument{{QStringLiteral("songId"), QStringLiteral("bench-song-0")},
                                     {QStringLiteral("playlistId"), playlistId}};
    window.navigator().push(RouteName::viewPlaylistSong, viewerArgument);
    if (!waitFor([&] {
            auto* viewer = window.current<ViewPlaylistSong>();
            return viewer && viewer->isLoadFinished() && !window.isBusy();
        })) {
        std::fprintf(stderr, "the viewer did not load\n");
        return 1;
    }
    idle(2);
    const int loadsBeforeCovered = songs->loadsEnded();
    const double covered = coreShare(seconds);
    const int loadsCovered = songs->loadsEnded() - loadsBeforeCovered;

    // The same viewer with nothing beneath it.
    window.navigator().resetToHome();
    window.navigator().replace(RouteName::viewPlaylistSong, viewerArgument);
    if (!waitFor([&] {
            auto* viewer = window.current<ViewPlaylistSong>();
            return viewer && viewer->isLoadFinished() && !window.isBusy() && window.depth() == 1;
        })) {
        std::fprintf(stderr, "the lone viewer did not load\n");
        return 1;
    }
    idle(2);
    const double alone = coreShare(seconds);

    std::printf("playlist songs screen, 100 songs, %.0f s each:\n", seconds);
    std::printf("  shown:                 %.3f %% of one core (target < 0.5), %d loads\n", shown,
                loadsShown);
    std::printf("  covered by the viewer: %.3f %% of one core, %d loads\n", covered, loadsCovered);
    std::printf("  the viewer alone:      %.3f %% of one core; extra while covered %.3f %% "
                "(target 0)\n",
                alone, covered - alone);
    return 0;
}
