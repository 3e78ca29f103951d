#include "views/new_song.h"

#include "app/navigator.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_service.h"
#include "util/uuid_util.h"

NewSong::NewSong(QObject* parent)
    : NewSong(songService(), navigator(), snackBarHost(), parent) {}

NewSong::NewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                 QObject* parent)
    : SongEditor(navigator, snackBar, parent)
    , m_songService(songService)
    , m_newSongId(UuidUtil::createUuid()) {}

bool NewSong::save() {
    if (isWriting() || !validate())
        return false;
    return runWrite(
        [this] {
            return m_songService.createSong(m_newSongId, songName(), artistName(), source());
        },
        [this] {
            m_navigator.resetToHome();
            m_snackBar.show(QStringLiteral("追加しました"));
        });
}

void NewSong::goHome() {
    m_navigator.resetToHome();
}
