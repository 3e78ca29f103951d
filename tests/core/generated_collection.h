#pragma once

// A seeded collection of songs in the styles people type: Japanese and English words, one to five
// pages, section comments, slash chords, cells of up to four slotCount with empty ones among them,
// empty cells, blank lines, and now and then a line of words that only looks like ChordPro.
// The same seed gives the same songs.

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace GeneratedCollection {

struct Song {
    QString songName;
    QString artistName;
    QString source;
};

inline QList<Song> make(int count, quint32 seed) {
    QRandomGenerator random(seed);
    auto pick = [&](const QStringList& list) { return list.at(random.bounded(list.size())); };
    auto chance = [&](int percent) { return int(random.bounded(100)) < percent; };

    const QStringList titles = {"さくら",     "Morning Light", "帰り道", "Paper Moon",
                                "星に願いを", "Slow Train",    "冬の駅", "Harbour",
                                "夜明け",     "Long Road"};
    const QStringList artists = {"山田太郎", "The Lanterns", "佐藤花子",  "Old Pine",
                                 "",         "北風バンド",   "Mia Torres"};
    const QStringList sections = {"Intro", "Verse", "Verse 2", "Chorus", "Bridge", "Outro",
                                  "Aメロ", "Bメロ", "サビ",    "間奏",   "Solo ×2"};
    const QStringList roots = {"C",  "C#", "Db", "D", "Eb", "E", "F",
                               "F#", "G",  "Ab", "A", "Bb", "B"};
    const QStringList kinds = {"", "m", "7", "m7", "maj7", "sus4", "add9", "dim", "6", "m7b5"};
    const QStringList words = {"歩いていく", "君を待つ",         "光の中で",
                               "風が吹く",   "walking home",     "under the rain",
                               "hold on",    "la la la",         "over the hill",
                               "夜空に",     "don't look back,", "\"one more time\""};
    const QStringList oddLines = {"# 2番は省略", "{ここは静かに}", "repeat \\", "#", "{x}"};

    auto chord = [&] {
        QString name = pick(roots) + pick(kinds);
        if (chance(15))
            name += u'/' + pick(roots);
        return name;
    };
    auto group = [&] {
        if (chance(4))
            return QString(); // the empty cell
        if (chance(70))
            return chord();
        const int slotCount = 2 + int(random.bounded(3));
        QStringList parts;
        for (int i = 0; i < slotCount; ++i)
            parts.append(chance(25) ? QString() : chord());
        // A first chord with only empty slotCount after it reads back as the chord held for the
        // bar, which lays out the same but is other markup: keep one more chord in such cells.
        bool restEmpty = true;
        for (int i = 1; i < slotCount; ++i)
            restEmpty = restEmpty && parts.at(i).isEmpty();
        if (!parts.first().isEmpty() && restEmpty)
            parts.last() = chord();
        return parts.join(u'|');
    };
    auto textLine = [&] {
        if (chance(3))
            return pick(oddLines);
        QStringList line;
        const int n = 1 + int(random.bounded(5));
        for (int i = 0; i < n; ++i)
            line.append(pick(words));
        return line.join(u' ');
    };

    QList<Song> songs;
    songs.reserve(count);
    for (int s = 0; s < count; ++s) {
        QStringList pages;
        const int pageCount = 1 + int(random.bounded(5));
        for (int p = 0; p < pageCount; ++p) {
            QStringList lines;
            const int blocks = 1 + int(random.bounded(3));
            for (int b = 0; b < blocks; ++b) {
                if (chance(85))
                    lines.append(QStringLiteral("{comment:%1}").arg(pick(sections)));
                const int pairs = 1 + int(random.bounded(4));
                for (int k = 0; k < pairs; ++k) {
                    QString chords;
                    const int groups = 1 + int(random.bounded(9));
                    for (int g = 0; g < groups; ++g)
                        chords += u'[' + group() + u']';
                    lines.append(chords);
                    if (chance(75))
                        lines.append(textLine());
                }
                if (chance(15))
                    lines.append(QString());
            }
            pages.append(lines.join(u'\n'));
        }
        Song song;
        song.songName = pick(titles) + (s % 3 == 0 ? QString() : u' ' + QString::number(s));
        song.artistName = pick(artists);
        song.source = pages.join(QStringLiteral("\n[nextpage]\n"));
        if (chance(10))
            song.source += u'\n';
        songs.append(song);
    }
    return songs;
}

} // namespace GeneratedCollection
