/*
 * Fills the inherited playlist editor from three reads made one after another: the stored
 * playlist, the song titles to choose from and the songs already chosen. The id comes in through
 * takeArgument(), so that has to run before the load. Saving sends a copy of the held playlist
 * with the typed name and the chosen songs; deleting needs the id alone. The held playlist stays
 * empty until all three reads are through.
 */
#include "views/edit_playlist.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QLoggingCategory>

EditPlaylist::EditPlaylist(QObject* parent)
    : PlaylistEditor(LoadPolicy::once(ScreenPause::list), parent) {}

void EditPlaylist::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> EditPlaylist::_loadData() {
    auto pendingPlaylist = whileAlive(services().playlistService().getPlaylistById(m_playlistId));
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    // An empty optional ends the load at this point, with the members still as they were.
    if (!playlist)
        co_return;
    if (playlist->isEmpty()) {
        // Deleted meanwhile: nothing to edit, so back to the list.
        snackBar().show(tr("プレイリストが見つかりません"));
        navigator().replace(RouteName::playlists);
        co_return;
    }
    auto pendingChoices = whileAlive(services().songService().getSongTitles());
    const std::optional<SongList> choices = co_await pendingChoices;
    if (!choices)
        co_return;
    auto pendingChosen =
        whileAlive(services().songService().getSongTitlesByPlaylistId(m_playlistId));
    const std::optional<SongList> chosen = co_await pendingChosen;
    if (!chosen)
        co_return;
    // The members are set together, after the last read and with no co_await among them, so save()
    // cannot meet a held playlist whose chosen songs are still missing and store it without them.
    m_playlist = *playlist;
    setSongChoices(*choices);
    setChosenSongs(*chosen);
    setName(m_playlist.name);
    emit playlistChanged();
    co_await tellSongsApart();
}

bool EditPlaylist::save() {
    if (isWriting() || !validate())
        return false;
    if (m_playlist.isEmpty())
        return false;
    return runWrite(
        [this] {
            // The held sort key keeps the playlist in its place among the playlists.
            Playlist edited = m_playlist;
            edited.name = name();
            return services().playlistService().updaetPlaylist(edited, chosenSongs());
        },
        [this] {
            snackBar().show(tr("更新しました"));
            navigator().close();
        });
}

void EditPlaylist::openPlaylistSongs() {
    navigator().replace(RouteName::playlistSongs, m_playlistId);
}

void EditPlaylist::deletePlaylist() {
    runWrite([this] { return services().playlistService().deletePlaylist(m_playlistId); },
             [this] { navigator().closeToBottom(); });
}
