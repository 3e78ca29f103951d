#include "views/new_playlist.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/playlist_service.h"
#include "services/singletons.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

#include <QCoroFuture>
#include <QPointer>

NewPlaylist::NewPlaylist(QObject* parent)
    : NewPlaylist(songService(), playlistService(), navigator(), snackBarHost(), parent) {}

NewPlaylist::NewPlaylist(SongService& songService, PlaylistService& playlistService,
                         Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    // Nothing to load: only the chooser reads, each time it opens.
    : PlaylistEditor(songService, playlistService, navigator, snackBar,
                     LoadPolicy::once(std::chrono::milliseconds{0}), parent)
    , m_newPlaylistId(UuidUtil::createUuid()) {}

void NewPlaylist::showSongCheckList() {
    readSongChoices();
    PlaylistEditor::showSongCheckList();
}

QCoro::Task<> NewPlaylist::readSongChoices() {
    QPointer<NewPlaylist> self(this);
    auto pending = m_songService.getSongTitles();
    const SongList songs = co_await pending;
    if (!self)
        co_return;
    setSongChoices(songs);
}

bool NewPlaylist::save() {
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] { return m_playlistService.createPlaylist(m_newPlaylistId, name(), chosenSongs()); },
        [this] {
            m_navigator.replace(RouteName::playlists);
            m_snackBar.show(QStringLiteral("追加しました"));
        });
}

void NewPlaylist::openPlaylists() {
    m_navigator.replace(RouteName::playlists);
}
