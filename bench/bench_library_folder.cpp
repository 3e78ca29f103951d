// Times the library folder's rescan at start over 10,000 songs (~1.5 KB each) and 20 sets when
// nothing changed since the last run (target at most 1 s): every file's size and time compared,
// the library read and matched against what the folder holds, nothing read or written. Also
// prints the first write-out of the whole library, for scale, and times a song file delivered
// into the watched folder until the library holds it (target at most 2 s), with the delays the
// program uses. Build with
// CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "services/app_services.h"
#include "sync/library_folder.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int songCount = 10000;
constexpr int setCount = 20;
constexpr int runs = 5;

QString markup(int n) {
    QString sheet = QStringLiteral("{comment: Verse %1}\n").arg(n);
    while (sheet.size() < 1500)
        sheet += QStringLiteral("[C|G/B]\n[Am7|Em/G]\nThe words of line %1 go here\n").arg(n);
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home, folder;
    AppServices services({.databaseDirectory = home.path(),
                          .localStoreDirectory = home.filePath(QStringLiteral("documents"))});
    SongList songs;
    for (int i = 0; i < songCount; ++i)
        songs.append(Song{QUuid::createUuid().toString(QUuid::WithoutBraces),
                          QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i % 97),
                          markup(i), 0});
    QCoro::waitFor([&]() -> QCoro::Task<> {
        auto pending = services.songService().updateSongsFromCsv(songs);
        co_await pending;
        for (int s = 0; s < setCount; ++s) {
            const SongList members = songs.mid(s * 30, 30);
            auto create = services.playlistService().createPlaylist(
                Playlist{QUuid::createUuid().toString(QUuid::WithoutBraces),
                         QStringLiteral("Set %1").arg(s), 0},
                members);
            co_await create;
        }
    }());
    const QString state = home.filePath(QStringLiteral("library-folder.json"));
    {
        LibraryFolder first(services, state);
        QElapsedTimer t;
        t.start();
        first.setFolder(folder.path());
        QCoro::waitFor(first.syncNow());
        std::printf("first write-out of %d songs and %d sets: %lld ms (%d files written)\n",
                    songCount, setCount, static_cast<long long>(t.elapsed()), first.filesWritten());
    }
    QList<qint64> times;
    for (int run = 0; run < runs; ++run) {
        LibraryFolder library(services, state);
        QElapsedTimer t;
        t.start();
        library.setFolder(folder.path());
        QCoro::waitFor(library.syncNow());
        times.append(t.elapsed());
        if (library.filesRead() || library.filesWritten()) {
            std::printf("unexpected: %d files read, %d written\n", library.filesRead(),
                        library.filesWritten());
            return 1;
        }
    }
    // A file the engine delivers, to a library already watching its folder.
    QList<qint64> arrivals;
    {
        LibraryFolder library(services, state);
        library.setFolder(folder.path());
        QCoro::waitFor(library.syncNow());
        for (int run = 0; run < runs; ++run) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QFile f(folder.filePath(QStringLiteral("songs/.delivered%1").arg(run)));
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("{title: Delivered %1}\n{x_verlume_id: %2}\n[C|G]\n")
                        .arg(run)
                        .arg(id)
                        .toUtf8());
            f.close();
            QElapsedTimer t;
            t.start();
            // As an engine does: the finished file renamed into place.
            f.rename(folder.filePath(QStringLiteral("songs/Delivered %1.cho").arg(run)));
            while (QCoro::waitFor([&]() -> QCoro::Task<bool> {
                auto pending = services.songService().getSongById(id);
                const Song song = co_await pending;
                co_return song.isEmpty();
            }())) {
                if (t.elapsed() > 10000) {
                    std::printf("a delivered song did not arrive within 10 s\n");
                    return 1;
                }
                QThread::msleep(5);
            }
            arrivals.append(t.elapsed());
        }
    }
    std::sort(arrivals.begin(), arrivals.end());
    std::printf("a delivered song in the library: median %lld ms, worst %lld ms over %d runs "
                "(target <= 2000 ms)\n",
                static_cast<long long>(arrivals[runs / 2]), static_cast<long long>(arrivals.last()),
                runs);
    std::sort(times.begin(), times.end());
    std::printf("rescan at start, nothing changed: median %lld ms, worst %lld ms over %d runs "
                "(target <= 1000 ms)\n",
                static_cast<long long>(times[runs / 2]), static_cast<long long>(times.last()),
                runs);
    return times[runs / 2] <= 1000 && arrivals.last() <= 2000 ? 0 : 1;
}
