/*
 * Gives a test the application's services over a temporary directory, with short names for the
 * parts it uses.
 */
#pragma once

#include "services/app_services.h"

#include <QTemporaryDir>

// One fresh database with the whole storage and service stack over it.
struct ServiceFixture {
    // Must stay declared before services: it is then created first, and its directory is removed
    // only after services is destroyed.
    QTemporaryDir dir;
    AppServices services{{.databaseDirectory = dir.path(),
                          .localStoreDirectory = dir.filePath(QStringLiteral("documents"))}};
    DatabaseProvider& db = services.databaseProvider();
    SongDao& songDao = services.songDao();
    PlaylistDao& playlistDao = services.playlistDao();
    RelateSongToPlaylistDao& relationDao = services.relateSongToPlaylistDao();
    SongService& songs = services.songService();
    PlaylistService& playlists = services.playlistService();
    RelateSongToPlaylistService& relations = services.relateSongToPlaylistService();
};
