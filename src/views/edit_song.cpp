/*
 * Reads one song by the id given to takeArgument(), fills the inherited form from it once, and
 * sends the form or a deletion back through the song service. Leaving the screen happens in the
 * callbacks that follow a stored write, and there markSaved() comes before the navigator call, so
 * that the form no longer counts as changed when the screen goes.
 */
#include "views/edit_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_service.h"

#include <QCoroFuture>

EditSong::EditSong(QObject* parent)
    : SongEditor(LoadPolicy::once(ScreenPause::detail), parent) {}

void EditSong::takeArgument(const QVariant& argument) {
    m_songId = argument.toString();
}

QCoro::Task<> EditSong::_loadData() {
    auto pending = whileAlive(services().songService().getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    m_song = *song;
    emit songChanged();
    loadSong(*song);
    // Has to follow loadSong(): the form now holds the stored texts, and these are what counts as
    // saved.
    markSaved();
}

bool EditSong::save() {
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] {
            // The held sort key keeps the song in its place in the list.
            Song edited = formSong(m_song);
            edited.songId = m_songId;
            return services().songService().updateSong(edited);
        },
        [this] {
            markSaved();
            navigator().replace(RouteName::viewSong, m_song.songId);
            snackBar().show(tr("更新しました"));
        });
}

void EditSong::view() {
    navigator().replace(RouteName::viewSong, m_song.songId);
}

void EditSong::deleteSong() {
    runWrite([this] { return services().songService().deleteSong(m_songId); },
             [this] {
                 // Deleted as confirmed: nothing is left to save.
                 markSaved();
                 navigator().resetToHome();
             });
}
