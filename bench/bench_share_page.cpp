// Times what the leader does for its followers on each page turn of a 30-chord song:
//   the song-wide data sent with a page (key where the page starts, the song's chords)
//   32 followers' pages, each in a view of its own (key, capo, notation) with diagrams:
//     the first turn, with no voicing computed before, and the turns after it, which keep
//     each view's diagrams from the first as the server does
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "share/shared_page.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kChords{
    "C",     "G/B",    "Am7", "Em/G", "F",     "G",      "Dm7", "G7",   "C/E",   "Fmaj7",
    "Bb",    "F#m7b5", "B7",  "Em",   "E7/G#", "Am",     "D7",  "D/F#", "Cadd9", "Gsus4",
    "Asus2", "Ab",     "Cm",  "Fm7",  "Eb/G",  "C#dim7", "A13", "E7#9", "Dm9",   "G6",
};

// Three pages of ten chord rows, a key change on the last.
QString song() {
    QString source = QStringLiteral("{key: C}\n{capo: 2}\n");
    for (int page = 0; page < 3; ++page) {
        if (page == 2)
            source += QStringLiteral("{key: D}\n");
        for (int row = 0; row < 10; ++row) {
            source += QStringLiteral("[%1|%2||][%3]\nWords of line %4\n")
                          .arg(kChords[(page * 10 + row) % 30], kChords[(row * 7) % 30],
                               kChords[(row * 11 + page) % 30])
                          .arg(row);
        }
        if (page < 2)
            source += QStringLiteral("[nextpage]\n");
    }
    return source;
}

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const QString source = song();
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, 600, 2, 16, ChordSpelling::Auto, 3);
    QList<FollowerView> views;
    for (int i = 0; i < 32; ++i) {
        views.append({.shift = i % 15 - 7,
                      .capo = i % 13 - 1,
                      .notation = ChordNotation::Notation(i % 5),
                      .diagrams = true});
    }

    QList<double> songData;
    QList<double> turns;
    double firstTurn = 0;
    qsizetype bytes = 0;
    QHash<int, QJsonObject> diagrams;
    for (int turn = 0; turn < 300; ++turn) {
        QElapsedTimer timer;
        timer.start();
        const SharedPage page = sharedSongPage(source, pages, turn % 3, 2, 3, ChordSpelling::Auto);
        songData.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        for (const FollowerView& view : views) {
            auto kept = diagrams.find(view.id());
            if (kept == diagrams.end())
                kept = diagrams.insert(view.id(), sharedDiagrams(page, view));
            bytes = std::max(bytes, sharedPageMessage(page, view, &*kept).size());
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        if (turn == 0)
            firstTurn = ms;
        else
            turns.append(ms);
    }
    std::printf("%-52s median %8.3f ms\n", "song-wide data of a page (30 chords, 3 pages)",
                median(songData));
    std::printf("%-52s         %8.3f ms\n", "32 followers' pages, first turn (voicings computed)",
                firstTurn);
    std::printf("%-52s median %8.3f ms  worst %8.3f ms\n", "32 followers' pages, later turns",
                median(turns), *std::max_element(turns.begin(), turns.end()));
    std::printf("largest page message: %lld bytes\n", static_cast<long long>(bytes));
    return 0;
}
