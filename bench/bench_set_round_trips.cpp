// Memory over use: round trips between a set's songs screen and its song viewer, the way a
// player goes: a row of the songs screen opens the viewer, the viewer's folder action goes back.
// Prints the resident set size after the first and after the last round trip; going back must
// return to the songs screen already open, so the figure stays flat (target: within 10 %).
// Needs a display (Xvfb) or QT_QPA_PLATFORM=offscreen. Usage: bench_set_round_trips [rounds]

#include "bench_window.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "views/playlist_songs.h"
#include "views/view_song.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

using BenchWindow::residentMiB;
using BenchWindow::waitFor;

namespace {

QString fourPages(int song) {
    QString source;
    for (int page = 0; page < 4; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Song %1, page %2}\n").arg(song).arg(page + 1);
        for (int line = 0; line < 6; ++line)
            source +=
                QStringLiteral("[C][G/B][Am|G][F][Dm7][G7|C]\nthe words of line %1\n").arg(line);
    }
    return source;
}

// Finds a visible item by object name under `root`, list delegates included.
QQuickItem* findVisible(QQuickItem* root, const QString& name, int nth = 0) {
    if (!root)
        return nullptr;
    QList<QQuickItem*> found;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == name && item->isVisible())
            found << item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    return found.value(nth);
}

void click(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const auto services = BenchWindow::startEmpty();
    const QString playlistId = QStringLiteral("bench-set");
    BenchWindow::createPlaylist(*services, playlistId, 5, fourPages);

    BenchWindow::Window shown(*services);
    if (!shown.isLoaded())
        return 2;
    QQuickWindow* window = shown.window();
    window->resize(1200, 778);
    shown.navigator().push(RouteName::playlists);
    shown.navigator().push(RouteName::playlistSongs, playlistId);

    QQuickItem* stack = window->findChild<QQuickItem*>(QStringLiteral("stack"));
    const auto currentPage = [stack] {
        return stack->property("currentItem").value<QQuickItem*>();
    };
    const auto page = [&] { return shown.current<PlaylistSongs>() ? currentPage() : nullptr; };
    double afterFirst = 0;
    double afterLast = 0;
    int deepest = 0;
    for (int round = 0; round < rounds; ++round) {
        QQuickItem* row = nullptr;
        if (!waitFor([&] {
                row = shown.isBusy() ? nullptr : findVisible(page(), "playlistSongRow", round % 5);
                return row != nullptr;
            })) {
            std::fprintf(stderr, "round %d: the songs screen shows no rows\n", round);
            return 1;
        }
        click(window, row);
        ViewSong* viewer = nullptr;
        if (!waitFor([&] {
                viewer = shown.current<ViewSong>();
                return viewer && viewer->sheet()->pageCount() > 0 && !shown.isBusy();
            })) {
            std::fprintf(stderr, "round %d: the viewer did not show its pages\n", round);
            return 1;
        }
        deepest = std::max(deepest, shown.depth());
        QQuickItem* folder = findVisible(currentPage(), "playlistSongsAction");
        if (!folder) {
            std::fprintf(stderr, "round %d: no folder action\n", round);
            return 1;
        }
        click(window, folder);
        if (!waitFor([&] { return shown.current<PlaylistSongs>() && !shown.isBusy(); })) {
            std::fprintf(stderr, "round %d: the songs screen did not come back\n", round);
            return 1;
        }
        // Let the freed screen go and the frame settle before reading the figure.
        waitFor([] { return false; }, 300);
        if (round == 0)
            afterFirst = residentMiB();
        afterLast = residentMiB();
    }
    const double growth = (afterLast - afterFirst) / afterFirst * 100.0;
    std::printf("set songs screen <-> song viewer, %d round trips through the app-bar actions: "
                "RSS %.1f MiB after the first, %.1f MiB after the last (%+.1f %%, target within "
                "10 %%); route stack at most %d deep\n",
                rounds, afterFirst, afterLast, growth, deepest);
    return growth <= 10.0 ? 0 : 1;
}
