#include "views/view_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"

#include <QCoroFuture>
#include <QFileInfo>

ViewSong::ViewSong(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::detail), parent)
    , m_sheet(this)
    , m_sheetOutput(
          [this]() -> SnackBarHost& { return snackBar(); },
          [this]() -> QCoro::Task<SheetDocument> { co_return SheetDocument::forSong(m_song); },
          [this] { return m_song.songName; }, this) {}

void ViewSong::takeArgument(const QVariant& argument) {
    m_songId = argument.toString();
}

QString ViewSong::title() const {
    QStringList parts{m_song.songName, m_song.artistName};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

QCoro::Task<> ViewSong::_loadData() {
    auto pending = whileAlive(services().songService().getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    if (song->isEmpty()) {
        // Deleted meanwhile: back to the list rather than an empty sheet.
        snackBar().show(QStringLiteral("曲が見つかりません"));
        navigator().resetToHome();
        co_return;
    }
    m_song = *song;
    emit songChanged();
    getChords();
}

void ViewSong::getChords() {
    m_sheet.layOut(m_song.source, 0);
}

void ViewSong::goHome() {
    navigator().resetToHome();
}

void ViewSong::edit() {
    navigator().push(RouteName::editSong, m_songId);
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
    snackBar().show(QStringLiteral("「%1」に保存しました").arg(QFileInfo(path).fileName()));
}
