/*
 * Lists the stored playlists and keeps their order in step with the storage. A load runs in two
 * stages, first the rows and then the details that tell repeated names apart, and changes to the
 * watched tables cause a reload. A drag goes the other way: the model reorders first and its order
 * is then written.
 */
#include "views/playlist_all.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "lists/told_apart.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_service.h"

#include <QCoroFuture>

PlaylistAll::PlaylistAll(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::list), parent)
    , m_playlists(this) {
    // Songs too: a set whose name repeats shows the name of its first song.
    reloadOnChangesTo({QStringLiteral("playlists"), QStringLiteral("relate_song_to_playlist"),
                       QStringLiteral("songs")});
    // Every key is rewritten; the list already shows the order, so nothing is reloaded unless
    // the write fails.
    connect(&m_playlists, &PlaylistListModel::reordered, this, [this] {
        afterWrite(services().playlistService().reorderPlaylists(m_playlists.playlists()), {},
                   [this] { showStoredAgain(); });
    });
}

QCoro::Task<> PlaylistAll::_loadData() {
    // Taken before the read starts: if the count goes from 2 to 3 while the read is pending, the 2
    // passed to setPlaylists() shows that these rows predate the drop.
    const int dropsBeforeRead = m_playlists.dropCount();
    auto pending = whileAlive(services().playlistService().getPlayList());
    const std::optional<PlaylistList> playlists = co_await pending;
    if (!playlists)
        co_return;
    m_playlists.setPlaylists(*playlists, dropsBeforeRead);
    auto pendingDetails =
        whileAlive(ToldApart::playlistDetails(services().songService(), *playlists));
    const std::optional<QHash<QString, QString>> details = co_await pendingDetails;
    if (details)
        m_playlists.setDetails(*details);
}

void PlaylistAll::openPlaylist(int row) {
    // The row comes from the view, and at() below requires a valid index.
    if (row < 0 || row >= m_playlists.rowCount())
        return;
    navigator().push(RouteName::playlistSongs, m_playlists.playlists().at(row).playlistId);
}

void PlaylistAll::addPlaylist() {
    navigator().push(RouteName::newPlaylist);
}

void PlaylistAll::goHome() {
    navigator().resetToHome();
}
