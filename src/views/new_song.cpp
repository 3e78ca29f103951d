/*
 * Creates one song from the shared form under an id fixed in the constructor, then resets to home
 * with a snack bar.
 */
#include "views/new_song.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/app_services.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

NewSong::NewSong(QObject* parent)
    : SongEditor(LoadPolicy::once(std::chrono::milliseconds{0}), parent)
    , m_newSongId(UuidUtil::createUuid()) {}

bool NewSong::save() {
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] { return services().songService().createSong(formSong(Song{m_newSongId})); },
        [this] {
            // Comes before the navigation, so the form is already marked saved when the screen is
            // left.
            markSaved();
            navigator().resetToHome();
            snackBar().show(tr("追加しました"));
        });
}

void NewSong::goHome() {
    navigator().resetToHome();
}
