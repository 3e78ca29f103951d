#pragma once

#include "models/song.h"
#include "print/sheet_output.h"
#include "views/chord_sheet_viewer.h"

class SongService;

// The song viewer: one song's chord sheet as pages in its stored key, turned by the arrow
// buttons and keys.
class ViewSong : public ChordSheetViewer {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewSongModel)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(SheetOutput* sheetOutput READ sheetOutput CONSTANT)

public:
    explicit ViewSong(QObject* parent = nullptr);
    ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
             QObject* parent = nullptr);

    QString songId() const { return m_songId; }
    const Song& song() const { return m_song; }
    QString title() const;
    // The print action: the song as the viewer shows it.
    SheetOutput* sheetOutput() { return &m_sheetOutput; }

    // Lays out the held song for the window as it is now, with key shift 0.
    void getChords();

    Q_INVOKABLE void goHome();
    Q_INVOKABLE void edit();

signals:
    void songChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    SongService& m_songService;
    QString m_songId;
    Song m_song;
    SheetOutput m_sheetOutput;
};
