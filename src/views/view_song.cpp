#include "views/view_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QPointer>

ViewSong::ViewSong(QObject* parent)
    : ViewSong(songService(), navigator(), snackBarHost(), parent) {}

ViewSong::ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                   QObject* parent)
    : ChordSheetViewer(navigator, snackBar, LoadPolicy::once(ScreenPause::detail), parent)
    , m_songService(songService)
    , m_sheetOutput(
          snackBar,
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
