#include "views/playlist_songs.h"

#include "app/navigator.h"
#include "app/route_table.h"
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
    , m_songs(this)
    , m_sheetOutput(
          snackBar,
          [this] {
              return SheetDocuments::forPlaylist(m_songService, m_playlistService, m_playlist);
          },
          [this] { return m_playlist.name; }, this) {
    // Every key is rewritten, which also closes the gaps that song deletions left. No load is
    // started: the cycle reads the order back, also the stored one after a failed write (the
    // change stamp moves with every write, failed ones too).
    connect(&m_songs, &SongListModel::reordered, this,
            [this] { m_playlistService.reorderPlaylistSongOrder(m_playlistId, m_songs.songs()); });
}

void PlaylistSongs::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> PlaylistSongs::_loadData() {
    // Most loads find nothing written since the last one: then the rows shown are the stored
    // ones, and reading them again would only cost time five times a second.
    auto pendingStamp = whileAlive(m_songService.getChangeStamp());
    const std::optional<ChangeStamp> stamp = co_await pendingStamp;
    if (!stamp || *stamp == m_loadedStamp)
        co_return;

    // Both reads are issued together; a drop after this point writes behind them, and the
    // model then ignores these rows rather than put the old order back.
    const int dropsBeforeRead = m_songs.dropCount();
    auto pendingPlaylist = whileAlive(m_playlistService.getPlaylistById(m_playlistId));
    // Names only: the rows never show the markup.
    auto pendingSongs = whileAlive(m_songService.getSongTitlesByPlaylistId(m_playlistId));
    auto pendingMembers = whileAlive(m_playlistService.getMembers(m_playlistId));
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    if (!playlist)
        co_return;
    const std::optional<SongList> songs = co_await pendingSongs;
    if (!songs)
        co_return;
    const std::optional<QList<RelateSongToPlaylist>> members = co_await pendingMembers;
    if (!members)
        co_return;
    if (playlist->isEmpty()) {
        // Deleted meanwhile. Only the shown screen leaves, once; a covered one leaves when it
        // is shown again.
        if (isActive() && !m_left) {
            m_left = true;
            m_snackBar.show(QStringLiteral("プレイリストが見つかりません"));
            m_navigator.replace(RouteName::playlists);
        }
        co_return;
    }
    QHash<QString, qint64> keys;
    for (const RelateSongToPlaylist& member : *members)
        keys.insert(member.songId, member.songKey);
    if (keys != m_keys) {
        m_keys = keys;
        ++m_keyShiftsRevision;
        emit keyShiftsChanged();
    }
    if (*playlist != m_playlist) {
        m_playlist = *playlist;
        emit playlistChanged();
    }
    // Rows a drop made stale are read again at the next load, which the drop's writes let through.
    m_songs.setSongs(*songs, dropsBeforeRead);
    m_loadedStamp = *stamp;
}

QString PlaylistSongs::keyShiftText(int row) const {
    if (row < 0 || row >= m_songs.rowCount())
        return {};
    const qint64 shift = m_keys.value(m_songs.songs().at(row).songId);
    if (shift == 0)
        return {};
    return shift > 0 ? QStringLiteral("+%1").arg(shift) : QString::number(shift);
}

void PlaylistSongs::openSong(int row) {
    if (row < 0 || row >= m_songs.rowCount())
        return;
    m_navigator.push(RouteName::viewPlaylistSong,
                     QVariantMap{{QStringLiteral("songId"), m_songs.songs().at(row).songId},
                                 {QStringLiteral("playlistId"), m_playlist.playlistId}});
}

void PlaylistSongs::editPlaylist() {
    m_navigator.push(RouteName::editPlaylist, m_playlistId);
}

void PlaylistSongs::openPlaylists() {
    m_navigator.replace(RouteName::playlists);
}
