// Times the voicings of a song's chords as the diagram strip first needs them:
//   30 chord names, none computed before                     (target under 5 ms)
//   the same 30 again, from the cache                         (for comparison)
// Each first-show run uses a tuning and capo not asked for before, so nothing is cached.
// Build with CMAKE_BUILD_TYPE=Release for figures that mean anything.

#include "util/chord_voicings.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// The chords of a busy song: triads, sevenths, sus and add chords, slash basses, a few
// jazzier ones.
const QStringList kSong{
    "C",     "G/B",    "Am7", "Em/G", "F",     "G",      "Dm7", "G7",   "C/E",   "Fmaj7",
    "Bb",    "F#m7b5", "B7",  "Em",   "E7/G#", "Am",     "D7",  "D/F#", "Cadd9", "Gsus4",
    "Asus2", "Ab",     "Cm",  "Fm7",  "Eb/G",  "C#dim7", "A13", "E7#9", "Dm9",   "G6",
};

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    QList<double> first;
    QList<double> cached;
    QStringList runs;
    for (const Tuning& tuning : Tuning::named()) {
        for (int capo = 0; capo <= 11; ++capo) {
            QElapsedTimer timer;
            timer.start();
            int voicings = 0;
            for (const QString& name : kSong)
                voicings += int(ChordVoicings::voicingsFor(name, tuning, capo).size());
            first.append(timer.nsecsElapsed() / 1e6);
            runs.append(QStringLiteral("%1, capo %2").arg(tuning.name).arg(capo));
            timer.restart();
            for (const QString& name : kSong)
                voicings += int(ChordVoicings::voicingsFor(name, tuning, capo).size());
            cached.append(timer.nsecsElapsed() / 1e6);
            if (voicings == 0)
                std::printf("no voicings in %s, capo %d\n", qPrintable(tuning.name), capo);
        }
    }
    const double firstMedian = median(first);
    const auto worst = std::max_element(first.begin(), first.end());
    const double firstWorst = *worst;
    std::printf("%-44s median %8.3f ms  worst %8.3f ms  (target < 5 ms) %s\n",
                "30-chord song, first show", firstMedian, firstWorst,
                firstWorst < 5 ? "ok" : "MISSED");
    std::printf("%-44s median %8.3f ms\n", "30-chord song, cached", median(cached));
    std::printf("(%lld tunings and capos; the slowest %s)\n", static_cast<long long>(first.size()),
                qPrintable(runs.at(int(worst - first.begin()))));
    return 0;
}
