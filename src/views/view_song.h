#pragma once

#include "models/song.h"
#include "views/sheet_output.h"
#include "sheet/chord_sheet_pages.h"
#include "views/screen_model.h"

// The song viewer: one song's chord sheet as pages in its stored key, turned by the arrow
// buttons and keys.
class ViewSong : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewSongModel)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    // The song laid out in pages, and the reader's place in them.
    Q_PROPERTY(ChordSheetPages* sheet READ sheet CONSTANT)
    Q_PROPERTY(QString chordProFileName READ chordProFileName NOTIFY songChanged)
    Q_PROPERTY(SheetOutput* sheetOutput READ sheetOutput CONSTANT)

public:
    explicit ViewSong(QObject* parent = nullptr);

    ChordSheetPages* sheet() { return &m_sheet; }
    QString songId() const { return m_songId; }
    const Song& song() const { return m_song; }
    QString title() const;
    // The print action: the song as the viewer shows it.
    SheetOutput* sheetOutput() { return &m_sheetOutput; }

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
    ChordSheetPages m_sheet;
    QString m_songId;
    Song m_song;
    SheetOutput m_sheetOutput;
};
