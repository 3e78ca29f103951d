/*
 * Gathers a name and songs in the shared editor and stores them as one playlist under an id made
 * in the constructor. Each opening of the chooser starts a read of the song titles, which refills
 * the choices. Once saved, the playlist list replaces this screen.
 */
#include "views/new_playlist.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

#include <QCoroFuture>

NewPlaylist::NewPlaylist(QObject* parent)
    // Nothing to load: only the chooser reads, each time it opens.
    : PlaylistEditor(LoadPolicy::once(std::chrono::milliseconds{0}), parent)
    , m_newPlaylistId(UuidUtil::createUuid()) {}

void NewPlaylist::showSongCheckList() {
    readSongChoices();
    PlaylistEditor::showSongCheckList();
}

QCoro::Task<> NewPlaylist::readSongChoices() {
    auto pending = whileAlive(services().songService().getSongTitles());
    const std::optional<SongList> songs = co_await pending;
    if (!songs)
        co_return;
    // Must come before tellSongsApart(), which works on the choices held in the editor, not on
    // this local list.
    setSongChoices(*songs);
    co_await tellSongsApart();
}

bool NewPlaylist::save() {
    // A press during a write stops here, before the name is checked again.
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] {
            return services().playlistService().createPlaylist(Playlist{m_newPlaylistId, name()},
                                                               chosenSongs());
        },
        [this] {
            navigator().replace(RouteName::playlists);
            snackBar().show(tr("追加しました"));
        });
}

void NewPlaylist::openPlaylists() {
    navigator().replace(RouteName::playlists);
}
