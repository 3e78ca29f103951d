#include "views/home.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "lists/told_apart.h"
#include "services/app_services.h"
#include "services/song_service.h"

#include <QCoroFuture>

Home::Home(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::list), parent)
    , m_songs(this)
    , m_found(this) {
    m_found.setSearchRoles({QStringLiteral("songName"), QStringLiteral("artistName")});
    m_found.setSourceModel(&m_songs);
    reloadOnChangesTo({QStringLiteral("songs")});
    // Every key is rewritten, also when the row went back to its place: that is what makes
    // equal keys distinct again. The list already shows the order, so nothing is reloaded
    // unless the write fails.
    connect(&m_songs, &SongListModel::reordered, this, [this] {
        afterWrite(services().songService().reorderSongs(m_songs.songs()), {},
                   [this] { showStoredAgain(); });
    });
}

QCoro::Task<> Home::_loadData() {
    const int dropsBeforeRead = m_songs.dropCount();
    auto pending = whileAlive(services().songService().getSongTitles());
    const std::optional<SongList> songs = co_await pending;
    if (!songs)
        co_return;
    m_songs.setSongs(*songs, dropsBeforeRead);
    auto pendingDetails = whileAlive(ToldApart::songDetails(services().songService(), *songs));
    const std::optional<QHash<QString, QString>> details = co_await pendingDetails;
    if (details)
        m_songs.setDetails(*details);
}

void Home::openSong(int row) {
    if (row < 0 || row >= m_songs.rowCount())
        return;
    navigator().push(RouteName::viewSong, m_songs.songs().at(row).songId);
}

void Home::openFoundSong(int row) {
    if (row < 0 || row >= m_found.rowCount())
        return;
    openSong(m_found.sourceRow(row));
}

void Home::addSong() {
    navigator().push(RouteName::newSong);
}

void Home::openPlaylists() {
    navigator().push(RouteName::playlists);
}
