/*
 * Ties the list model to the screen's loads and navigation: _loadData() fills the model that QML
 * reads, and openPlaylist() looks up its row there.
 */
#pragma once

#include "models/playlist.h"
#include "lists/playlist_list_model.h"
#include "views/screen_model.h"

// The playlist list: every playlist in the user's order, reordered by dragging.
class PlaylistAll : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistAllModel)
    Q_PROPERTY(PlaylistListModel* playlists READ playlists CONSTANT)

public:
    explicit PlaylistAll(QObject* parent = nullptr);

    PlaylistListModel* playlists() { return &m_playlists; }
    Q_INVOKABLE void openPlaylist(int row);
    Q_INVOKABLE void addPlaylist();
    Q_INVOKABLE void goHome();

protected:
    QCoro::Task<> _loadData() override;

private:
    // Held by value, so the pointer given to QML is valid as long as the screen.
    PlaylistListModel m_playlists;
};
