#pragma once

#include "lists/song_list_model.h"
#include "models/playlist.h"
#include "util/chord_source_util.h"
#include "views/screen_model.h"
#include "views/sheet_output.h"

#include <QHash>
#include <QPromise>
#include <QStringList>

#include <memory>

// The songs of one playlist in the playlist's order. What the editor saves, or another program
// writes, shows up here without a word between the two: each load waits, without waking the
// program, until the storage tells of a change to the set's tables, then reads the set in one
// statement; a reload changes only the rows that differ.
class PlaylistSongs : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistSongsModel)
    Q_PROPERTY(QString title READ title NOTIFY playlistChanged)
    Q_PROPERTY(QString chordProFileName READ chordProFileName NOTIFY playlistChanged)
    Q_PROPERTY(SongListModel* songs READ songs CONSTANT)
    // Changes whenever a load brings other key shifts; rows read them through keyShiftText.
    Q_PROPERTY(int keyShiftsRevision READ keyShiftsRevision NOTIFY keyShiftsChanged)
    Q_PROPERTY(SheetOutput* sheetOutput READ sheetOutput CONSTANT)

public:
    explicit PlaylistSongs(QObject* parent = nullptr);

    QString playlistId() const { return m_playlistId; }
    const Playlist& playlist() const { return m_playlist; }
    QString title() const { return m_playlist.name; }
    SongListModel* songs() { return &m_songs; }
    // The print action: the whole set, read afresh, each song in its key shift.
    SheetOutput* sheetOutput() { return &m_sheetOutput; }

    int keyShiftsRevision() const { return m_keyShiftsRevision; }
    // The row's key shift in this playlist, "+3" or "-2"; empty for 0.
    Q_INVOKABLE QString keyShiftText(int row) const;

    Q_INVOKABLE void openSong(int row);
    Q_INVOKABLE void editPlaylist();
    Q_INVOKABLE void openPlaylists();

    // The name the save dialog suggests: the set's name made safe as a file name, ".cho".
    QString chordProFileName() const;
    // Writes the set as one ChordPro file to `path` (each song in the set's key for it), whole or
    // not at all, transposed chords spelled as `spelling` (a ChordSpelling value) says; says
    // which, in the snack bar.
    Q_INVOKABLE void exportChordPro(const QString& path, int spelling = 0);

signals:
    void playlistChanged();
    void keyShiftsChanged();

    // A set export started by exportChordPro has ended, whatever its outcome.
    void chordProExported();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    QCoro::Task<> runChordProExport(QString path, ChordSpelling spelling);
    // Listens to the storage's change notices, once.
    void listen();
    void noticeTables(const QStringList& tables);
    // Ends the wait of the load under way, if it waits.
    void wake();
    QString m_playlistId;
    Playlist m_playlist;
    SongListModel m_songs;
    bool m_listening = false;
    // Something the set is made of changed since the last read (or nothing was read yet).
    bool m_changed = true;
    // Completed to end a load's wait for a change.
    std::shared_ptr<QPromise<void>> m_wake;
    QHash<QString, qint64> m_keys; // songId -> key shift
    int m_keyShiftsRevision = 0;
    bool m_left = false; // the playlist went and the screen went back to the list
    SheetOutput m_sheetOutput;
};
