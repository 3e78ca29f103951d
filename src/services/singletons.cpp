/*
 * Builds the storage stack on demand: asking for a service first builds the table accesses it
 * refers to, and these first build the database provider and the local store. Function-local
 * statics run each creation once, even when first calls come from several threads. At the end of
 * the process the two functions at the bottom drain or close the provider, without creating one
 * just for that.
 */
#include "services/singletons.h"

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "db/localstrage_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"
#include "util/error_reporter.h"

#include <QCoreApplication>

// The objects are never destroyed: they live until the process ends, as screens may still hold
// references while the window closes. The storage queue is drained at shutdown instead (main).

namespace {
// Stays null until dbProvider() first runs, which tells the shutdown functions that there is no
// queue.
DatabaseProvider* g_dbProvider = nullptr;
} // namespace

DatabaseProvider& dbProvider() {
    static DatabaseProvider* const instance = [] {
        auto* provider = new DatabaseProvider;
        // A failure emitted outside the reporter's thread arrives as a posted event, which
        // shutDownStorage() may have to deliver itself.
        QObject::connect(provider, &DatabaseProvider::failureReported, &errorReporter(),
                         &ErrorReporter::report);
        g_dbProvider = provider;
        return provider;
    }();
    return *instance;
}

LocalStrageProvider& lsProvider() {
    static LocalStrageProvider* const instance = new LocalStrageProvider;
    return *instance;
}

SongDao& songDao() {
    static SongDao* const instance = [] {
        DatabaseProvider& db = dbProvider();
        // Called for its effect alone: the local store exists before the first table access, which
        // is not given it.
        lsProvider();
        return new SongDao(db);
    }();
    return *instance;
}

PlaylistDao& playlistDao() {
    static PlaylistDao* const instance = [] {
        DatabaseProvider& db = dbProvider();
        lsProvider();
        return new PlaylistDao(db);
    }();
    return *instance;
}

RelateSongToPlaylistDao& relateSongToPlaylistDao() {
    static RelateSongToPlaylistDao* const instance = [] {
        DatabaseProvider& db = dbProvider();
        lsProvider();
        return new RelateSongToPlaylistDao(db);
    }();
    return *instance;
}

SongService& songService() {
    static SongService* const instance = [] {
        SongDao& songs = songDao();
        RelateSongToPlaylistDao& relations = relateSongToPlaylistDao();
        // dbProvider() returns the very object both table accesses were built on.
        return new SongService(dbProvider(), songs, relations);
    }();
    return *instance;
}

PlaylistService& playlistService() {
    static PlaylistService* const instance = [] {
        PlaylistDao& playlists = playlistDao();
        RelateSongToPlaylistDao& relations = relateSongToPlaylistDao();
        return new PlaylistService(dbProvider(), playlists, relations);
    }();
    return *instance;
}

RelateSongToPlaylistService& relateSongToPlaylistService() {
    static RelateSongToPlaylistService* const instance =
        new RelateSongToPlaylistService(relateSongToPlaylistDao());
    return *instance;
}

void drainStorage() {
    if (g_dbProvider)
        g_dbProvider->drain();
}

void shutDownStorage() {
    if (g_dbProvider)
        g_dbProvider->close();
    // Failures reported from the storage thread on the way out reach the log too.
    ErrorReporter& reporter = errorReporter();
    // No event loop delivers these calls any more, so this must follow close() and precede the
    // final write.
    QCoreApplication::sendPostedEvents(&reporter, QEvent::MetaCall);
    reporter.writePendingBeforeExit();
}
