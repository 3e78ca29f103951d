#pragma once

#include "models/playlist.h"
#include "views/playlist_editor.h"

// The edit screen of one stored playlist: renames it, changes its songs and their order, or
// deletes it. The name field takes the stored name once, when the load has finished.
class EditPlaylist : public PlaylistEditor {
    Q_OBJECT
    QML_NAMED_ELEMENT(EditPlaylistModel)
    // The held playlist's name: empty until loaded, and it does not follow the typing.
    Q_PROPERTY(QString title READ title NOTIFY playlistChanged)

public:
    explicit EditPlaylist(QObject* parent = nullptr);

    QString playlistId() const { return m_playlistId; }
    const Playlist& playlist() const { return m_playlist; }
    QString title() const { return m_playlist.name; }

    // Stores the name and the chosen songs and, once they are stored, returns to the screen
    // beneath. Refused, without a write, until the stored playlist has been read (there is
    // nothing to update yet) and while an earlier save is still being written.
    bool save() override;
    // The playlist's songs screen in place of this one; unsaved changes are dropped.
    Q_INVOKABLE void openPlaylistSongs();
    // The confirmed deletion: the playlist and its memberships go, and once that is stored the
    // bottom screen of the stack is shown. A failed deletion leaves the screen as it is.
    Q_INVOKABLE void deletePlaylist();

signals:
    void playlistChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    QString m_playlistId;
    Playlist m_playlist;
};
