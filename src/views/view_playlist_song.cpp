#include "views/view_playlist_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/playlist_service.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_service.h"
#include "util/capo_shapes.h"

#include <QCoroFuture>

ViewPlaylistSong::ViewPlaylistSong(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::detail), parent)
    , m_sheet(this)
    , m_sheetOutput([this]() -> SnackBarHost& { return snackBar(); },
                    [this]() -> QCoro::Task<SheetDocument> {
                        co_return SheetDocument::forSong(m_song, int(m_relation.songKey),
                                                         m_playlist.name);
                    },
                    [this] { return m_song.songName; }, this) {
    // The whole set from its viewer: the same sheets as the set's own screen prints.
    m_sheetOutput.setSet(
        [this] {
            return SheetDocuments::forPlaylist(services().songService(),
                                               services().playlistService(), m_playlist);
        },
        [this] { return m_playlist.name; }, false);
    connect(&m_sheet, &ChordSheetPages::currentPageChanged, this,
            &ViewPlaylistSong::nextSongNoteChanged);
    connect(&m_sheet, &ChordSheetPages::pagesChanged, this, &ViewPlaylistSong::nextSongNoteChanged);
    // Past the last page the next song of the playlist, before the first the previous one.
    connect(&m_sheet, &ChordSheetPages::pastLastPage, this, [this] { openNextSong(); });
    connect(&m_sheet, &ChordSheetPages::beforeFirstPage, this, [this] { openPreviousSong(); });
    // Keys pressed on the viewer this one replaced act first; keys pressed once this one is
    // leaving wait for the next.
    m_sheet.setKeyHandOver(
        [this] { return pageKeyRelay().take(relayTarget(m_songId, m_playlistId)); },
        [](PageKey key) { pageKeyRelay().add(key); });
    // A key pressed on the viewer before this one after it handed over.
    connect(&pageKeyRelay(), &PageKeyRelay::keyAdded, this, [this](const QString& target) {
        if (target == relayTarget(m_songId, m_playlistId))
            m_sheet.applyWaitingKeys();
    });
}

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
    auto pendingSong = whileAlive(services().songService().getSongById(m_songId));
    auto pendingPlaylist = whileAlive(services().playlistService().getPlaylistById(m_playlistId));
    const std::optional<Song> song = co_await pendingSong;
    if (!song)
        co_return;
    const std::optional<Playlist> playlist = co_await pendingPlaylist;
    if (!playlist)
        co_return;
    // Deleted meanwhile: back to the set, or to the list when the set went too.
    if (song->isEmpty() || playlist->isEmpty()) {
        snackBar().show(playlist->isEmpty() ? QStringLiteral("プレイリストが見つかりません")
                                            : QStringLiteral("曲が見つかりません"));
        if (playlist->isEmpty())
            navigator().replace(RouteName::playlists);
        else
            navigator().replace(RouteName::playlistSongs, m_playlistId);
        co_return;
    }
    auto pendingRelation =
        whileAlive(services().relateSongToPlaylistService().getRelation(m_playlistId, m_songId));
    const std::optional<RelateSongToPlaylist> relation = co_await pendingRelation;
    if (!relation)
        co_return;
    // The nearest members above and below: a deleted song leaves a gap in the keys.
    auto pendingPrevious = whileAlive(
        services().songService().getPreviousSongInPlaylist(m_playlistId, relation->itemSort));
    auto pendingNext = whileAlive(
        services().songService().getNextSongInPlaylist(m_playlistId, relation->itemSort));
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
    m_capo = storedCapo();
    emit capoChanged();
    suggestCapo();
    emit loaded();
    getChords();
    // Only for the note on the last page: read after the pages are out, and a failure (the
    // song left the playlist meanwhile) leaves the shift unshown.
    if (m_nextSong.isEmpty())
        co_return;
    try {
        auto pendingNextRelation = whileAlive(
            services().relateSongToPlaylistService().getRelation(m_playlistId, m_nextSong.songId));
        const std::optional<RelateSongToPlaylist> nextRelation = co_await pendingNextRelation;
        if (!nextRelation)
            co_return;
        m_nextRelation = *nextRelation;
        emit nextSongNoteChanged();
    } catch (const std::exception&) {
    }
}

QString ViewPlaylistSong::signedShift(int keyShift) {
    if (keyShift == 0)
        return {};
    return (keyShift > 0 ? QStringLiteral("+") : QString()) + QString::number(keyShift);
}

QString ViewPlaylistSong::nextSongNote() const {
    if (m_nextSong.isEmpty() || m_sheet.pageCount() == 0 ||
        m_sheet.currentPage() != m_sheet.pageCount() - 1)
        return {};
    const QString shift = signedShift(int(m_nextRelation.songKey));
    return QStringLiteral("次の曲: ") + m_nextSong.songName +
           (shift.isEmpty() ? QString() : QStringLiteral("  ") + shift);
}

QString ViewPlaylistSong::relayTarget(const QString& songId, const QString& playlistId) {
    return songId + QLatin1Char('\n') + playlistId;
}

void ViewPlaylistSong::getChords() {
    m_sheet.layOut(m_song.source, int(m_relation.songKey));
}

void ViewPlaylistSong::setKeyShift(int keyShift) {
    const int kept = qBound(minKey, keyShift, maxKey);
    if (kept == m_keyShift)
        return;
    m_keyShift = kept;
    emit keyShiftChanged();
    suggestCapo();
}

int ViewPlaylistSong::storedCapo() const {
    return CapoShapes::capoFor(m_relation.capo, m_song.source);
}

void ViewPlaylistSong::setCapo(int capo) {
    const int kept = qBound(minCapo, capo, maxCapo);
    if (kept == m_capo)
        return;
    m_capo = kept;
    emit capoChanged();
}

void ViewPlaylistSong::suggestCapo() {
    const QStringList chords = ChordNotation::chordsOf(m_song.source);
    const MusicKey key = ChordNotation::songKeys(m_song.source).key;
    const CapoShapes::Suggestion suggestion = CapoShapes::suggestCapo(chords, m_keyShift, key);
    QString text;
    if (suggestion.openShapes > 0) {
        text = suggestion.capo == 0 ? QStringLiteral("おすすめ: カポなし")
                                    : QStringLiteral("おすすめ: カポ %1（%2 フォーム）")
                                          .arg(suggestion.capo)
                                          .arg(suggestion.shapeKey.name());
    }
    if (suggestion.capo == m_suggestedCapo && text == m_capoSuggestionText)
        return;
    m_suggestedCapo = suggestion.capo;
    m_capoSuggestionText = text;
    emit capoSuggestionChanged();
}

void ViewPlaylistSong::saveKey() {
    emit keyDialogCloseRequested();
    // The capo is written as chosen only once it differs from what the viewer opened with:
    // until then the set keeps following the song's own {capo}.
    const std::optional<qint64> capo =
        m_capo == storedCapo() ? m_relation.capo : std::optional<qint64>(m_capo);
    // The new viewer opens once both are stored; after a failure this one stays, with the
    // stored values back in the dialog.
    runWrite(
        [this, capo] {
            return services().relateSongToPlaylistService().updateSongKeyAndCapo(
                m_playlistId, m_songId, m_keyShift, capo);
        },
        [this] { openSong(m_songId); },
        [this] {
            setKeyShift(int(m_relation.songKey));
            setCapo(storedCapo());
        });
}

void ViewPlaylistSong::cancelKey() {
    setKeyShift(int(m_relation.songKey));
    setCapo(storedCapo());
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
    // Keys pressed from now on are for the new viewer.
    pageKeyRelay().expect(relayTarget(songId, m_playlistId));
    m_sheet.setLeaving();
    navigator().replace(RouteName::viewPlaylistSong,
                        QVariantMap{{QStringLiteral("songId"), songId},
                                    {QStringLiteral("playlistId"), m_playlistId}});
}

void ViewPlaylistSong::openPlaylistSongs() {
    navigator().replace(RouteName::playlistSongs, m_playlistId);
}
