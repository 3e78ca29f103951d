#include "views/playlist_all.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/playlist_service.h"
#include "services/singletons.h"

#include <QCoroFuture>

PlaylistAll::PlaylistAll(QObject* parent)
    : PlaylistAll(playlistService(), navigator(), snackBarHost(), parent) {}

PlaylistAll::PlaylistAll(PlaylistService& playlistService, Navigator& navigator,
                         SnackBarHost& snackBar, QObject* parent)
    : ScreenModel(navigator, snackBar, LoadPolicy::once(ScreenPause::list), parent)
    , m_playlistService(playlistService) {}

QVariantList PlaylistAll::playlistsForView() const {
    QVariantList rows;
    for (const Playlist& playlist : m_playlists)
        rows.append(QVariantMap{{QStringLiteral("playlistId"), playlist.playlistId},
                                {QStringLiteral("name"), playlist.name}});
    return rows;
}

QCoro::Task<> PlaylistAll::_loadData() {
    auto pending = whileAlive(m_playlistService.getPlayList());
    const std::optional<PlaylistList> playlists = co_await pending;
    if (!playlists)
        co_return;
    m_playlists = *playlists;
    emit playlistsChanged();
}

void PlaylistAll::onReorder(int oldIndex, int dropIndex) {
    const int n = int(m_playlists.size());
    if (oldIndex < 0 || oldIndex >= n || dropIndex < 0 || dropIndex > n)
        return;
    m_playlists.move(oldIndex, oldIndex < dropIndex ? dropIndex - 1 : dropIndex);
    emit playlistsChanged();
    m_playlistService.reorderPlaylists(m_playlists);
}

void PlaylistAll::openPlaylist(int row) {
    if (row < 0 || row >= m_playlists.size())
        return;
    m_navigator.push(QStringLiteral("/playlist-songs"), m_playlists.at(row).playlistId);
}

void PlaylistAll::addPlaylist() {
    m_navigator.push(QStringLiteral("/playlist-new"));
}

void PlaylistAll::goHome() {
    m_navigator.resetToHome();
}
