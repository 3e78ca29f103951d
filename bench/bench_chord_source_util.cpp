// Times the chord sheet engine on inputs far larger than a real song:
//   generateChordList of a 20-page, 2,000-line sheet   (target under 5 ms)
//   convertKey over 1,000,000 chord names              (target under 200 ms)
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "bench_support.h"
#include "util/chord_source_util.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 15;

void report(const char* name, const Figures& figures, double targetMs) {
    std::printf("%-44s best %8.3f ms  median %8.3f ms  (target < %g ms) %s\n", name, figures.best,
                figures.median, targetMs, figures.median < targetMs ? "ok" : "MISSED");
}

// 20 pages of 100 lines each: a comment, chord lines, lyric lines in Japanese and English, and
// the odd empty line, much like a long real sheet.
QString makeSheet() {
    const QStringList lines{
        QStringLiteral("{comment:Verse}"),
        QStringLiteral("[C][G/B][Am7][Em/G]"),
        QStringLiteral("夜明け前の 静かな街を 歩いてゆく"),
        QStringLiteral("[F|G][C|||C/E][Dm7|G7][Bb]"),
        QStringLiteral("Walking down the empty street before the dawn"),
        QStringLiteral("[F#m7b5][B7][Em][E7/G#][Am][D7][G][C][D/F#]"),
        QStringLiteral(""),
        QStringLiteral("Intro: [C] [G] (x2)"),
        QStringLiteral("君の声が 聞こえた気がした"),
        QStringLiteral("[Ab|Bb][Cm][Fm7][Eb/G]"),
    };
    QStringList pages;
    for (int page = 0; page < 20; ++page) {
        QStringList pageLines;
        for (int i = 0; i < 100; ++i)
            pageLines.append(lines[(i + page) % lines.size()]);
        pages.append(pageLines.join(u'\n'));
    }
    return pages.join(QStringLiteral("[nextpage]\n"));
}

} // namespace

int main() {
    const QString sheet = makeSheet();
    {
        QList<ChordSheetPage> check;
        ChordSourceUtil::generateChordList(sheet, check, 800, 0, 36);
        qsizetype rows = 0;
        for (const ChordSheetPage& page : check)
            rows += page.rows.size();
        std::printf("sheet: %lld pages, %lld lines, %lld characters\n", qlonglong(check.size()),
                    qlonglong(rows), qlonglong(sheet.size()));
    }

    qsizetype sink = 0;
    report("generateChordList, 2,000 lines, shift 0",
           measure(runs,
                   [&] {
                       QList<ChordSheetPage> pages;
                       ChordSourceUtil::generateChordList(sheet, pages, 800, 0, 36);
                       sink += pages.size();
                   }),
           5);
    report("generateChordList, 2,000 lines, shift +3",
           measure(runs,
                   [&] {
                       QList<ChordSheetPage> pages;
                       ChordSourceUtil::generateChordList(sheet, pages, 800, 3, 36);
                       sink += pages.size();
                   }),
           5);

    const QStringList names{
        QStringLiteral("C"),      QStringLiteral("G/B"),   QStringLiteral("Am7"),
        QStringLiteral("F#m7b5"), QStringLiteral("Bb"),    QStringLiteral("E7/G#"),
        QStringLiteral("Dbmaj7"), QStringLiteral("N.C."),  QStringLiteral("Csus4"),
        QStringLiteral("D/F#"),   QStringLiteral("Ebm"),   QStringLiteral(""),
        QStringLiteral("B#dim"),  QStringLiteral("Gadd9"), QStringLiteral("C/9"),
        QStringLiteral("A7sus4"),
    };
    QStringList chords;
    chords.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        chords.append(names[i % names.size()]);

    report("convertKey, 1,000,000 names, shift -5",
           measure(runs,
                   [&] {
                       for (const QString& chord : chords)
                           sink += ChordSourceUtil::convertKey(chord, -5).size();
                   }),
           200);

    // Keeps the optimiser from dropping the work.
    std::printf("(checksum %lld)\n", qlonglong(sink));
    return 0;
}
