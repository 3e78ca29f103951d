#pragma once

#include "views/song_editor.h"

// The add screen: an empty form; saving creates the song on top of the list.
class NewSong : public SongEditor {
    Q_OBJECT
    QML_NAMED_ELEMENT(NewSongModel)

public:
    explicit NewSong(QObject* parent = nullptr);

    // The id the song will be stored under, made when the screen is.
    QString newSongId() const { return m_newSongId; }

    bool save() override;
    // Back to a new song list; typed text is dropped only after the question.
    Q_INVOKABLE void goHome();

private:
    const QString m_newSongId;
};
