#include "views/view_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_service.h"

#include <QCoroFuture>

ViewSong::ViewSong(QObject* parent)
    : ScreenModel(LoadPolicy::once(ScreenPause::detail), parent)
    , m_sheet(this) {}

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
