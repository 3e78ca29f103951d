// CPU time of the playlist songs screen left alone: a playlist of 100 songs shown for a while,
// then covered by the set viewer, against the viewer alone. The figures are the process's CPU
// time (all threads, the storage thread included) as a share of one core, and the wake-ups of
// the interface thread's event loop per second. Then another connection renames a song, as
// another program would, and the time until the screen shows it. For the wake-ups of every
// thread, run it under `strace -c -f` (futex, poll and ppoll calls).
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen. Usage: bench_playlist_songs_idle [seconds]

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "views/playlist_songs.h"
#include "views/view_song.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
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

struct Idle {
    double coreShare = 0; // % of one core
    double wakeUps = 0;   // of the interface thread, per second
};

// What the process spends while the event loop runs for `seconds`.
Idle measureIdle(double seconds) {
    int wakeUps = 0;
    const auto counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                           &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    const double before = cpuSeconds();
    idle(seconds);
    const double spent = cpuSeconds() - before;
    QObject::disconnect(counting);
    return {spent / seconds * 100.0, wakeUps / seconds};
}

// A commit through a connection of its own, as another program's.
bool renameOutside(const QString& path, const QString& songId, const QString& name) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "outside");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE songs SET songName = ? WHERE songId = ?"));
            query.addBindValue(name);
            query.addBindValue(songId);
            ok = query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    return ok;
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
    const Idle shown = measureIdle(seconds);
    const int loadsShown = songs->loadsEnded() - loadsBefore;

    // Another program's change, shown without a word.
    QElapsedTimer outsideClock;
    outsideClock.start();
    if (!renameOutside(services->databaseProvider().filePath(), QStringLiteral("bench-song-50"),
                       QStringLiteral("renamed outside"))) {
        std::fprintf(stderr, "the outside write failed\n");
        return 1;
    }
    if (!waitFor([&] {
            return songs->songs()->rowCount() == 100 &&
                   songs->songs()->songs().at(50).songName == QStringLiteral("renamed outside");
        })) {
        std::fprintf(stderr, "the outside change was not shown\n");
        return 1;
    }
    const double outsideMs = outsideClock.nsecsElapsed() / 1e6;

    const QVariantMap viewerArgument{{QStringLiteral("songId"), QStringLiteral("bench-song-0")},
                                     {QStringLiteral("playlistId"), playlistId}};
    window.navigator().push(RouteName::viewPlaylistSong, viewerArgument);
    if (!waitFor([&] {
            auto* viewer = window.current<ViewSong>();
            return viewer && viewer->isLoadFinished() && !window.isBusy();
        })) {
        std::fprintf(stderr, "the viewer did not load\n");
        return 1;
    }
    idle(2);
    const int loadsBeforeCovered = songs->loadsEnded();
    const Idle covered = measureIdle(seconds);
    const int loadsCovered = songs->loadsEnded() - loadsBeforeCovered;

    // The same viewer with nothing beneath it.
    window.navigator().resetToHome();
    window.navigator().replace(RouteName::viewPlaylistSong, viewerArgument);
    if (!waitFor([&] {
            auto* viewer = window.current<ViewSong>();
            return viewer && viewer->isLoadFinished() && !window.isBusy() && window.depth() == 1;
        })) {
        std::fprintf(stderr, "the lone viewer did not load\n");
        return 1;
    }
    idle(2);
    const Idle alone = measureIdle(seconds);

    std::printf("playlist songs screen, 100 songs, %.0f s each:\n", seconds);
    std::printf("  shown:                 %.3f %% of one core (target < 0.5), %.2f wake-ups/s "
                "(target 0), %d loads\n",
                shown.coreShare, shown.wakeUps, loadsShown);
    std::printf("  another program's change shown after %.0f ms (target < 1000)\n", outsideMs);
    std::printf("  covered by the viewer: %.3f %% of one core, %.2f wake-ups/s, %d loads\n",
                covered.coreShare, covered.wakeUps, loadsCovered);
    std::printf("  the viewer alone:      %.3f %% of one core, %.2f wake-ups/s; extra while "
                "covered %.3f %% (target 0)\n",
                alone.coreShare, alone.wakeUps, covered.coreShare - alone.coreShare);
    return 0;
}
