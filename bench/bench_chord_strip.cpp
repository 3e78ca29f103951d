// Times the viewer's diagram strip on first show: a 30-chord song's voicings worked out for a
// tuning never asked for before, the picked voicing of each found, and every diagram drawn
// (target under 5 ms), then the same again from the cache. Each first-show run uses its own
// tuning (standard and drop tunings moved by whole semitones), so nothing is cached. The strip
// model itself is timed over the named tunings, each the first time it is chosen.
// Build with CMAKE_BUILD_TYPE=Release; run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_chord_strip

#include "app/app_settings.h"
#include "app/ui_helpers.h"
#include "sheet/chord_diagram_painter.h"
#include "sheet/page_geometry.h"
#include "util/chord_display.h"
#include "widgets/chord_diagram_strip.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kSong{
    "C",     "G/B",    "Am7", "Em/G", "F",     "G",      "Dm7", "G7",   "C/E",   "Fmaj7",
    "Bb",    "F#m7b5", "B7",  "Em",   "E7/G#", "Am",     "D7",  "D/F#", "Cadd9", "Gsus4",
    "Asus2", "Ab",     "Cm",  "Fm7",  "Eb/G",  "C#dim7", "A13", "E7#9", "Dm9",   "G6",
};

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Draws the strip as the viewer does: each chord's picked voicing, one diagram beside another.
int showStrip(const Tuning& tuning, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    ChordDiagramPainter::Style style;
    style.nameFont = PageGeometry::chordFont(14);
    style.smallFont = PageGeometry::textFont(10);
    int drawn = 0;
    for (qsizetype i = 0; i < kSong.size(); ++i) {
        const QList<Voicing> voicings = ChordVoicings::voicingsFor(kSong[i], tuning);
        const int picked = ChordDisplay::pickedVoicing(voicings, QString());
        ChordDiagramPainter::paint(painter, QRectF(i * 106.0, 0, 100, 134), kSong[i],
                                   picked < 0 ? Voicing{} : voicings[picked],
                                   int(tuning.strings.size()), false, style);
        drawn += picked >= 0;
    }
    return drawn;
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UiSetup::installFonts();

    QImage image(int(kSong.size()) * 106, 134, QImage::Format_ARGB32_Premultiplied);
    // The fonts' first use is the window's, not the strip's.
    showStrip(Tuning::standard(), image);

    const QStringList bases{QStringLiteral("E A D G B E"), QStringLiteral("D A D G B E")};
    const QStringList names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    QList<double> first;
    QList<double> cached;
    int drawn = 0;
    for (const QString& base : bases) {
        for (int shift = 1; shift <= 11; ++shift) {
            QStringList strings;
            for (const QString& note : base.split(u' ')) {
                const int pitch = int(names.indexOf(note));
                strings.append(names[(pitch + shift) % 12]);
            }
            const std::optional<Tuning> tuning = Tuning::find(strings.join(u' '));
            if (!tuning)
                continue;
            QElapsedTimer timer;
            timer.start();
            drawn += showStrip(*tuning, image);
            first.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            drawn += showStrip(*tuning, image);
            cached.append(timer.nsecsElapsed() / 1e6);
        }
    }

    // The strip model as the viewer's QML binds it, for each named tuning chosen the first time.
    QList<double> model;
    ChordDiagramStrip strip;
    for (const QString& tuning : appSettings().tunings()) {
        strip.setChords({});
        appSettings().setTuning(tuning);
        QElapsedTimer timer;
        timer.start();
        strip.setChords(kSong);
        model.append(timer.nsecsElapsed() / 1e6);
        if (strip.diagrams().size() != kSong.size())
            std::printf("the strip shows %lld diagrams in %s\n",
                        static_cast<long long>(strip.diagrams().size()), qPrintable(tuning));
    }
    appSettings().setTuning(Tuning::standard().name);

    const double worst = *std::max_element(first.begin(), first.end());
    std::printf("%-46s median %7.3f ms  worst %7.3f ms  (target < 5 ms) %s\n",
                "30-chord strip, first show, drawn", median(first), worst,
                worst < 5 ? "ok" : "MISSED");
    std::printf("%-46s median %7.3f ms\n", "30-chord strip, cached, drawn", median(cached));
    std::printf("%-46s median %7.3f ms  worst %7.3f ms\n", "strip model, each named tuning",
                median(model), *std::max_element(model.begin(), model.end()));
    std::printf("(%lld fresh tunings; %d diagrams with a voicing)\n",
                static_cast<long long>(first.size()), drawn);
    return worst < 5 ? 0 : 1;
}
