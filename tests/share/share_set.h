#pragma once

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/app_services.h"

#include <QUuid>
#include <QVariantMap>

// A set of two songs of two pages each, the first in the set's key +2: a comment, a chord row
// with a slash chord and a text line that looks like chords, so a follower's page shows
// whether only the chords moved.
struct ShareSet {
    QString playlistId;
    QStringList songIds;

    static inline const QString firstSource = QStringLiteral(
        "{comment:Verse}\n[C|G/B||][Am7]\nSing C and G here\n[nextpage]\n[F|G||][C]\nLast line");
    static inline const QString secondSource =
        QStringLiteral("[D][A]\nSecond song\n[nextpage]\n[G]\nThe end");

    static ShareSet seed(AppServices& services) {
        ShareSet set;
        set.playlistId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        services.playlistDao().createPlaylist(Playlist{set.playlistId, QStringLiteral("Set"), 1});
        const QStringList names{QStringLiteral("First"), QStringLiteral("Second")};
        const QStringList sources{firstSource, secondSource};
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString songId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            services.songDao().createSong(
                Song{songId, names[i], QStringLiteral("The Band"), sources[i], i + 1});
            services.relateSongToPlaylistDao().createRelation(
                RelateSongToPlaylist{songId, set.playlistId, i == 0 ? 2 : 0, 2 - i});
            set.songIds.append(songId);
        }
        services.drain();
        return set;
    }

    // The argument that opens the set's viewer on `song`.
    QVariantMap viewerArgument(int song) const {
        return {{QStringLiteral("songId"), songIds.value(song)},
                {QStringLiteral("playlistId"), playlistId}};
    }
};
