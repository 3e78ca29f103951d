// Times the storage queue on a burst of single-row writes that nobody waits for:
//   1,000 SongDao::updateSorts of one row each, then one read: until the read returns
//   (target under 100 ms)
// Each update commits on its own; the same burst inside one group is shown for comparison.
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "bench_support.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 7;
constexpr int songCount = 1000;

std::atomic<bool> storageFailed = false;

// About 1.5 KB of chord sheet.
QString markup(int n) {
    QString sheet = QStringLiteral("{comment:Verse %1}\n").arg(n);
    while (sheet.size() < 1500)
        sheet += QStringLiteral("[C][G/B][Am7][Em/G] Walking down the empty street\n");
    return sheet;
}

void report(const char* name, const Figures& figures, double targetMs) {
    std::printf("%-52s best %8.2f ms  median %8.2f ms", name, figures.best, figures.median);
    if (targetMs > 0)
        std::printf("  (target < %g ms) %s", targetMs, figures.median < targetMs ? "ok" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    QTemporaryDir dir;
    AppServices services({.databaseDirectory = dir.path(),
                          .localStoreDirectory = dir.filePath(QStringLiteral("documents"))});
    DatabaseProvider& db = services.databaseProvider();
    QObject::connect(&db, &DatabaseProvider::failureReported,
                     [](const QString&, const QString& detail) {
                         std::fprintf(stderr, "storage failure: %s\n", qPrintable(detail));
                         storageFailed = true;
                     });
    SongDao& songDao = services.songDao();

    QStringList ids;
    db.grouped([&] {
        for (int i = 0; i < songCount; ++i) {
            ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
            songDao.createSong(Song{ids.last(), QStringLiteral("Song %1").arg(i),
                                    QStringLiteral("Artist"), markup(i), songCount - i});
        }
    });
    db.drain();

    qint64 base = 0;
    auto burst = [&] {
        base += songCount;
        for (int i = 0; i < songCount; ++i)
            songDao.updateSorts({{ids[i], base + songCount - i}});
    };
    auto readBack = [&] { songDao.getSongById(ids.first()).waitForFinished(); };

    const Figures single = measure(runs, [&] {
        burst();
        readBack();
    });
    const Figures grouped = measure(runs, [&] {
        db.grouped(burst);
        readBack();
    });

    // The last burst must be what the table holds.
    const Song first = songDao.getSongById(ids.first()).result();
    const bool committed = first.itemSort == base + songCount;

    std::printf("1,000 songs of about 1.5 KB; times until a read issued after the burst returns\n");
    report("1,000 single-row updateSorts, each committing", single, 100);
    report("1,000 single-row updateSorts in one group (for comparison)", grouped, 0);
    if (!committed)
        std::printf("the last burst is not in the table: the figures are not valid\n");
    if (storageFailed)
        std::printf("a storage failure was reported; the figures are not valid\n");
    return committed && !storageFailed && single.median < 100 ? 0 : 1;
}
