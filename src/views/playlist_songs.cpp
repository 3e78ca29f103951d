#include "views/playlist_songs.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/playlist_service.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QPointer>

PlaylistSongs::PlaylistSongs(QObject* parent)
    : PlaylistSongs(songService(), playlistService(), navigator(), snackBarHost(), parent) {}

PlaylistSongs::PlaylistSongs(SongService& songService, PlaylistService& playlistService,
                             Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : ScreenModel(navigator, snackBar, LoadPolicy::repeating(ScreenPause::list), parent)
    , m_songService(songService)
    , m_playlistService(playlistService)
    , m_songs(this) {}

void PlaylistSongs::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> PlaylistSongs::_loadData() {
    // Both reads are issued together; a drop after this point writes behind them.
    const quint64 dropsBefore = m_drops;
    auto pendingPlaylist = whileAlive(m_playlistService.getPlaylistById(m_playlistId));
    auto pendingSongs = whileAlive(m_songService.getSongsByPlaylistId(m_playlistId));
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    if (!playlist)
        co_return;
    const std::optional<SongList> songs = co_await pendingSongs;
    if (!songs)
        co_return;
    if (*playlist != m_playlist) {
        m_playlist = *playlist;
        emit playlistChanged();
    }
    // Rows read before a drop would put the old order back; the next load reads the new one.
    if (m_drops == dropsBefore)
        m_songs.setSongs(*songs);
}

void PlaylistSongs::onReorder(int oldIndex, int dropIndex) {
    const int n = m_songs.rowCount();
    if (oldIndex < 0 || oldIndex >= n || dropIndex < 0 || dropIndex > n)
        return;
    m_songs.move(oldIndex, oldIndex < dropIndex ? dropIndex - 1 : dropIndex);
    ++m_drops;
    // Every key is rewritten, which also closes the gaps that song deletions left.
    m_playlistService.reorderPlaylistSongOrder(m_playlistId, m_songs.songs());
}

void PlaylistSongs::openSong(int row) {
    if (row < 0 || row >= m_songs.rowCount())
        return;
    m_navigator.push(QStringLiteral("/playlist-view"),
                     QVariantMap{{QStringLiteral("songId"), m_songs.songs().at(row).songId},
                                 {QStringLiteral("playlistId"), m_playlist.playlistId}});
}

void PlaylistSongs::editPlaylist() {
    m_navigator.push(QStringLiteral("/playlist-edit"), m_playlistId);
}

void PlaylistSongs::openPlaylists() {
    m_navigator.replace(QStringLiteral("/playlist"));
}
