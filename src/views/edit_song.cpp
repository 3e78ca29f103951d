#include "views/edit_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QPointer>

EditSong::EditSong(QObject* parent)
    : EditSong(songService(), navigator(), snackBarHost(), parent) {}

EditSong::EditSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                   QObject* parent)
    : SongEditor(navigator, snackBar, LoadPolicy::once(ScreenPause::detail), parent)
    , m_songService(songService) {}

void EditSong::takeArgument(const QVariant& argument) {
    m_songId = argument.toString();
}

QCoro::Task<> EditSong::_loadData() {
    auto pending = whileAlive(m_songService.getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    m_song = *song;
    emit songChanged();
    loadNames(song->songName, song->artistName);
    setSource(song->source);
}

bool EditSong::save() {
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] {
            // The held sort key keeps the song in its place in the list.
            return m_songService.updateSong(m_songId, songName(), artistName(), source(),
                                            m_song.itemSort);
        },
        [this] {
            m_navigator.replace(RouteName::viewSong, m_song.songId);
            m_snackBar.show(QStringLiteral("更新しました"));
        });
}

void EditSong::view() {
    m_navigator.replace(RouteName::viewSong, m_song.songId);
}

void EditSong::deleteSong() {
    runWrite([this] { return m_songService.deleteSong(m_songId); },
             [this] { m_navigator.resetToHome(); });
}
