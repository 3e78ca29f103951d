// The song list with a large collection against an empty one, in the real window:
//   - process start to the first frame that shows the loaded list (target: within 1.5x the
//     empty collection's time),
//   - resident memory once the list is shown (target: within 1.2x the empty collection's),
//   - a keystroke in the list's search field to the next frame drawn (target: 50 ms), with the
//     same keys in the empty collection's search field as the plain text field's figure.
// Each round starts this program as a child process per collection; the collection is written
// once, before the rounds, into the test-mode data folder.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen.
// Usage: bench_song_list [songs] [rounds] [--without-index]
// With --without-index the file lacks the index of the names table, as a file another program
// wrote may until the program's first write adds it.

#include "bench_window.h"
#include "core/generated_collection.h"

#include "views/home.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

using BenchWindow::residentMiB;
using BenchWindow::waitFor;

namespace {

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double worst(const QList<double>& values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

void useTestData() {
    QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
    QStandardPaths::setTestModeEnabled(true);
}

// Writes `count` generated songs into a fresh test-mode database.
int fill(int count, bool withoutIndex) {
    const auto services = BenchWindow::startEmpty();
    const QList<GeneratedCollection::Song> generated = GeneratedCollection::make(count, 19);
    SongList batch;
    for (int i = 0; i < generated.size(); ++i) {
        const auto& song = generated.at(i);
        batch.append(Song{QStringLiteral("bench-song-%1").arg(i), song.songName, song.artistName,
                          song.source, 0});
        if (batch.size() == 1000 || i == generated.size() - 1) {
            services->songDao().updateContentOrCreateOnTop(batch);
            batch.clear();
        }
    }
    if (withoutIndex)
        services->databaseProvider().run<void>(
            DatabaseProvider::Access::Write, QStringLiteral("drop the names index"),
            [](QSqlDatabase& db) {
                DatabaseProvider::exec(db,
                                       QStringLiteral("DROP INDEX IF EXISTS song_names_itemSort"));
            });
    services->drain();
    services->shutDown();
    return 0;
}

// One run of the window over the stored collection; prints what the parent collects.
int measureWindow(int count) {
    useTestData();
    AppServices services(AppServices::Options{});
    BenchWindow::Window shown(services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    window->resize(1200, 778);
    // The list is drawn by the first frame whose scene was taken after the rows arrived: the
    // render thread looks at the rows while the user-interface thread waits for it.
    std::atomic<Home*> shownHome = nullptr;
    std::atomic<bool> syncedLoaded = false;
    const auto isLoaded = [count](Home* home) {
        return home && home->isLoadFinished() && home->songs()->rowCount() == count;
    };
    bool drawn = false;
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] { syncedLoaded = isLoaded(shownHome.load()); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (syncedLoaded)
            drawn = true;
    });
    Home* home = nullptr;
    if (!waitFor(
            [&] {
                home = shown.current<Home>();
                shownHome = home;
                return isLoaded(home);
            },
            60000)) {
        std::fprintf(stderr, "the song list did not load %d songs\n", count);
        return 1;
    }
    // An empty list changes nothing on the screen: ask for the frame that shows it. With rows
    // the frame is already under way and this adds none.
    window->update();
    if (!waitFor([&] { return drawn; })) {
        std::fprintf(stderr, "no frame after the list loaded\n");
        return 1;
    }
    std::printf("drawn\n");
    std::fflush(stdout);

    // What the window holds at rest, with the list shown.
    waitFor([] { return false; }, 1000);
    std::printf("rss %.1f\n", residentMiB());

    // The search shortcut acts in the active window only.
    window->requestActivate();
    if (!waitFor([&] { return window->isActive(); })) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    waitFor([] { return false; }, 500);
    // Letters that narrow the list step by step, then the erasing back to the whole list.
    const QList<QChar> typed{u'o', u'n', u'e'};
    QList<int> keys;
    bool narrowed = false;
    for (QChar letter : typed)
        keys << letter.unicode();
    for (int i = 0; i < typed.size(); ++i)
        keys << Qt::Key_Backspace;
    for (int round = 0; round < 3; ++round) {
        for (int key : keys) {
            drawn = false;
            QElapsedTimer clock;
            clock.start();
            if (key == Qt::Key_Backspace)
                QTest::keyClick(window, Qt::Key_Backspace);
            else
                QTest::keyClick(window, char(key));
            // The key's own handling: the text, the filter and the list's model signals.
            std::printf("handled %.2f\n", clock.nsecsElapsed() / 1e6);
            if (!waitFor([&] { return drawn; }, 5000)) {
                std::fprintf(stderr, "no frame after a keystroke\n");
                return 1;
            }
            std::printf("key %.2f\n", clock.nsecsElapsed() / 1e6);
            narrowed = narrowed || home->found()->isFiltering();
            std::fflush(stdout);
            // Each key from a window at rest.
            waitFor([] { return false; }, 300);
        }
    }
    if (!narrowed || !home->found()->searchText().isEmpty()) {
        std::fprintf(stderr, "the search field did not take the keys\n");
        return 1;
    }
    return 0;
}

struct Run {
    double drawnMs = 0;
    double rss = 0;
    QList<double> keys;
    QList<double> handled;
};

Run runChild(const QString& program, int count) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Run run;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--window"), QString::number(count)});
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (!child.waitForReadyRead(60000) && child.bytesAvailable() == 0)
            break;
        pending += child.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "drawn")
                run.drawnMs = timer.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                run.rss = line.mid(4).toDouble();
            else if (line.startsWith("key "))
                run.keys << line.mid(4).toDouble();
            else if (line.startsWith("handled "))
                run.handled << line.mid(8).toDouble();
        }
    }
    child.waitForFinished(10000);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        run.drawnMs = -1;
    return run;
}

bool fillChild(const QString& program, int count, bool withoutIndex) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{QStringLiteral("--fill"), QString::number(count)};
    if (withoutIndex)
        arguments << QStringLiteral("--without-index");
    child.start(program, arguments);
    return child.waitForFinished(600000) && child.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], "--fill") == 0) {
        QCoreApplication app(argc, argv);
        return fill(QString::fromLocal8Bit(argv[2]).toInt(),
                    argc == 4 && qstrcmp(argv[3], "--without-index") == 0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--window") == 0) {
        QGuiApplication app(argc, argv);
        return measureWindow(QString::fromLocal8Bit(argv[2]).toInt());
    }

    QCoreApplication app(argc, argv);
    const int songs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const bool withoutIndex = argc > 3 && qstrcmp(argv[3], "--without-index") == 0;
    const QString self = QCoreApplication::applicationFilePath();

    QList<double> drawn[2];
    QList<double> rss[2];
    QList<double> keys[2];
    QList<double> handled[2];
    for (int which = 0; which < 2; ++which) {
        const int count = which == 0 ? 0 : songs;
        if (!fillChild(self, count, withoutIndex && count > 0)) {
            std::fprintf(stderr, "could not write %d songs\n", count);
            return 1;
        }
        runChild(self, count); // warms the file cache
        for (int round = 0; round < rounds; ++round) {
            const Run run = runChild(self, count);
            if (run.drawnMs < 0) {
                std::fprintf(stderr, "the window with %d songs failed\n", count);
                return 1;
            }
            drawn[which] << run.drawnMs;
            rss[which] << run.rss;
            keys[which] << run.keys;
            handled[which] << run.handled;
        }
    }
    const double drawnRatio = median(drawn[1]) / median(drawn[0]);
    const double rssRatio = median(rss[1]) / median(rss[0]);
    std::printf("song list, %d songs%s against none, median of %d runs:\n", songs,
                withoutIndex ? " (file without the names index)" : "", rounds);
    std::printf("  start to the list drawn: %.0f ms against %.0f ms, ratio %.2f (target <= 1.50)\n",
                median(drawn[1]), median(drawn[0]), drawnRatio);
    std::printf("  resident memory with the list shown: %.1f MiB against %.1f MiB, ratio %.2f "
                "(target <= 1.20)\n",
                median(rss[1]), median(rss[0]), rssRatio);
    std::printf("  search keystroke to the next frame: %.1f ms median, %.1f ms worst (%lld keys); "
                "the same keys with no songs %.1f ms median, %.1f ms worst (target <= 50)\n",
                median(keys[1]), worst(keys[1]), qint64(keys[1].size()), median(keys[0]),
                worst(keys[0]));
    std::printf("  of which the key's own handling (text, filter, model signals): %.1f ms median, "
                "%.1f ms worst; with no songs %.1f ms median\n",
                median(handled[1]), worst(handled[1]), median(handled[0]));
    return 0;
}
