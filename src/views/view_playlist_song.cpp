#include "views/view_playlist_song.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QPointer>

ViewPlaylistSong::ViewPlaylistSong(QObject* parent)
    : ViewPlaylistSong(songService(), playlistService(), relateSongToPlaylistService(), navigator(),
                       snackBarHost(), parent) {}

ViewPlaylistSong::ViewPlaylistSong(SongService& songService, PlaylistService& playlistService,
                                   RelateSongToPlaylistService& relationService,
                                   Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : ScreenModel(navigator, snackBar, parent)
    , m_songService(songService)
    , m_playlistService(playlistService)
    , m_relationService(relationService) {}

void ViewPlaylistSong::takeArgument(const QVariant& argument) {
    const QVariantMap ids = argument.toMap();
    m_songId = ids.value(QStringLiteral("songId")).toString();
    m_playlistId = ids.value(QStringLiteral("playlistId")).toString();
}

QString ViewPlaylistSong::title() const {
    const QString separator = QStringLiteral(" - ");
    return m_song.songName + separator + m_song.artistName + separator + m_playlist.name;
}

QCoro::Task<> ViewPlaylistSong::_loadData() {
    QPointer<ViewPlaylistSong> self(this);
    auto pendingSong = readAfterPause<Song>(ScreenPause::detail,
                                            [this] { return m_songService.getSongById(m_songId); });
    const std::optional<Song> song = co_await pendingSong;
    if (!song)
        co_return;
    m_song = *song;
    auto pendingPlaylist = m_playlistService.getPlaylistById(m_playlistId);
    const Playlist playlist = co_await pendingPlaylist;
    if (!self)
        co_return;
    m_playlist = playlist;
    // Fails when the song is no longer in the playlist: the screen then stays empty.
    auto pendingRelation = m_relationService.getRelation(m_playlistId, m_songId);
    const RelateSongToPlaylist relation = co_await pendingRelation;
    if (!self)
        co_return;
    m_relation = relation;
    auto pendingPrevious =
        m_songService.getSongByPlaylistOrder(m_playlistId, relation.itemSort + 1);
    const Song previous = co_await pendingPrevious;
    if (!self)
        co_return;
    m_previousSong = previous;
    auto pendingNext = m_songService.getSongByPlaylistOrder(m_playlistId, relation.itemSort - 1);
    const Song next = co_await pendingNext;
    if (!self)
        co_return;
    m_nextSong = next;
    m_keyShift = int(relation.songKey);
    emit keyShiftChanged();
    emit loaded();
}

void ViewPlaylistSong::setKeyShift(int keyShift) {
    const int kept = qBound(minKey, keyShift, maxKey);
    if (kept == m_keyShift)
        return;
    m_keyShift = kept;
    emit keyShiftChanged();
}

void ViewPlaylistSong::saveKey() {
    // Started, not awaited: the new viewer reads after its pause, behind this write.
    m_relationService.updateSongKey(m_playlistId, m_songId, m_keyShift);
    emit keyDialogCloseRequested();
    openSong(m_songId);
}

void ViewPlaylistSong::cancelKey() {
    setKeyShift(int(m_relation.songKey));
    emit keyDialogCloseRequested();
}

bool ViewPlaylistSong::openNextSong() {
    if (m_nextSong.isEmpty())
        return false;
    openSong(m_nextSong.songId);
    return true;
}

bool ViewPlaylistSong::openPreviousSong() {
    if (m_previousSong.isEmpty())
        return false;
    openSong(m_previousSong.songId);
    return true;
}

void ViewPlaylistSong::openSong(const QString& songId) {
    m_navigator.replace(QStringLiteral("/playlist-view"),
                        QVariantMap{{QStringLiteral("songId"), songId},
                                    {QStringLiteral("playlistId"), m_playlistId}});
}

void ViewPlaylistSong::openPlaylistSongs() {
    m_navigator.replace(QStringLiteral("/playlist-songs"), m_playlistId);
}
