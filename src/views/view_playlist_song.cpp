#include "views/view_playlist_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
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
    : ChordSheetViewer(navigator, snackBar, LoadPolicy::once(ScreenPause::detail), parent)
    , m_songService(songService)
    , m_playlistService(playlistService)
    , m_relationService(relationService) {}

void ViewPlaylistSong::takeArgument(const QVariant& argument) {
    const QVariantMap ids = argument.toMap();
    m_songId = ids.value(QStringLiteral("songId")).toString();
    m_playlistId = ids.value(QStringLiteral("playlistId")).toString();
}

QString ViewPlaylistSong::title() const {
    QStringList parts{m_song.songName, m_song.artistName, m_playlist.name};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

QCoro::Task<> ViewPlaylistSong::_loadData() {
    // The reads go out together, the membership's once both records are known to exist and the
    // neighbours' once the song's position is known: three waits for the storage thread instead
    // of five. A failed read ends the load with the screen empty; the relation's fails when the
    // song is no longer in the playlist.
    auto pendingSong = whileAlive(m_songService.getSongById(m_songId));
    auto pendingPlaylist = whileAlive(m_playlistService.getPlaylistById(m_playlistId));
    const std::optional<Song> song = co_await pendingSong;
    if (!song)
        co_return;
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    if (!playlist)
        co_return;
    // Deleted meanwhile: back to the set, or to the list when the set went too.
    if (song->isEmpty() || playlist->isEmpty()) {
        m_snackBar.show(playlist->isEmpty() ? QStringLiteral("プレイリストが見つかりません")
                                            : QStringLiteral("曲が見つかりません"));
        if (playlist->isEmpty())
            m_navigator.replace(RouteName::playlists);
        else
            m_navigator.replace(RouteName::playlistSongs, m_playlistId);
        co_return;
    }
    auto pendingRelation = whileAlive(m_relationService.getRelation(m_playlistId, m_songId));
    const std::optional<RelateSongToPlaylist> relation = co_await pendingRelation;
    if (!relation)
        co_return;
    // The nearest members above and below: a deleted song leaves a gap in the keys.
    auto pendingPrevious =
        whileAlive(m_songService.getPreviousSongInPlaylist(m_playlistId, relation->itemSort));
    auto pendingNext =
        whileAlive(m_songService.getNextSongInPlaylist(m_playlistId, relation->itemSort));
    const std::optional<Song> previous = co_await pendingPrevious;
    if (!previous)
        co_return;
    const std::optional<Song> next = co_await pendingNext;
    if (!next)
        co_return;
    m_song = *song;
    m_playlist = *playlist;
    m_relation = *relation;
    m_previousSong = *previous;
    m_nextSong = *next;
    m_keyShift = int(m_relation.songKey);
    emit keyShiftChanged();
    emit loaded();
    getChords();
}

void ViewPlaylistSong::getChords() {
    layOut(m_song.source, int(m_relation.songKey));
}

void ViewPlaylistSong::setKeyShift(int keyShift) {
    const int kept = qBound(minKey, keyShift, maxKey);
    if (kept == m_keyShift)
        return;
    m_keyShift = kept;
    emit keyShiftChanged();
}

void ViewPlaylistSong::saveKey() {
    emit keyDialogCloseRequested();
    // The new viewer opens once the key shift is stored; after a failure this one stays, with
    // the stored shift back in the picker.
    runWrite([this] { return m_relationService.updateSongKey(m_playlistId, m_songId, m_keyShift); },
             [this] { openSong(m_songId); }, [this] { setKeyShift(int(m_relation.songKey)); });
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
    m_navigator.replace(RouteName::viewPlaylistSong,
                        QVariantMap{{QStringLiteral("songId"), songId},
                                    {QStringLiteral("playlistId"), m_playlistId}});
}

void ViewPlaylistSong::openPlaylistSongs() {
    m_navigator.replace(RouteName::playlistSongs, m_playlistId);
}
