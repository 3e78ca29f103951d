// Start-up of the program against a bare Material window, in one run. Each round starts two
// processes: `bench_bare_window` (a Material ApplicationWindow that links nothing of ours) and
// this program in its child mode, which starts as the program does: the same application object,
// the storage opened over a test-mode database of SONGS songs, the real window. Measured from the
// process start: the first swapped frame, and, for the program, the first frame that shows the
// loaded song list. The children also report the time from exec to those frames.
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen.
// Usage: bench_startup [songs] [rounds]     (defaults: 1000 7)

#include "bench_window.h"

#include "views/home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

void useTestData() {
    QCoreApplication::setApplicationName(QStringLiteral("Verlume"));
    QCoreApplication::setOrganizationName(QStringLiteral("Verlume"));
    QStandardPaths::setTestModeEnabled(true);
}

int fill(int count) {
    useTestData(); // the program's own names, so that the child finds this collection
    const auto services = BenchWindow::startEmpty();
    SongList batch;
    for (int i = 0; i < count; ++i) {
        batch.append(Song{QStringLiteral("bench-song-%1").arg(i), QStringLiteral("Song %1").arg(i),
                          QStringLiteral("Artist %1").arg(i % 97),
                          QStringLiteral("[C][G/B][Am7] la la la\n").repeated(60), 0});
        if (batch.size() == 1000 || i == count - 1) {
            services->songDao().updateContentOrCreateOnTop(batch);
            batch.clear();
        }
    }
    services->drain();
    services->shutDown();
    return 0;
}

// As main does it, up to the window; prints when the first frame and the list are drawn.
int runProgram(int argc, char* argv[], int count) {
    QApplication app(argc, argv);
    useTestData();
    UiSetup::prepareApplication();
    AppServices services(AppServices::Options{});
    BenchWindow::Window shown(services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    QElapsedTimer sinceExec;
    std::atomic<bool> syncedLoaded = false;
    bool framed = false;
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            Home* home = shown.current<Home>();
            syncedLoaded = home && home->isLoadFinished() && home->songs()->rowCount() == count;
        },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (!framed) {
            framed = true;
            std::printf("frame %.1f\n", sinceExec.nsecsElapsed() / 1e6);
            std::fflush(stdout);
        }
        if (syncedLoaded) {
            std::printf("list %.1f\n", sinceExec.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        } else {
            window->update(); // an empty list changes nothing on the screen: ask for a frame
        }
    });
    sinceExec.start();
    const int status = app.exec();
    services.shutDown();
    return status;
}

struct Times {
    double frame = -1;     // process start to the first frame
    double list = -1;      // process start to the frame with the list
    double execFrame = -1; // exec to the first frame, as the child saw it
    double execList = -1;
};

Times timeChild(const QString& program, const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Times times;
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (!child.waitForReadyRead(30000) && child.bytesAvailable() == 0)
            break;
        const double now = timer.nsecsElapsed() / 1e6;
        pending += child.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("frame")) {
                times.frame = now;
                times.execFrame = line.mid(6).toDouble();
            } else if (line.startsWith("list ")) {
                times.list = now;
                times.execList = line.mid(5).toDouble();
            }
        }
    }
    child.waitForFinished(10000);
    return times;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--fill") == 0) {
        QCoreApplication app(argc, argv);
        return fill(QString::fromLocal8Bit(argv[2]).toInt());
    }
    if (argc == 3 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]).toInt());

    QCoreApplication app(argc, argv);
    const int songs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QFileInfo(self).dir().filePath(QStringLiteral("bench_bare_window"));
    QProcess filling;
    filling.setProcessChannelMode(QProcess::ForwardedChannels);
    filling.start(self, {QStringLiteral("--fill"), QString::number(songs)});
    if (!filling.waitForFinished(600000) || filling.exitCode() != 0) {
        std::fprintf(stderr, "could not write %d songs\n", songs);
        return 1;
    }
    const QStringList program{QStringLiteral("--program"), QString::number(songs)};
    timeChild(bare, {}); // warms the file cache
    timeChild(self, program);
    QList<double> bareFrame, bareExec, frame, list, execFrame, execList;
    for (int i = 0; i < rounds; ++i) {
        const Times b = timeChild(bare, {});
        const Times p = timeChild(self, program);
        if (b.frame < 0 || p.list < 0) {
            std::fprintf(stderr, "a child drew no frame\n");
            return 1;
        }
        bareFrame << b.frame;
        bareExec << b.execFrame;
        frame << p.frame;
        list << p.list;
        execFrame << p.execFrame;
        execList << p.execList;
    }
    const double anchor = median(bareFrame);
    const double anchorExec = median(bareExec);
    std::printf("start-up, %d songs, median of %d rounds (bare Material window as its own "
                "process against the program)\n",
                songs, rounds);
    std::printf("  process start to first frame: bare %.1f ms, program %.1f ms, ratio %.2f "
                "(target <= 1.50)\n",
                anchor, median(frame), median(frame) / anchor);
    std::printf("  process start to the song list drawn: %.1f ms, ratio %.2f\n", median(list),
                median(list) / anchor);
    std::printf("  exec to first frame: bare %.1f ms, program %.1f ms, ratio %.2f; exec to the "
                "list drawn %.1f ms, ratio %.2f\n",
                anchorExec, median(execFrame), median(execFrame) / anchorExec, median(execList),
                median(execList) / anchorExec);
    return 0;
}
