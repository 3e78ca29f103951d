#include "views/view_song.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/relate_song_to_playlist_service.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/capo_shapes.h"
#include "util/chord_display.h"
#include "util/chordpro.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QJSValue>

ViewSong::ViewSong(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::detail), parent)
    , m_sheet(this)
    , m_sheetOutput([this]() -> SnackBarHost& { return snackBar(); },
                    [this]() -> QCoro::Task<SheetDocument> {
                        co_return SheetDocument::forSong(m_song, int(m_relation.songKey),
                                                         m_set.playlist.name);
                    },
                    [this] { return m_song.songName; }, this) {
    connect(&m_sheet, &ChordSheetPages::currentPageChanged, this, &ViewSong::nextSongNoteChanged);
    connect(&m_sheet, &ChordSheetPages::pagesChanged, this, &ViewSong::nextSongNoteChanged);
    // Past the last page the next song of the set, before the first the previous one.
    connect(&m_sheet, &ChordSheetPages::pastLastPage, this, [this] { openNextSong(); });
    connect(&m_sheet, &ChordSheetPages::beforeFirstPage, this,
            [this](bool toEnd) { openPreviousSong(toEnd); });
    connect(&appSettings(), &AppSettings::languageChanged, this, [this] {
        emit nextSongNoteChanged();
        suggestCapo();
    });
}

void ViewSong::takeArgument(const QVariant& given) {
    // From QML the argument arrives as a JavaScript value.
    const QVariant argument = given.metaType() == QMetaType::fromType<QJSValue>()
                                  ? given.value<QJSValue>().toVariant()
                                  : given;
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap ids = argument.toMap();
        m_songId = ids.value(QStringLiteral("songId")).toString();
        m_playlistId = ids.value(QStringLiteral("playlistId")).toString();
        if (!m_playlistId.isEmpty()) {
            // The whole set from its viewer: the same sheets as the set's own screen prints.
            m_sheetOutput.setSet(
                [this] { return SheetDocuments::forPlaylist(services().setDao(), m_playlistId); },
                [this] { return m_set.playlist.name; }, false);
            emit inSetChanged();
        }
    } else {
        m_songId = argument.toString();
    }
}

QString ViewSong::title() const {
    QStringList parts{m_song.songName, m_song.artistName, m_set.playlist.name};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

void ViewSong::listen() {
    if (std::exchange(m_listening, true))
        return;
    // What another screen or program stores shows here too; a covered viewer reads when it is
    // shown again, so that only the shown screen ever navigates.
    connect(&services().databaseProvider(), &DatabaseProvider::tablesChanged, this, [this] {
        if (isActive())
            reload();
        else
            m_stale = true;
    });
    connect(this, &ScreenModel::activeChanged, this, [this] {
        if (isActive() && std::exchange(m_stale, false))
            reload();
    });
}

QCoro::Task<> ViewSong::_loadData() {
    listen();
    if (inSet()) {
        auto load = loadSet();
        co_await load;
    } else {
        auto load = loadSong();
        co_await load;
    }
}

QCoro::Task<> ViewSong::loadSong() {
    auto pending = whileAlive(services().songService().getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    if (song->isEmpty()) {
        // Deleted meanwhile: back to the list rather than an empty sheet.
        snackBar().show(tr("曲が見つかりません"));
        navigator().resetToHome();
        co_return;
    }
    m_song = *song;
    emit songChanged();
    getChords();
}

QCoro::Task<> ViewSong::loadSet() {
    // One read for the whole set: a song change later reads nothing.
    auto pending = whileAlive(services().setDao().getSet(m_playlistId));
    const std::optional<PlaylistSet> set = co_await pending;
    if (!set)
        co_return;
    // Deleted meanwhile: back to the set, or to the list when the set went too.
    if (set->isEmpty()) {
        snackBar().show(tr("プレイリストが見つかりません"));
        navigator().replace(RouteName::playlists);
        co_return;
    }
    const bool first = m_index < 0;
    // A set that holds the song twice: the place shown stays, when the song is still there.
    const QString wanted = first ? m_songId : m_song.songId;
    const int index =
        !first && m_index < set->entries.size() && set->entries[m_index].song.songId == wanted
            ? m_index
            : set->indexOf(wanted);
    if (index < 0) {
        snackBar().show(tr("曲が見つかりません"));
        navigator().replace(RouteName::playlistSongs, m_playlistId);
        co_return;
    }
    const SetEntry shown = first ? SetEntry{} : m_set.entries[m_index];
    m_set = *set;
    m_index = index;
    takeEntry(!first && m_editingKey && shown.song.songId == m_song.songId);
    // Read again (another program wrote, say): the same song stays on its page, laid out anew
    // only when what it shows changed.
    if (first || shown.song.source != m_song.source || shown.songKey != m_relation.songKey ||
        shown.capo != m_relation.capo)
        getChords();
}

void ViewSong::takeEntry(bool keepChoice) {
    const SetEntry& entry = m_set.entries[m_index];
    m_song = entry.song;
    m_relation = {entry.song.songId, m_set.playlist.playlistId, entry.songKey, entry.position,
                  entry.capo};
    // What the player is choosing in the open key dialog stays.
    if (!keepChoice) {
        m_keyShift = int(entry.songKey);
        emit keyShiftChanged();
        m_capo = storedCapo();
        emit capoChanged();
    }
    suggestCapo();
    emit songChanged();
    emit nextSongNoteChanged();
}

void ViewSong::showEntry(int index, bool atEnd) {
    m_index = index;
    takeEntry();
    m_sheet.showSong(m_song.source, int(m_relation.songKey), atEnd, capoOfSet());
}

Song ViewSong::previousSong() const {
    if (m_index <= 0)
        return {};
    return m_set.entries[m_index - 1].song;
}

Song ViewSong::nextSong() const {
    if (m_index < 0 || m_index + 1 >= m_set.entries.size())
        return {};
    return m_set.entries[m_index + 1].song;
}

RelateSongToPlaylist ViewSong::nextRelation() const {
    if (m_index < 0 || m_index + 1 >= m_set.entries.size())
        return {};
    const SetEntry& next = m_set.entries[m_index + 1];
    return {next.song.songId, m_set.playlist.playlistId, next.songKey, next.position};
}

QString ViewSong::nextSongNote() const {
    const Song next = nextSong();
    if (next.isEmpty() || m_sheet.pageCount() == 0 ||
        m_sheet.currentPage() != m_sheet.pageCount() - 1)
        return {};
    const QString shift = KeyShift::signedShift(int(nextRelation().songKey));
    return tr("次の曲: %1").arg(next.songName) +
           (shift.isEmpty() ? QString() : QStringLiteral("  ") + shift);
}

void ViewSong::getChords() {
    m_sheet.layOut(m_song.source, int(m_relation.songKey), capoOfSet());
}

void ViewSong::setKeyShift(int keyShift) {
    const int kept = qBound(minKey, keyShift, maxKey);
    if (kept == m_keyShift)
        return;
    m_keyShift = kept;
    emit keyShiftChanged();
    suggestCapo();
}

int ViewSong::capoOfSet() const {
    return m_relation.capo ? int(*m_relation.capo) : -1;
}

int ViewSong::storedCapo() const {
    return CapoShapes::capoFor(m_relation.capo, m_song.source);
}

void ViewSong::setCapo(int capo) {
    const int kept = qBound(minCapo, capo, maxCapo);
    if (kept == m_capo)
        return;
    m_capo = kept;
    emit capoChanged();
}

void ViewSong::suggestCapo() {
    const QStringList chords = ChordNotation::chordsOf(m_song.source);
    const MusicKey key = ChordNotation::songKeys(m_song.source).key;
    const CapoShapes::Suggestion suggestion = CapoShapes::suggestCapo(chords, m_keyShift, key);
    QString text;
    if (suggestion.openShapes > 0) {
        text = suggestion.capo == 0 ? tr("おすすめ: カポなし")
                                    : tr("おすすめ: カポ %1（%2 フォーム）")
                                          .arg(suggestion.capo)
                                          .arg(suggestion.shapeKey.name());
    }
    if (suggestion.capo == m_suggestedCapo && text == m_capoSuggestionText)
        return;
    m_suggestedCapo = suggestion.capo;
    m_capoSuggestionText = text;
    emit capoSuggestionChanged();
}

void ViewSong::saveKey() {
    emit keyDialogCloseRequested();
    if (!inSet() || m_index < 0)
        return;
    // The capo is written as chosen only once it differs from what the viewer shows: until then
    // the set keeps following the song's own {capo}.
    const std::optional<qint64> capo =
        m_capo == storedCapo() ? m_relation.capo : std::optional<qint64>(m_capo);
    // The song is laid out in the new shift once both are stored; after a failure it stays as
    // it was, with the stored values back in the dialog.
    const QString songId = m_song.songId;
    const int shift = m_keyShift;
    runWrite(
        [this, songId, shift, capo] {
            return services().relateSongToPlaylistService().updateSongKeyAndCapo(
                m_playlistId, songId, shift, capo);
        },
        [this, songId, shift, capo] {
            // What is stored is that song's in every entry: a song twice in a set has one.
            for (SetEntry& entry : m_set.entries) {
                if (entry.song.songId == songId) {
                    entry.songKey = shift;
                    entry.capo = capo;
                }
            }
            if (m_song.songId != songId)
                return;
            takeEntry();
            getChords();
        },
        [this] {
            setKeyShift(int(m_relation.songKey));
            setCapo(storedCapo());
        });
}

void ViewSong::setShownKey(const QString& key) {
    if (m_song.isEmpty())
        return;
    const MusicKey written = ChordDisplay::writtenKey(m_song.source, MusicKey::parse(key),
                                                      int(m_relation.songKey), capoOfSet());
    Song song = m_song;
    song.source = ChordDisplay::withKey(song.source, written);
    if (song.source == m_song.source)
        return;
    runWrite([this, song] { return services().songService().updateSong(song); },
             [this, song] {
                 for (SetEntry& entry : m_set.entries) {
                     if (entry.song.songId == song.songId)
                         entry.song.source = song.source;
                 }
                 if (m_song.songId != song.songId)
                     return;
                 m_song.source = song.source;
                 getChords();
             });
}

void ViewSong::cancelKey() {
    setKeyShift(int(m_relation.songKey));
    setCapo(storedCapo());
    emit keyDialogCloseRequested();
}

bool ViewSong::openNextSong() {
    if (!inSet() || m_index < 0 || m_index + 1 >= m_set.entries.size())
        return false;
    showEntry(m_index + 1, false);
    return true;
}

bool ViewSong::openPreviousSong(bool atEnd) {
    if (!inSet() || m_index <= 0)
        return false;
    showEntry(m_index - 1, atEnd);
    return true;
}

void ViewSong::openPlaylistSongs() {
    navigator().replace(RouteName::playlistSongs, m_playlistId);
}

void ViewSong::goHome() {
    navigator().resetToHome();
}

void ViewSong::edit() {
    navigator().push(RouteName::editSong, songId());
}

QString ViewSong::chordProFileName() const {
    return SongFileTransfer::safeFileName(m_song.songName) + QStringLiteral(".cho");
}

void ViewSong::exportChordPro(const QString& path) {
    // Nothing to write before the song has loaded.
    if (m_song.isEmpty())
        return;
    const QString error = SongFileTransfer::writeChordProFile(
        path, ChordPro::write(m_song.songName, m_song.artistName, m_song.source, 0,
                              ChordSpelling::Sharps, m_song.songId));
    if (!error.isEmpty()) {
        snackBar().showError(error);
        return;
    }
    snackBar().show(tr("「%1」に保存しました").arg(QFileInfo(path).fileName()));
}
