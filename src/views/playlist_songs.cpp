#include "views/playlist_songs.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "lists/told_apart.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/key_shift.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

PlaylistSongs::PlaylistSongs(QObject* parent)
    // Repeating, but each load first waits for a change notice (see _loadData): the cycle
    // starts and stops with the screen as before, and sleeps in between.
    : ScreenModel(LoadPolicy::repeating(ScreenPause::list), parent)
    , m_songs(this)
    , m_sheetOutput([this]() -> SnackBarHost& { return snackBar(); },
                    [this] {
                        return SheetDocuments::forPlaylist(services().setDao(),
                                                           m_playlist.playlistId);
                    },
                    [this] { return m_playlist.name; }, this) {
    m_sheetOutput.setSet(
        [this] { return SheetDocuments::forPlaylist(services().setDao(), m_playlist.playlistId); },
        [this] { return m_playlist.name; }, true);
    // Every key is rewritten, which also closes the gaps that song deletions left. The change
    // notice brings the stored order back; after a failure that touched nothing, so does this.
    connect(&m_songs, &SongListModel::reordered, this, [this] {
        afterWrite(
            services().playlistService().reorderPlaylistSongOrder(m_playlistId, m_songs.songs()),
            {}, [this] {
                m_changed = true;
                wake();
            });
    });
}

void PlaylistSongs::listen() {
    if (std::exchange(m_listening, true))
        return;
    DatabaseProvider& db = services().databaseProvider();
    connect(&db, &DatabaseProvider::tablesChanged, this,
            [this](const QStringList& tables) { noticeTables(tables); });
    db.watchForOutsideChanges();
    // A covered screen ends its wait, so that its cycle stops; a pull reads at once.
    connect(this, &ScreenModel::activeChanged, this, [this] {
        if (!isActive())
            wake();
    });
    connect(this, &ScreenModel::refreshingChanged, this, [this] {
        if (isRefreshing()) {
            m_changed = true;
            wake();
        }
    });
}

void PlaylistSongs::noticeTables(const QStringList& tables) {
    static const QStringList setTables = {QStringLiteral("playlists"),
                                          QStringLiteral("relate_song_to_playlist"),
                                          QStringLiteral("songs")};
    for (const QString& table : tables) {
        if (setTables.contains(table)) {
            m_changed = true;
            wake();
            return;
        }
    }
}

void PlaylistSongs::wake() {
    if (std::shared_ptr<QPromise<void>> waiting = std::exchange(m_wake, nullptr))
        waiting->finish();
}

void PlaylistSongs::takeArgument(const QVariant& argument) {
    m_playlistId = argument.toString();
}

QCoro::Task<> PlaylistSongs::_loadData() {
    listen();
    if (!m_changed && isActive() && !isRefreshing()) {
        // Nothing to read until the storage tells of a change: the load waits on a promise,
        // which no timer touches, so an idle screen never wakes the program.
        QPointer<PlaylistSongs> self(this);
        auto waiting = std::make_shared<QPromise<void>>();
        waiting->start();
        m_wake = waiting;
        QFuture<void> woken = waiting->future();
        co_await woken;
        if (!self)
            co_return;
    }
    // Woken because the screen is covered: its cycle ends, and starts again when it is shown.
    if (!m_changed)
        co_return;
    m_changed = false;

    // A drop after this point writes behind the read, and the model then ignores these rows
    // rather than put the old order back.
    const int dropsBeforeRead = m_songs.dropCount();
    // Names only: the rows never show the markup.
    auto pendingSet = whileAlive(services().setDao().getSet(m_playlistId, SetDao::Content::Titles));
    std::optional<PlaylistSet> set;
    try {
        set = co_await pendingSet;
    } catch (...) {
        m_changed = true; // read again at the next load
        throw;
    }
    if (!set)
        co_return;
    const Playlist* playlist = &set->playlist;
    if (playlist->isEmpty()) {
        // Deleted meanwhile. Only the shown screen leaves, once; a covered one leaves when it
        // is shown again.
        if (isActive() && !m_left) {
            m_left = true;
            snackBar().show(tr("プレイリストが見つかりません"));
            navigator().replace(RouteName::playlists);
        }
        co_return;
    }
    QHash<QString, qint64> keys;
    for (const SetEntry& entry : set->entries)
        keys.insert(entry.song.songId, entry.songKey);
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
    m_songs.setSongs(set->songs(), dropsBeforeRead);
    auto pendingDetails =
        whileAlive(ToldApart::songDetails(services().songService(), set->songs()));
    const std::optional<QHash<QString, QString>> details = co_await pendingDetails;
    if (details)
        m_songs.setDetails(*details);
}

QString PlaylistSongs::keyShiftText(int row) const {
    if (row < 0 || row >= m_songs.rowCount())
        return {};
    return KeyShift::signedShift(int(m_keys.value(m_songs.songs().at(row).songId)));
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
    auto pending = transfer.chordProSet(services().setDao(), m_playlistId, spelling);
    const std::optional<QString> text = co_await pending;
    QString error;
    if (!text)
        error = tr("プレイリストが見つかりません");
    else
        error = SongFileTransfer::writeChordProFile(path, *text);
    // The snack bar outlives the screen: the outcome is told even when the screen has closed.
    if (!error.isEmpty())
        bar.showError(error);
    else
        bar.show(tr("「%1」に保存しました").arg(QFileInfo(path).fileName()));
    if (self)
        emit self->chordProExported();
}
