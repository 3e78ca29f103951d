#pragma once

#include "models/song.h"
#include "views/name_input.h"
#include "views/screen_model.h"

#include <QQuickTextDocument>

// The three fields that the song add and edit screens share: the song name (required), the
// artist name and the markup, with the song name's rule checked only when the user saves.
class SongEditor : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(NameInput* songNameInput READ songNameInput CONSTANT)
    Q_PROPERTY(NameInput* artistNameInput READ artistNameInput CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // Whether the markup asks for lyric lines (chords over the characters of their words): a
    // "{chords: inline}" line, put first or taken out by the form's switch.
    Q_PROPERTY(bool lyricLines READ lyricLines WRITE setLyricLines NOTIFY sourceChanged)
    // Why the markup cannot be stored, shown under it once the user saves; empty when it can.
    Q_PROPERTY(QString sourceError READ sourceError NOTIFY sourceErrorChanged)
    // Whether the fields differ from the song as stored (or from the empty form); leaving the
    // screen then asks first.
    Q_PROPERTY(bool unsavedChanges READ hasUnsavedChanges NOTIFY unsavedChangesChanged)
    // The question asked before unsaved changes are dropped; empty when none is pending.
    Q_PROPERTY(QString leaveQuestion READ leaveQuestion NOTIFY leaveQuestionChanged)

public:
    explicit SongEditor(LoadPolicy policy, QObject* parent = nullptr);

    NameInput* songNameInput() { return &m_songName; }
    NameInput* artistNameInput() { return &m_artistName; }

    QString songName() const { return m_songName.text(); }
    void setSongName(const QString& songName) { m_songName.setText(songName); }
    QString artistName() const { return m_artistName.text(); }
    void setArtistName(const QString& artistName) { m_artistName.setText(artistName); }
    // The stored song's names, kept whole even beyond the limit.
    void loadNames(const QString& songName, const QString& artistName) {
        m_songName.setStoredText(songName);
        m_artistName.setStoredText(artistName);
    }
    QString source() const { return m_source; }
    void setSource(const QString& source);
    bool lyricLines() const;
    void setLyricLines(bool on);
    QString sourceError() const { return m_sourceError; }
    // The fields take a stored song's values, once its load has finished.
    void loadSong(const Song& song) {
        loadNames(song.songName, song.artistName);
        setSource(song.source);
    }
    // `base` (the stored song, or a new one with its id) with the fields' values: what a save
    // stores. Fields the form does not show keep the values of `base`.
    Song formSong(Song base) const {
        base.songName = songName();
        base.artistName = artistName();
        base.source = source();
        return base;
    }
    QString nameError() const { return m_songName.error(); }

    bool hasUnsavedChanges() const;
    QString leaveQuestion() const { return m_leaveQuestion; }
    // Takes the fields as they are now for the stored song: nothing is unsaved.
    void markSaved();
    // Asked by the navigator before the screen is left with unsaved changes.
    Q_INVOKABLE void askToLeave();
    // The answers: the changes dropped and the screen left as asked, or kept and the screen
    // kept.
    Q_INVOKABLE void discardChanges();
    Q_INVOKABLE void keepEditing();

    // Pastes the clipboard's text over the selection of the markup field's document when it is
    // ChordPro or chords over words, converted, as one step that one undo takes back, and fills
    // an empty song or artist name from the pasted song's; returns the cursor position after it.
    // Returns -1 and changes nothing for any other text, which the field then pastes itself.
    Q_INVOKABLE int pasteConverted(QQuickTextDocument* document, int selectionStart,
                                   int selectionEnd);

    // Checks the form and shows or clears the messages: a name is required, and no markup longer
    // than a viewer can lay out at once is stored.
    bool validate();
    // Validates and, when valid, starts storing the song; the screen shows its message and leaves
    // once the song is stored, and stays as it is when the write fails. Returns whether a write
    // was started: not for an invalid form, nor while an earlier save is still being written.
    Q_INVOKABLE virtual bool save() = 0;

signals:
    void sourceChanged();
    void sourceErrorChanged();
    void unsavedChangesChanged();
    void leaveQuestionChanged();

private:
    void setLeaveQuestion(const QString& question);
    void checkUnsaved();
    QString tooLongText() const;
    static QString leaveText();
    // The messages shown, made again in the language now shown.
    void retranslate();

    QString m_savedName;
    QString m_savedArtist;
    QString m_savedSource;
    bool m_unsaved = false;
    QString m_leaveQuestion;
    NameInput m_songName{true};
    NameInput m_artistName{false};
    QString m_source;
    QString m_sourceError;
};
