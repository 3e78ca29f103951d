// Times the service operations that write many rows, each until a read issued after it returns,
// i.e. with all of its writes committed:
//   reorderSongs of 1,000 songs                          (target under 50 ms)
//   createPlaylist of 500 songs                          (target under 50 ms)
//   updaetPlaylist to 500 other songs                    (target under 50 ms)
//   deleteSong in a collection of 2,000                  (target under 50 ms)
//   deleteSong in a collection of 10,000 (~1.5 KB each)  (target under 500 ms)
// and how each grows with the size of the collection. Build with CMAKE_BUILD_TYPE=Release for
// figures that mean anything.
//
// `bench_services --delete [SONGS]` (default 100,000): deleting the newest and then the oldest
// song of a large collection, to its commit and to the song list's names read afterwards
// (target for the list read: 300 ms).

#include "services/app_services.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

namespace {

constexpr int runs = 5;
constexpr qsizetype playlistLength = 500;
const QList<int> sizes{1000, 2000, 5000, 10000};

std::atomic<bool> storageFailed = false;

// About 1.5 KB of chord sheet, a little different for every song.
QString markup(int n) {
    QString sheet = QStringLiteral("{comment:Verse %1}\n").arg(n);
    const QStringList lines{
        QStringLiteral("[C][G/B][Am7][Em/G]"),
        QStringLiteral("夜明け前の 静かな街を 歩いてゆく"),
        QStringLiteral("[F|G][C|||C/E][Dm7|G7][Bb]"),
        QStringLiteral("Walking down the empty street before the dawn, humming along"),
        QStringLiteral("[F#m7b5][B7][Em][E7/G#][Am][D7][G][C][D/F#]"),
    };
    for (int i = 0; sheet.toUtf8().size() < 1500; ++i)
        sheet += lines[(i + n) % lines.size()] + u'\n';
    return sheet;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs the event loop until the task has finished; a failing task ends the benchmark.
template <typename T> QCoro::Task<> watch(QCoro::Task<T> task, bool* done) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "operation failed: %s\n", error.what());
        std::exit(1);
    }
    *done = true;
}

template <typename T> void finish(QCoro::Task<T> task) {
    bool done = false;
    watch(std::move(task), &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

struct Stack {
    QTemporaryDir dir;
    AppServices services{{.databaseDirectory = dir.path(),
                          .localStoreDirectory = dir.filePath(QStringLiteral("documents"))}};
    DatabaseProvider& db = services.databaseProvider();
    SongDao& songDao = services.songDao();
    PlaylistDao& playlistDao = services.playlistDao();
    SongService& songs = services.songService();
    PlaylistService& playlists = services.playlistService();
    SongList shown; // the songs in display order, as a screen holds them

    explicit Stack(int count) {
        QObject::connect(&db, &DatabaseProvider::failureReported,
                         [](const QString&, const QString& detail) {
                             std::fprintf(stderr, "storage failure: %s\n", qPrintable(detail));
                             storageFailed = true;
                         });
        db.grouped([&] {
            for (int i = 0; i < count; ++i) {
                const Song song{newId(), QStringLiteral("Song %1").arg(i),
                                QStringLiteral("Artist %1").arg(i % 97), markup(i), count - i};
                songDao.createSong(song);
                shown.append(song);
            }
        });
        db.drain();
    }

    // The read a following screen would issue; it runs after every write issued before it.
    void readBack() { songDao.getSongById(shown.first().songId).waitForFinished(); }
};

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Wall time is what the user waits; processor time (all threads of the process) shows how much
// of it is work rather than waiting for the disk or, on a busy machine, for a processor.
struct Figure {
    double wallMs = 0;
    double cpuMs = 0;
};

Figure measure(Stack& stack, const std::function<void()>& operation) {
    QList<double> wall;
    QList<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer timer;
        timer.start();
        operation();
        stack.readBack();
        wall.append(timer.nsecsElapsed() / 1e6);
        cpu.append(1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    return {median(wall), median(cpu)};
}

struct Row {
    const char* name;
    std::map<int, Figure> bySize;
};

void printTable(const char* title, const QList<const Row*>& rows, double Figure::*field) {
    std::printf("\n%s\n%-38s", title, "songs in the collection");
    for (const int count : sizes)
        std::printf("%10d", count);
    std::printf("%12s\n", "x 1k->10k");
    for (const Row* row : rows) {
        std::printf("%-38s", row->name);
        for (const int count : sizes)
            std::printf("%10.2f", row->bySize.at(count).*field);
        std::printf("%12.1f\n", row->bySize.at(10000).*field / row->bySize.at(1000).*field);
    }
}

} // namespace

namespace {

int deleteInLargeCollection(int count) {
    Stack stack(count);
    std::printf("deleteSong in a collection of %d songs (about 1.5 KB each)\n", count);
    bool met = true;
    for (const bool newest : {true, false}) {
        const QString songId =
            newest ? stack.shown.takeFirst().songId : stack.shown.takeLast().songId;
        QElapsedTimer timer;
        timer.start();
        finish(stack.songs.deleteSong(songId));
        const double committed = timer.nsecsElapsed() / 1e6;
        const SongList titles = stack.songs.getSongTitles().result();
        const double listed = timer.nsecsElapsed() / 1e6;
        const bool keysRight = titles.size() == stack.shown.size() &&
                               titles.first().itemSort == titles.size() &&
                               titles.last().itemSort == 1;
        met = met && keysRight && listed <= 300;
        std::printf(
            "  %-7s committed %8.1f ms, list names read %8.1f ms  (target <= 300 ms) %s%s\n",
            newest ? "newest" : "oldest", committed, listed, listed <= 300 ? "ok" : "MISSED",
            keysRight ? "" : ", KEYS WRONG");
    }
    return met && !storageFailed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc >= 2 && qstrcmp(argv[1], "--delete") == 0)
        return deleteInLargeCollection(argc >= 3 ? QString::fromLocal8Bit(argv[2]).toInt()
                                                 : 100000);

    Row reorder{"reorderSongs (all songs)", {}};
    Row create{"createPlaylist (500 songs)", {}};
    Row edit{"updaetPlaylist (to 500 other songs)", {}};
    Row remove{"deleteSong (renumbers the rest)", {}};

    for (const int count : sizes) {
        Stack stack(count);

        reorder.bySize[count] = measure(stack, [&] {
            std::reverse(stack.shown.begin(), stack.shown.end());
            stack.songs.reorderSongs(stack.shown);
        });

        QString playlistId;
        create.bySize[count] = measure(stack, [&] {
            playlistId = newId();
            finish(stack.playlists.createPlaylist(Playlist{playlistId, QStringLiteral("Set list")},
                                                  stack.shown.first(playlistLength)));
        });

        bool other = false;
        const qint64 playlistSort = stack.playlistDao.getPlaylistById(playlistId).result().itemSort;
        edit.bySize[count] = measure(stack, [&] {
            other = !other;
            stack.playlists.updaetPlaylist(
                Playlist{playlistId, QStringLiteral("Set list"), playlistSort},
                stack.shown.mid(other ? playlistLength : 0, playlistLength));
        });

        remove.bySize[count] = measure(stack, [&] {
            const QString songId = stack.shown.takeLast().songId;
            finish(stack.songs.deleteSong(songId));
        });
    }

    std::printf("Service operations, each until a read issued afterwards returns\n");
    std::printf("(median of %d runs; songs of about 1.5 KB of markup)\n", runs);
    const QList<const Row*> rows{&reorder, &create, &edit, &remove};
    printTable("wall time, ms", rows, &Figure::wallMs);
    printTable("processor time of the process, ms", rows, &Figure::cpuMs);

    struct Target {
        const char* name;
        double ms;
        double limit;
    };
    const Target targets[] = {
        {"reorder 1,000 songs", reorder.bySize.at(1000).wallMs, 50},
        {"create a playlist of 500 songs (1,000 songs)", create.bySize.at(1000).wallMs, 50},
        {"edit it to 500 other songs (1,000 songs)", edit.bySize.at(1000).wallMs, 50},
        {"delete a song from 2,000", remove.bySize.at(2000).wallMs, 50},
        {"delete a song from 10,000", remove.bySize.at(10000).wallMs, 500},
    };
    std::printf("\n");
    bool allMet = !storageFailed;
    for (const Target& target : targets) {
        const bool met = target.ms < target.limit;
        allMet = allMet && met;
        std::printf("%-46s %9.2f ms  (target < %g ms) %s\n", target.name, target.ms, target.limit,
                    met ? "ok" : "MISSED");
    }
    if (storageFailed)
        std::printf("a storage failure was reported; the figures are not valid\n");
    return allMet ? 0 : 1;
}
