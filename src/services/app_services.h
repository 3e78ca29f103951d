#pragma once

#include "dao/playlist_dao.h"
#include "dao/relate_song_to_playlist_dao.h"
#include "dao/set_dao.h"
#include "dao/song_dao.h"
#include "db/database_provider.h"
#include "db/localstrage_provider.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"

#include <QObject>
#include <QString>

class ErrorReporter;

// The storage and the services over it, built once: the program, its command line, every test
// and every benchmark create one of these and nothing else assembles the stack.
//
// A screen gets it through its window: main creates one AppServices, the window's AppContext
// hands it to QML, and each screen's QML sets the `app` property of its view-model once; a
// view-model loads nothing before that. Tests set `app` from C++.
class AppServices : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Where the database file lives; empty means the application's data directory.
        QString databaseDirectory;
        // Where the local key-value store lives; empty means the user's documents directory.
        QString localStoreDirectory;
        // Receives every storage failure that no caller handles; none in tests, which watch the
        // provider's own signal.
        ErrorReporter* reporter = nullptr;
    };

    explicit AppServices(const Options& options, QObject* parent = nullptr);
    ~AppServices() override;

    DatabaseProvider& databaseProvider() { return m_db; }
    LocalStrageProvider& localStore() { return m_localStore; }
    SongDao& songDao() { return m_songDao; }
    PlaylistDao& playlistDao() { return m_playlistDao; }
    RelateSongToPlaylistDao& relateSongToPlaylistDao() { return m_relationDao; }
    SetDao& setDao() { return m_setDao; }
    SongService& songService() { return m_songService; }
    PlaylistService& playlistService() { return m_playlistService; }
    RelateSongToPlaylistService& relateSongToPlaylistService() { return m_relationService; }

    // Waits until every storage job issued so far has run.
    void drain();
    // For the end of the process, after its event loop: runs what is queued, closes the database
    // so that its one file holds every committed change, and writes what the log still keeps.
    void shutDown();

private:
    ErrorReporter* const m_reporter;
    DatabaseProvider m_db;
    LocalStrageProvider m_localStore;
    SongDao m_songDao;
    PlaylistDao m_playlistDao;
    RelateSongToPlaylistDao m_relationDao;
    SetDao m_setDao;
    SongService m_songService;
    PlaylistService m_playlistService;
    RelateSongToPlaylistService m_relationService;
};
