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

    // A dropped row. `newIndex` is the drop position as the list reports it: moving down, it
    // counts the list before the dragged row is taken out. Stores the whole new order.
    Q_INVOKABLE void onReorder(int oldIndex, int newIndex);

    Q_INVOKABLE void openSong(int row);
    Q_INVOKABLE void addSong();
    Q_INVOKABLE void openPlaylists();

protected:
    QCoro::Task<> _loadData() override;

private:
    SongService& m_songService;
    SongListModel m_songs;
};
