#include "views/home.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QPointer>

Home::Home(QObject* parent)
    : Home(songService(), navigator(), snackBarHost(), parent) {}

Home::Home(SongService& songService, Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : ScreenModel(navigator, snackBar, LoadPolicy::once(ScreenPause::list), parent)
    , m_songService(songService)
    , m_songs(this)
    , m_found(this) {
    m_found.setSearchRoles({QStringLiteral("songName"), QStringLiteral("artistName")});
    m_found.setSourceModel(&m_songs);
    // Every key is rewritten, also when the row went back to its place: that is what makes
    // equal keys distinct again. The list already shows the order, so nothing is reloaded
    // unless the write fails.
    connect(&m_songs, &SongListModel::reordered, this, [this] {
        afterWrite(m_songService.reorderSongs(m_songs.songs()), {}, [this] { showStoredAgain(); });
    });
}

QCoro::Task<> Home::_loadData() {
    const int dropsBeforeRead = m_songs.dropCount();
    auto pending = whileAlive(m_songService.getSongTitles());
    const std::optional<SongList> songs = co_await pending;
    if (!songs)
        co_return;
    m_songs.setSongs(*songs, dropsBeforeRead);
}

void Home::openSong(int row) {
    if (row < 0 || row >= m_songs.rowCount())
        return;
    m_navigator.push(RouteName::viewSong, m_songs.songs().at(row).songId);
}

void Home::openFoundSong(int row) {
    if (row < 0 || row >= m_found.rowCount())
        return;
    openSong(m_found.sourceRow(row));
}

void Home::addSong() {
    m_navigator.push(RouteName::newSong);
}

void Home::openPlaylists() {
    m_navigator.push(RouteName::playlists);
}
