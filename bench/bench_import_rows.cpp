// The storage side of a CSV import and of two programs adding songs at once:
//   - the import's row pattern (look the id up, then add the song on top with the largest key
//     plus one) for 10,000 new songs of about 1.5 KB, each row committing on its own;
//   - the same pattern over 2,000 rows with and without the sort-key index, to show why the
//     index is there (without it every row scans the whole table for its maximum);
//   - two connections adding 500 songs each, paired: the old sequence (read the maximum, then
//     insert) against the insert that reads the maximum under the write lock; duplicate keys.
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "bench_support.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> storageFailed = false;

QString markup(int n) {
    QString sheet = QStringLiteral("{comment:Verse %1}\n").arg(n);
    while (sheet.size() < 1500)
        sheet += QStringLiteral("[C][G/B][Am7][Em/G] Walking down the empty street\n");
    return sheet;
}

void watch(DatabaseProvider& db) {
    QObject::connect(&db, &DatabaseProvider::failureReported,
                     [](const QString&, const QString& detail) {
                         std::fprintf(stderr, "storage failure: %s\n", qPrintable(detail));
                         storageFailed = true;
                     });
}

// One import into an empty collection: per row, wait for the lookup, then start the insert.
double importRows(int count, bool withIndex) {
    QTemporaryDir dir;
    AppServices services({.databaseDirectory = dir.path(),
                          .localStoreDirectory = dir.filePath(QStringLiteral("documents"))});
    DatabaseProvider& db = services.databaseProvider();
    watch(db);
    SongDao& songs = services.songDao();
    songs.getSongs().waitForFinished();
    if (!withIndex) {
        db.run<void>(DatabaseProvider::Access::Write, QStringLiteral("drop index"),
                     [](QSqlDatabase& c) {
                         DatabaseProvider::exec(c, QStringLiteral("DROP INDEX songs_itemSort"));
                     })
            .waitForFinished();
    }
    QElapsedTimer timer;
    timer.start();
    QString last;
    for (int i = 0; i < count; ++i) {
        last = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Song found = songs.getSongById(last).result();
        if (found.isEmpty())
            songs.createSongOnTop(Song{last, QStringLiteral("Song %1").arg(i),
                                       QStringLiteral("Artist"), markup(i), 0});
    }
    const qint64 lastKey = songs.getSongById(last).result().itemSort;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (lastKey != count) {
        std::printf("the last row has key %lld, not %d: the figures are not valid\n",
                    qlonglong(lastKey), count);
        storageFailed = true;
    }
    return ms;
}

// Two connections to one file, each adding `count` songs, their requests interleaved.
int duplicateKeys(int count, bool underWriteLock) {
    QTemporaryDir dir;
    const AppServices::Options options{.databaseDirectory = dir.path(),
                                       .localStoreDirectory =
                                           dir.filePath(QStringLiteral("documents"))};
    AppServices first(options);
    AppServices second(options);
    watch(first.databaseProvider());
    watch(second.databaseProvider());
    SongDao& a = first.songDao();
    SongDao& b = second.songDao();
    a.getSongs().waitForFinished();
    b.getSongs().waitForFinished();
    QList<QFuture<qint64>> inserts;
    for (int i = 0; i < count; ++i) {
        const Song songA{QStringLiteral("a%1").arg(i), QStringLiteral("A"), {}, {}, 0};
        const Song songB{QStringLiteral("b%1").arg(i), QStringLiteral("B"), {}, {}, 0};
        if (underWriteLock) {
            inserts << a.createSongOnTop(songA) << b.createSongOnTop(songB);
        } else {
            // Both windows read the maximum, then both insert: what the old sequence allowed.
            QFuture<qint64> maxA = a.getMaxSort();
            QFuture<qint64> maxB = b.getMaxSort();
            Song withA = songA;
            withA.itemSort = maxA.result() + 1;
            Song withB = songB;
            withB.itemSort = maxB.result() + 1;
            inserts << a.createSong(withA) << b.createSong(withB);
        }
    }
    for (auto& insert : inserts)
        insert.waitForFinished();
    QSet<qint64> keys;
    const SongList all = a.getSongs().result();
    for (const Song& s : all)
        keys.insert(s.itemSort);
    return int(all.size() - keys.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    std::printf("import row pattern, new songs of about 1.5 KB, each row committing\n");
    const double tenThousand = importRows(10000, true);
    std::printf("%-52s %10.0f ms\n", "10,000 rows, sort-key index", tenThousand);
    std::printf("%-52s %10.0f ms\n", "2,000 rows, sort-key index", importRows(2000, true));
    std::printf("%-52s %10.0f ms\n", "2,000 rows, no index (before)", importRows(2000, false));

    std::printf("two connections adding 500 songs each, interleaved\n");
    const int before = duplicateKeys(500, false);
    const int after = duplicateKeys(500, true);
    std::printf("%-52s %10d\n", "duplicate keys, max then insert (before)", before);
    std::printf("%-52s %10d\n", "duplicate keys, max and insert under the lock", after);

    if (storageFailed)
        std::printf("a storage failure was reported; the figures are not valid\n");
    return !storageFailed && after == 0 ? 0 : 1;
}
