#include "views/edit_playlist.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/playlist_service.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QPointer>

EditPlaylist::EditPlaylist(QObject* parent)
    : EditPlaylist(songService(), playlistService(), navigator(), snackBarHost(), parent) {}

EditPlaylist::EditPlaylist(SongService& songService, PlaylistService& playlistService,
                           Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : PlaylistEditor(songService, playlistService, navigator, snackBar,
                     LoadPolicy::once(ScreenPause::list), parent) {}

void EditPlaylist::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> EditPlaylist::_loadData() {
    auto pendingPlaylist = whileAlive(m_playlistService.getPlaylistById(m_playlistId));
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    if (!playlist)
        co_return;
    if (playlist->isEmpty()) {
        // Deleted meanwhile: nothing to edit, so back to the list.
        m_snackBar.show(QStringLiteral("プレイリストが見つかりません"));
        m_navigator.replace(RouteName::playlists);
        co_return;
    }
    auto pendingChoices = whileAlive(m_songService.getSongTitles());
    const std::optional<SongList> choices = co_await pendingChoices;
    if (!choices)
        co_return;
    auto pendingChosen = whileAlive(m_songService.getSongTitlesByPlaylistId(m_playlistId));
    const std::optional<SongList> chosen = co_await pendingChosen;
    if (!chosen)
        co_return;
    m_playlist = *playlist;
    setSongChoices(*choices);
    setChosenSongs(*chosen);
    setName(m_playlist.name);
    emit playlistChanged();
}

bool EditPlaylist::save() {
    if (isWriting() || !validate())
        return false;
    if (m_playlist.isEmpty())
        return false;
    return runWrite(
        [this] {
            // The held sort key keeps the playlist in its place among the playlists.
            return m_playlistService.updaetPlaylist(m_playlist.playlistId, name(),
                                                    m_playlist.itemSort, chosenSongs());
        },
        [this] {
            m_snackBar.show(QStringLiteral("更新しました"));
            m_navigator.close();
        });
}

void EditPlaylist::openPlaylistSongs() {
    m_navigator.replace(RouteName::playlistSongs, m_playlistId);
}

void EditPlaylist::deletePlaylist() {
    runWrite([this] { return m_playlistService.deletePlaylist(m_playlistId); },
             [this] { m_navigator.closeToBottom(); });
}
