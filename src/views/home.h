#pragma once

#include "views/screen_model.h"
#include "views/song_list_model.h"

class SongService;

// The song list, the start screen: every song in the user's order, reordered by dragging.
class Home : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeModel)
    Q_PROPERTY(SongListModel* songs READ songs CONSTANT)

public:
    explicit Home(QObject* parent = nullptr);
    Home(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
         QObject* parent = nullptr);

    SongListModel* songs() { return &m_songs; }

    Q_INVOKABLE void openSong(int row);
    Q_INVOKABLE void addSong();
    Q_INVOKABLE void openPlaylists();

protected:
    QCoro::Task<> _loadData() override;

private:
    SongService& m_songService;
    SongListModel m_songs;
};
