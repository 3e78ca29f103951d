// Times the song list's search on 10,000 songs, the model's work for one keystroke
// (target under 5 ms):
//   setting the list's rows, which folds every row's name and artist once (not a keystroke)
//   one keystroke, on rows already folded
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "bench_support.h"
#include "lists/search_filter_model.h"

#include <QCoreApplication>
#include <QStandardItemModel>

#include <cstdio>

namespace {

constexpr int songCount = 10'000;
constexpr int runs = 15;
constexpr int nameRole = Qt::UserRole + 1;
constexpr int artistRole = Qt::UserRole + 2;

void report(const char* name, const Figures& figures, double targetMs = 0) {
    std::printf("%-40s best %7.3f ms  median %7.3f ms", name, figures.best, figures.median);
    if (targetMs > 0)
        std::printf("  (target < %g ms) %s", targetMs, figures.median < targetMs ? "ok" : "MISSED");
    std::printf("\n");
}

// Half Japanese, half English names and artists, as a mixed library holds them.
std::unique_ptr<QStandardItemModel> makeSongs() {
    auto songs = std::make_unique<QStandardItemModel>();
    songs->setItemRoleNames({{nameRole, "songName"}, {artistRole, "artistName"}});
    for (int i = 0; i < songCount; ++i) {
        auto* item = new QStandardItem;
        if (i % 2 == 0) {
            item->setData(QStringLiteral("夜明けのうた その%1").arg(i), nameRole);
            item->setData(QStringLiteral("ひかりのバンド%1").arg(i % 97), artistRole);
        } else {
            item->setData(QStringLiteral("Walking in the Morning Light %1").arg(i), nameRole);
            item->setData(QStringLiteral("The Night Owls %1").arg(i % 89), artistRole);
        }
        songs->appendRow(item);
    }
    return songs;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto songs = makeSongs();
    int shown = 0;

    report("the list's rows set (folds every row)", measure(runs, [&] {
               SearchFilterModel filter;
               filter.setSearchRoles({QStringLiteral("songName"), QStringLiteral("artistName")});
               filter.setSourceModel(songs.get());
               shown = filter.rowCount();
           }));

    SearchFilterModel filter;
    filter.setSearchRoles({QStringLiteral("songName"), QStringLiteral("artistName")});
    filter.setSourceModel(songs.get());
    filter.setSearchText(QStringLiteral("x"));
    const QStringList typed{QStringLiteral("ヒ"),     QStringLiteral("ひか"),
                            QStringLiteral("ヒカリ"), QStringLiteral("ひかりの"),
                            QStringLiteral("night"),  QStringLiteral("NIGHT OWLS 1")};
    int next = 0;
    report("one keystroke",
           measure(runs * 4,
                   [&] {
                       filter.setSearchText(typed[next++ % typed.size()]);
                       shown = filter.rowCount();
                   }),
           5.0);
    std::printf("(%d of %d songs shown for \"%s\")\n", shown, songCount,
                qPrintable(filter.searchText()));
    return 0;
}
