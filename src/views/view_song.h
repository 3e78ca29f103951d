#pragma once

#include "models/song.h"
#include "views/chord_sheet_viewer.h"

class SongService;

// The song viewer: one song's chord sheet as pages in its stored key, turned by the arrow
// buttons and keys.
class ViewSong : public ChordSheetViewer {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewSongModel)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString chordProFileName READ chordProFileName NOTIFY songChanged)

public:
    explicit ViewSong(QObject* parent = nullptr);
    ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
             QObject* parent = nullptr);

    QString songId() const { return m_songId; }
    const Song& song() const { return m_song; }
    QString title() const;

    // Lays out the held song for the window as it is now, with key shift 0.
    void getChords();

    Q_INVOKABLE void goHome();
    Q_INVOKABLE void edit();

    // The name the save dialog suggests: the song's name made safe as a file name, ".cho".
    QString chordProFileName() const;
    // Writes the song as ChordPro to `path`, whole or not at all; says which, in the snack bar.
    Q_INVOKABLE void exportChordPro(const QString& path);

signals:
    void songChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    SongService& m_songService;
    QString m_songId;
    Song m_song;
};
