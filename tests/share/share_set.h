#pragma once

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/app_services.h"
#include "share/shared_page.h"

#include <QUuid>
#include <QVariantMap>

// A set of two songs of two pages each, the first in the set's key +2: a comment, a chord row
// with a slash chord and a text line that looks like chords, so a follower's page shows
// whether only the chords moved; then a one-page inline song; then a song in Eb that the set
// plays with a capo at 3, with a key change.
struct ShareSet {
    QString playlistId;
    QStringList songIds;

    static inline const QString firstSource = QStringLiteral(
        "{comment:Verse}\n[C|G/B||][Am7]\nSing C and G here\n[nextpage]\n[F|G||][C]\nLast line");
    static inline const QString secondSource =
        QStringLiteral("[D][A]\nSecond song\n[nextpage]\n[G]\nThe end");
    // An inline song: song information, a lyric line with chords close together and a note,
    // and a tab block wider than a phone.
    static inline const QString thirdSource = QStringLiteral(
        "{chords: inline}\n{key: G}\n{tempo: 96}\n"
        "Twin[G]k[D7sus4]le twin[*Riff]kle little [F#m7b5]star\n"
        "{sot}\ne|--0--3--5--7--8--10--12--15--17--19--20--22--|--0--3--5--7--8--10--12--|\n"
        "B|--1--3--5--6--8--10--12--13--15--17--18--20--|--1--3--5--6--8--10--12--|\n{eot}");
    static inline const QString fourthSource =
        QStringLiteral("{key: Eb}\n[Eb|Ab||][Bb7]\nCapo song\n{key: E}\n[E][A]\nHigher");
    static constexpr int fourthCapo = 3;

    static ShareSet seed(AppServices& services) {
        ShareSet set;
        set.playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        services.playlistDao().createPlaylist(Playlist{set.playlistId, QStringLiteral("Set"), 1});
        const QStringList names{QStringLiteral("First"), QStringLiteral("Second"),
                                QStringLiteral("Third"), QStringLiteral("Fourth")};
        const QStringList sources{firstSource, secondSource, thirdSource, fourthSource};
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            services.songDao().createSong(
                Song{songId, names[i], QStringLiteral("The Band"), sources[i], i + 1});
            services.relateSongToPlaylistDao().createRelation(
                RelateSongToPlaylist{songId, set.playlistId, i == 0 ? 2 : 0, names.size() - i,
                                     i == 3 ? std::optional<qint64>(fourthCapo) : std::nullopt});
            set.songIds.append(songId);
        }
        services.drain();
        return set;
    }

    // A page with a row of every kind: song information, a lyric line with chords close
    // together and an annotation, a tab block wider than a phone, and chord names so long
    // that eight columns cannot hold them.
    static SharedPage everyRowPage() {
        SharedPage page;
        page.songName = QStringLiteral("Rows");
        page.artistName = QStringLiteral("The Band");
        page.pageCount = 1;
        ChordSheetRow info;
        info.kind = ChordSheetRow::Kind::SongInfo;
        info.info = {{QStringLiteral("key"), QStringLiteral("G")},
                     {QStringLiteral("tempo"), QStringLiteral("96")}};
        ChordSheetRow lyric;
        lyric.kind = ChordSheetRow::Kind::LyricLine;
        lyric.text = QStringLiteral("Twinkle twinkle little star, how I wonder what you are");
        lyric.chords = {{4, QStringLiteral("C"), false},
                        {5, QStringLiteral("G7sus4"), false},
                        {8, QStringLiteral("Riff"), true},
                        {15, QStringLiteral("F#m7b5"), false},
                        {54, QStringLiteral("D"), false}};
        ChordSheetRow tab;
        tab.kind = ChordSheetRow::Kind::TabBlock;
        tab.text = QStringLiteral(
            "e|--0--3--5--7--8--10--12--15--17--19--20--22--|--0--3--5--7--8--10--12--|\n"
            "B|--1--3--5--6--8--10--12--13--15--17--18--20--|--1--3--5--6--8--10--12--|");
        page.page.rows = {
            info,
            lyric,
            tab,
            ChordSourceUtil::chordTable({{"F#m7b5/Ab", "", "C#m7b5/G#", ""},
                                         {"Bbmaj7#11", "", "", ""},
                                         {"Ebm7b5", "", "Abm7b5", ""},
                                         {"F#m7b5/Ab", "", "", ""},
                                         {"C#m7b5/G#", "", "", ""},
                                         {"Bbmaj7#11", "", "", ""},
                                         {"Ebm7b5", "", "", ""},
                                         {"Abm7b5", "", "", ""}},
                                        12),
        };
        return page;
    }

    // The argument that opens the set's viewer on `song`.
    QVariantMap viewerArgument(int song) const {
        return {{QStringLiteral("songId"), songIds.value(song)},
                {QStringLiteral("playlistId"), playlistId}};
    }
};
