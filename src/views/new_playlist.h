#pragma once

#include "views/playlist_editor.h"

// The add screen: an empty name and no songs; saving creates the playlist on top of the list.
class NewPlaylist : public PlaylistEditor {
    Q_OBJECT
    QML_NAMED_ELEMENT(NewPlaylistModel)

public:
    explicit NewPlaylist(QObject* parent = nullptr);

    // The id the playlist will be stored under, made when the screen is.
    QString newPlaylistId() const { return m_newPlaylistId; }

    // Every opening reads the songs again; until they arrive the chooser shows the last ones.
    void showSongCheckList() override;
    bool save() override;
    // Back to the playlist list; what was typed or chosen is dropped.
    Q_INVOKABLE void openPlaylists();

private:
    QCoro::Task<> readSongChoices();

    const QString m_newPlaylistId;
};
