#pragma once

#include "views/screen_model.h"
#include "lists/search_filter_model.h"
#include "lists/song_list_model.h"

// The song list, the start screen: every song in the user's order, reordered by dragging.
// A search narrows the shown rows to the songs whose name or artist holds the typed text;
// the narrowed list cannot be reordered.
class Home : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeModel)
    Q_PROPERTY(SongListModel* songs READ songs CONSTANT)
    // The songs as the search shows them; the text typed is its searchText.
    Q_PROPERTY(SearchFilterModel* found READ found CONSTANT)

public:
    explicit Home(QObject* parent = nullptr);

    SongListModel* songs() { return &m_songs; }
    SearchFilterModel* found() { return &m_found; }

    // `row` counts the rows of the full list.
    Q_INVOKABLE void openSong(int row);
    // `row` counts the rows that the search shows.
    Q_INVOKABLE void openFoundSong(int row);
    Q_INVOKABLE void addSong();
    Q_INVOKABLE void openPlaylists();

protected:
    QCoro::Task<> _loadData() override;

private:
    SongListModel m_songs;
    SearchFilterModel m_found;
};
