// Times what a resize costs in fit mode: the whole song laid out again for the new page area,
// every page at its own size (PageFit::fitFactor with the chord floor), as ChordSheetPages does
// once the window has settled. A 10-page song of long and short chord names at the window sizes
// a stage sees. Target: under 100 ms, well inside the pause before the new layout is shown.
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "bench_support.h"

#include "app/ui_helpers.h"
#include "sheet/chord_sheet_pages.h"

#include <QGuiApplication>
#include <QSizeF>

#include <cstdio>

namespace {

QString tenPages() {
    QString source;
    for (int page = 0; page < 10; ++page) {
        if (page > 0)
            source += QStringLiteral("[nextpage]\n");
        source += QStringLiteral("{comment:Page %1}\n").arg(page + 1);
        for (int line = 0; line < 6 + page % 4 * 3; ++line) {
            source += line % 2 == 0 ? QStringLiteral("[C][G/B][Am|G][F][Dm7][G7|C]\n")
                                    : QStringLiteral("[F#m7-5/C#|Bbmaj7/D][C#dim7|G#7sus4][A]\n");
            source += QStringLiteral("the words of line %1, long enough to wrap on a small "
                                     "window and then some more\n")
                          .arg(line);
        }
    }
    return source;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    UiSetup::installFonts();
    const QString source = tenPages();
    const auto layOutAt = [&](QSize window) {
        ChordSheetPages sheet;
        sheet.setWindowSize(window);
        sheet.setPageAreaSize(QSizeF(window.width(), window.height() - 56 - 70));
        sheet.setFit(true);
        sheet.layOut(source, 0);
    };
    // The first layout measures every chord name anew; later ones find most widths known.
    const Figures first = measure(1, [&] { layOutAt(QSize(1200, 778)); });
    std::printf("first fit layout of the song at 1200x778   %7.1f ms\n", first.best);
    for (const QSize window : {QSize(800, 600), QSize(1200, 778), QSize(1920, 1080)}) {
        const Figures figures = measure(10, [&] { layOutAt(window); });
        std::printf("fit layout of a 10-page song at %4dx%-4d  best %7.1f ms  median %7.1f ms  "
                    "(target < 100 ms) %s\n",
                    window.width(), window.height(), figures.best, figures.median,
                    figures.median < 100 ? "ok" : "MISSED");
    }
    return 0;
}
