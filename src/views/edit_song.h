#pragma once

#include "models/song.h"
#include "views/song_editor.h"

// The edit screen of one stored song. The fields take the song's texts once, when the load has
// finished; after that they hold what the user types.
class EditSong : public SongEditor {
    Q_OBJECT
    QML_NAMED_ELEMENT(EditSongModel)
    // The held song's name: empty until the load has finished.
    Q_PROPERTY(QString title READ title NOTIFY songChanged)

public:
    explicit EditSong(QObject* parent = nullptr);

    QString songId() const { return m_songId; }
    const Song& song() const { return m_song; }
    QString title() const { return m_song.songName; }

    bool save() override;
    // The viewer of the held song in place of this screen; unsaved changes are dropped only
    // after the question.
    Q_INVOKABLE void view();
    // The confirmed deletion: the song and its memberships go, and once that is stored a new song
    // list is shown. A failed deletion leaves the screen as it is.
    Q_INVOKABLE void deleteSong();

signals:
    void songChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    QString m_songId;
    Song m_song;
};
