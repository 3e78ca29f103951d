#pragma once

// The process-wide objects. Each accessor creates its object on the first call, after the
// objects it holds, and returns the same object afterwards. They live until the process ends.

class DatabaseProvider;
class LocalStrageProvider;
class SongDao;
class PlaylistDao;
class RelateSongToPlaylistDao;
class SongService;
class PlaylistService;
class RelateSongToPlaylistService;

DatabaseProvider& dbProvider();
LocalStrageProvider& lsProvider();
SongDao& songDao();
PlaylistDao& playlistDao();
RelateSongToPlaylistDao& relateSongToPlaylistDao();
SongService& songService();
PlaylistService& playlistService();
RelateSongToPlaylistService& relateSongToPlaylistService();

// Waits until every storage job issued so far has run; nothing when storage was never used.
void drainStorage();

// For the end of the process, after its event loop: runs what is queued, closes the database so
// that its one file holds every committed change, and writes what the log still keeps.
void shutDownStorage();
