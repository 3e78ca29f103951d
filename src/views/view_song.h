#pragma once

#include "dao/set_dao.h"
#include "models/playlist.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"
#include "sheet/chord_sheet_pages.h"
#include "util/key_shift.h"
#include "views/screen_model.h"
#include "views/sheet_output.h"

// The viewer: a song's chord sheet as pages, turned by the arrow buttons and keys. Opened with a
// song id it shows that song in its stored key. Opened with a set ({songId, playlistId}) it
// holds the whole set, read at once, and shows one song of it in the key shift the set keeps
// for it: turning past the last page lays out the next song in place, turning back before the
// first the previous one (at its end, from a page key), so keys pressed during a change simply
// wait in the same sheet. The key dialog edits `keyShift`; saving stores it and lays the song
// out again in it.
class ViewSong : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewSongModel)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    // The song laid out in pages, and the reader's place in them.
    Q_PROPERTY(ChordSheetPages* sheet READ sheet CONSTANT)
    Q_PROPERTY(QString chordProFileName READ chordProFileName NOTIFY songChanged)
    Q_PROPERTY(SheetOutput* sheetOutput READ sheetOutput CONSTANT)
    // Opened with a set; known once loading has started.
    Q_PROPERTY(bool inSet READ inSet NOTIFY inSetChanged)
    Q_PROPERTY(int keyShift READ keyShift WRITE setKeyShift NOTIFY keyShiftChanged)
    // The stored key shift as the app bar shows it: "+3", "-2", empty for 0.
    Q_PROPERTY(QString keyShiftText READ keyShiftText NOTIFY songChanged)
    // On the last page of a song of a set, the next song's name (and its key shift); empty
    // otherwise.
    Q_PROPERTY(QString nextSongNote READ nextSongNote NOTIFY nextSongNoteChanged)
    // The key dialog's capo (0-11): the set's, else the song's own {capo}.
    Q_PROPERTY(int capo READ capo WRITE setCapo NOTIFY capoChanged)
    // The key dialog is open: a read of the set meanwhile leaves the key and capo being chosen.
    Q_PROPERTY(bool editingKey MEMBER m_editingKey)
    // The capo fret that makes the most of the song's chords open shapes at the dialog's key
    // shift, and the one-tap text for it ("おすすめ: カポ 1（D フォーム）"); empty without chords.
    Q_PROPERTY(int suggestedCapo READ suggestedCapo NOTIFY capoSuggestionChanged)
    Q_PROPERTY(QString capoSuggestionText READ capoSuggestionText NOTIFY capoSuggestionChanged)

public:
    static constexpr int minKey = KeyShift::minKey;
    static constexpr int maxKey = KeyShift::maxKey;
    static constexpr int minCapo = 0;
    static constexpr int maxCapo = 11;

    explicit ViewSong(QObject* parent = nullptr);

    ChordSheetPages* sheet() { return &m_sheet; }
    QString songId() const { return m_song.isEmpty() ? m_songId : m_song.songId; }
    QString playlistId() const { return m_playlistId; }
    bool inSet() const { return !m_playlistId.isEmpty(); }
    const Song& song() const { return m_song; }
    QString title() const;
    // The print action: the song as the viewer shows it, in the set's key shift for it.
    SheetOutput* sheetOutput() { return &m_sheetOutput; }

    // The set, as read when the viewer loaded (with the key shifts stored since), and the
    // shown song's place in it.
    const PlaylistSet& set() const { return m_set; }
    int index() const { return m_index; }
    const Playlist& playlist() const { return m_set.playlist; }
    // The shown song's membership; empty for a song opened on its own.
    const RelateSongToPlaylist& relation() const { return m_relation; }
    // The neighbours in the set; empty at either end and for a song on its own.
    Song previousSong() const;
    Song nextSong() const;
    // The next song's membership (its key shift).
    RelateSongToPlaylist nextRelation() const;
    QString keyShiftText() const { return KeyShift::signedShift(int(m_relation.songKey)); }
    QString nextSongNote() const;

    // Lays out the held song for the window as it is now, in its key shift, on the same page.
    void getChords();

    int keyShift() const { return m_keyShift; }
    // Kept within -7 to +7.
    Q_INVOKABLE void setKeyShift(int keyShift);
    Q_INVOKABLE void decreaseKey() { setKeyShift(m_keyShift - 1); }
    Q_INVOKABLE void increaseKey() { setKeyShift(m_keyShift + 1); }
    // "保存": closes the dialog, stores the key shift and the capo and, once they are stored,
    // lays the song out in them.
    Q_INVOKABLE void saveKey();
    // "キャンセル": back to the stored key shift and capo; nothing is written.
    Q_INVOKABLE void cancelKey();

    int capo() const { return m_capo; }
    // The capo the song is shown with: the set's, else the song's own.
    int storedCapo() const;
    // The capo the set stores for the song, or -1 for the song's own.
    int capoOfSet() const;
    // Kept within 0 to 11.
    Q_INVOKABLE void setCapo(int capo);
    Q_INVOKABLE void decreaseCapo() { setCapo(m_capo - 1); }
    Q_INVOKABLE void increaseCapo() { setCapo(m_capo + 1); }
    // The suggestion's one tap.
    Q_INVOKABLE void takeSuggestedCapo() { setCapo(m_suggestedCapo); }
    int suggestedCapo() const { return m_suggestedCapo; }
    QString capoSuggestionText() const { return m_capoSuggestionText; }

    // Past the last page: the next song of the set, in place, if there is one. Returns whether
    // there was.
    Q_INVOKABLE bool openNextSong();
    // Before the first page: the previous song, at its first page, or at the end of its last
    // page (`atEnd`).
    Q_INVOKABLE bool openPreviousSong(bool atEnd = false);
    Q_INVOKABLE void openPlaylistSongs();

    Q_INVOKABLE void goHome();
    Q_INVOKABLE void edit();

    // The key the reader sees the shapes in ("G", "Em") set as the song's own {key}, so that
    // numbers and numerals count from it; stored, then laid out.
    Q_INVOKABLE void setShownKey(const QString& key);

    // The name the save dialog suggests: the song's name made safe as a file name, ".cho".
    QString chordProFileName() const;
    // Writes the song as ChordPro to `path`, whole or not at all; says which, in the snack bar.
    Q_INVOKABLE void exportChordPro(const QString& path);

signals:
    void songChanged();
    void inSetChanged();
    void keyShiftChanged();
    void capoChanged();
    void capoSuggestionChanged();
    void keyDialogCloseRequested();
    void nextSongNoteChanged();

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    // Reads again after each change the storage tells of.
    void listen();
    QCoro::Task<> loadSong();
    QCoro::Task<> loadSet();
    // Shows entry `index` of the set: laid out anew at its start or end.
    void showEntry(int index, bool atEnd);
    // Takes entry `m_index` as the shown song, without laying it out.
    void takeEntry(bool keepChoice = false);
    // The suggestion for the song at the dialog's key shift.
    void suggestCapo();

    ChordSheetPages m_sheet;
    QString m_songId;     // as opened
    QString m_playlistId; // empty for a song on its own
    bool m_listening = false;
    bool m_stale = false; // something was stored while the viewer was covered
    Song m_song;
    PlaylistSet m_set;
    int m_index = -1;
    RelateSongToPlaylist m_relation;
    int m_keyShift = 0;
    int m_capo = 0;
    int m_suggestedCapo = 0;
    QString m_capoSuggestionText;
    SheetOutput m_sheetOutput;
    bool m_editingKey = false;
};
