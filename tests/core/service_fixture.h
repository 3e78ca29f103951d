#pragma once

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"

#include <QTemporaryDir>

// One fresh database with the whole storage and service stack over it.
struct ServiceFixture {
    QTemporaryDir dir;
    DatabaseProvider db{dir.path()};
    SongDao songDao{db};
    PlaylistDao playlistDao{db};
    RelateSongToPlaylistDao relationDao{db};
    SongService songs{db, songDao, relationDao};
    PlaylistService playlists{db, playlistDao, relationDao};
    RelateSongToPlaylistService relations{relationDao};
};
