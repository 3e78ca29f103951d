#pragma once

#include "models/playlist.h"
#include "views/screen_model.h"

#include <QVariantList>

class PlaylistService;

// The playlist list: every playlist in the user's order, reordered by dragging.
class PlaylistAll : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistAllModel)
    Q_PROPERTY(QVariantList playlists READ playlistsForView NOTIFY playlistsChanged)

public:
    explicit PlaylistAll(QObject* parent = nullptr);
    PlaylistAll(PlaylistService& playlistService, Navigator& navigator, SnackBarHost& snackBar,
                QObject* parent = nullptr);

    const PlaylistList& playlists() const { return m_playlists; }
    QVariantList playlistsForView() const;

    // A dropped row; `dropIndex` counts the list before the row is taken out. Stores the order.
    Q_INVOKABLE void onReorder(int oldIndex, int dropIndex);
    Q_INVOKABLE void openPlaylist(int row);
    Q_INVOKABLE void addPlaylist();
    Q_INVOKABLE void goHome();

signals:
    void playlistsChanged();

protected:
    QCoro::Task<> _loadData() override;

private:
    PlaylistService& m_playlistService;
    PlaylistList m_playlists;
};
