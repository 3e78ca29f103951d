#pragma once

#include "models/playlist.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"
#include "sheet/chord_sheet_pages.h"
#include "views/screen_model.h"
#include "views/sheet_output.h"

// The playlist song viewer: one song of a playlist as pages, in the key shift that the playlist
// keeps for it. Turning past the last page opens the next song of the playlist, turning back
// before the first the previous one; each song change replaces the viewer with a new one.
// The key dialog edits `keyShift`; saving stores it and reopens the viewer in it.
class ViewPlaylistSong : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewPlaylistSongModel)
    // The song laid out in pages, and the reader's place in them.
    Q_PROPERTY(ChordSheetPages* sheet READ sheet CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(int keyShift READ keyShift WRITE setKeyShift NOTIFY keyShiftChanged)
    // The stored key shift as the app bar shows it: "+3", "-2", empty for 0.
    Q_PROPERTY(QString keyShiftText READ keyShiftText NOTIFY loaded)
    // On the last page of a song, the next song's name (and its key shift); empty otherwise.
    Q_PROPERTY(QString nextSongNote READ nextSongNote NOTIFY nextSongNoteChanged)
    Q_PROPERTY(SheetOutput* sheetOutput READ sheetOutput CONSTANT)
    // The key dialog's capo (0-11): the set's, else the song's own {capo}.
    Q_PROPERTY(int capo READ capo WRITE setCapo NOTIFY capoChanged)
    // The capo fret that makes the most of the song's chords open shapes at the dialog's key
    // shift, and the one-tap text for it ("おすすめ: カポ 1（D フォーム）"); empty without chords.
    Q_PROPERTY(int suggestedCapo READ suggestedCapo NOTIFY capoSuggestionChanged)
    Q_PROPERTY(QString capoSuggestionText READ capoSuggestionText NOTIFY capoSuggestionChanged)

public:
    static constexpr int minKey = -7;
    static constexpr int maxKey = 7;
    static constexpr int minCapo = 0;
    static constexpr int maxCapo = 11;

    explicit ViewPlaylistSong(QObject* parent = nullptr);

    ChordSheetPages* sheet() { return &m_sheet; }
    QString songId() const { return m_songId; }
    QString playlistId() const { return m_playlistId; }
    const Song& song() const { return m_song; }
    const Song& previousSong() const { return m_previousSong; }
    const Song& nextSong() const { return m_nextSong; }
    const Playlist& playlist() const { return m_playlist; }
    const RelateSongToPlaylist& relation() const { return m_relation; }
    QString title() const;
    // The print action: the song in the key shift the playlist keeps for it.
    SheetOutput* sheetOutput() { return &m_sheetOutput; }
    QString keyShiftText() const { return signedShift(int(m_relation.songKey)); }
    QString nextSongNote() const;
    // The next song's membership, once read; its key shift is 0 until then.
    const RelateSongToPlaylist& nextRelation() const { return m_nextRelation; }

    // "+3", "-2"; empty for 0.
    static QString signedShift(int keyShift);

    // Lays out the song in the loaded key shift for the window as it is now.
    void getChords();

    int keyShift() const { return m_keyShift; }
    // Kept within -7 to +7.
    Q_INVOKABLE void setKeyShift(int keyShift);
    Q_INVOKABLE void decreaseKey() { setKeyShift(m_keyShift - 1); }
    Q_INVOKABLE void increaseKey() { setKeyShift(m_keyShift + 1); }
    // "保存": closes the dialog, stores the key shift and, once it is stored, opens a new viewer
    // that reads it.
    Q_INVOKABLE void saveKey();
    // "キャンセル": back to the stored key shift and capo; nothing is written.
    Q_INVOKABLE void cancelKey();

    int capo() const { return m_capo; }
    // The capo the viewer was opened with: the set's, else the song's own.
    int storedCapo() const;
    // Kept within 0 to 11.
    Q_INVOKABLE void setCapo(int capo);
    Q_INVOKABLE void decreaseCapo() { setCapo(m_capo - 1); }
    Q_INVOKABLE void increaseCapo() { setCapo(m_capo + 1); }
    // The suggestion's one tap.
    Q_INVOKABLE void takeSuggestedCapo() { setCapo(m_suggestedCapo); }
    int suggestedCapo() const { return m_suggestedCapo; }
    QString capoSuggestionText() const { return m_capoSuggestionText; }

    // Past the last page: the next song of the playlist, if there is one. Returns whether a
    // viewer for it was opened.
    Q_INVOKABLE bool openNextSong();
    // Before the first page: the previous song, at its first page.
    Q_INVOKABLE bool openPreviousSong();
    Q_INVOKABLE void openPlaylistSongs();

signals:
    void loaded();
    void keyShiftChanged();
    void capoChanged();
    void capoSuggestionChanged();
    void keyDialogCloseRequested();
    void nextSongNoteChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    void openSong(const QString& songId);
    // The suggestion for the song at the dialog's key shift.
    void suggestCapo();
    // What the relay keys keys for this viewer by.
    static QString relayTarget(const QString& songId, const QString& playlistId);

    ChordSheetPages m_sheet;
    QString m_songId;
    QString m_playlistId;
    Song m_song;
    Song m_previousSong;
    Song m_nextSong;
    Playlist m_playlist;
    RelateSongToPlaylist m_relation;
    RelateSongToPlaylist m_nextRelation;
    int m_keyShift = 0;
    int m_capo = 0;
    int m_suggestedCapo = 0;
    QString m_capoSuggestionText;
    SheetOutput m_sheetOutput;
};
