#include "views/playlist_songs.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

PlaylistSongs::PlaylistSongs(QObject* parent)
    : ScreenModel(LoadPolicy::repeating(ScreenPause::list), parent)
    , m_songs(this)
    , m_sheetOutput([this]() -> SnackBarHost& { return snackBar(); },
                    [this] {
                        return SheetDocuments::forPlaylist(
                            services().songService(), services().playlistService(), m_playlist);
                    },
                    [this] { return m_playlist.name; }, this) {
    m_sheetOutput.setSet(
        [this] {
            return SheetDocuments::forPlaylist(services().songService(),
                                               services().playlistService(), m_playlist);
        },
        [this] { return m_playlist.name; }, true);
    // Every key is rewritten, which also closes the gaps that song deletions left. No load is
    // started: the cycle reads the order back, also the stored one after a failed write (the
    // change stamp moves with every write, failed ones too).
    connect(&m_songs, &SongListModel::reordered, this, [this] {
        services().playlistService().reorderPlaylistSongOrder(m_playlistId, m_songs.songs());
    });
}

void PlaylistSongs::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> PlaylistSongs::_loadData() {
    // Most loads find nothing written since the last one: then the rows shown are the stored
    // ones, and reading them again would only cost time five times a second.
    auto pendingStamp = whileAlive(services().songService().getChangeStamp());
    const std::optional<ChangeStamp> stamp = co_await pendingStamp;
    if (!stamp || *stamp == m_loadedStamp)
        co_return;

    // Both reads are issued together; a drop after this point writes behind them, and the
    // model then ignores these rows rather than put the old order back.
    const int dropsBeforeRead = m_songs.dropCount();
    auto pendingPlaylist = whileAlive(services().playlistService().getPlaylistById(m_playlistId));
    // Names only: the rows never show the markup.
    auto pendingSongs =
        whileAlive(services().songService().getSongTitlesByPlaylistId(m_playlistId));
    auto pendingMembers = whileAlive(services().playlistService().getMembers(m_playlistId));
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
            snackBar().show(QStringLiteral("プレイリストが見つかりません"));
            navigator().replace(RouteName::playlists);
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
    navigator().push(RouteName::viewPlaylistSong,
                     QVariantMap{{QStringLiteral("songId"), m_songs.songs().at(row).songId},
                                 {QStringLiteral("playlistId"), m_playlist.playlistId}});
}

void PlaylistSongs::editPlaylist() {
    navigator().push(RouteName::editPlaylist, m_playlistId);
}

void PlaylistSongs::openPlaylists() {
    navigator().replace(RouteName::playlists);
}

QString PlaylistSongs::chordProFileName() const {
    return SongFileTransfer::safeFileName(m_playlist.name) + QStringLiteral(".cho");
}

void PlaylistSongs::exportChordPro(const QString& path, int spelling) {
    runChordProExport(path, ChordSpelling(spelling));
}

QCoro::Task<> PlaylistSongs::runChordProExport(QString path, ChordSpelling spelling) {
    QPointer<PlaylistSongs> self(this);
    SnackBarHost& bar = snackBar();
    // Read afresh: the rows shown carry no markup, and the keys may have changed since.
    SongFileTransfer transfer(services().songService());
    auto pending = transfer.chordProSet(services().playlistService(), m_playlistId, spelling);
    const std::optional<QString> text = co_await pending;
    QString error;
    if (!text)
        error = QStringLiteral("プレイリストが見つかりません");
    else
        error = SongFileTransfer::writeChordProFile(path, *text);
    // The snack bar outlives the screen: the outcome is told even when the screen has closed.
    if (!error.isEmpty())
        bar.showError(error);
    else
        bar.show(QStringLiteral("「%1」に保存しました").arg(QFileInfo(path).fileName()));
    if (self)
        emit self->chordProExported();
}
