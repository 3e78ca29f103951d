#include "views/view_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_file_transfer.h"
#include "services/song_service.h"
#include "util/chordpro.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

ViewSong::ViewSong(QObject* parent)
    : ViewSong(songService(), navigator(), snackBarHost(), parent) {}

ViewSong::ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                   QObject* parent)
    : ChordSheetViewer(navigator, snackBar, LoadPolicy::once(ScreenPause::detail), parent)
    , m_songService(songService) {}

void ViewSong::takeArgument(const QVariant& argument) {
    m_songId = argument.toString();
}

QString ViewSong::title() const {
    QStringList parts{m_song.songName, m_song.artistName};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

QCoro::Task<> ViewSong::_loadData() {
    auto pending = whileAlive(m_songService.getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    if (song->isEmpty()) {
        // Deleted meanwhile: back to the list rather than an empty sheet.
        m_snackBar.show(QStringLiteral("曲が見つかりません"));
        m_navigator.resetToHome();
        co_return;
    }
    m_song = *song;
    emit songChanged();
    getChords();
}

void ViewSong::getChords() {
    layOut(m_song.source, 0);
}

void ViewSong::goHome() {
    m_navigator.resetToHome();
}

void ViewSong::edit() {
    m_navigator.push(RouteName::editSong, m_songId);
}

QString ViewSong::chordProFileName() const {
    return SongFileTransfer::safeFileName(m_song.songName) + QStringLiteral(".cho");
}

void ViewSong::exportChordPro(const QString& path) {
    // Nothing to write before the song has loaded.
    if (m_song.isEmpty())
        return;
    const QString error = SongFileTransfer::writeChordProFile(
        path, ChordPro::write(m_song.songName, m_song.artistName, m_song.source));
    if (!error.isEmpty()) {
        m_snackBar.showError(error);
        return;
    }
    m_snackBar.show(QStringLiteral("「%1」に保存しました").arg(QFileInfo(path).fileName()));
}
