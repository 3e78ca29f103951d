#pragma once

#include "models/song.h"
#include "views/name_input.h"
#include "views/screen_model.h"
#include "lists/search_filter_model.h"
#include "lists/song_list_model.h"

#include <QVariantList>

// What the playlist add and edit screens share: the name with its one rule (not empty, checked
// on save), the songs the chooser offers, and the chosen songs in playlist order. Choosing,
// removing and reordering change only this screen's list; nothing is written before a save.
class PlaylistEditor : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(NameInput* nameInput READ nameInput CONSTANT)
    // The chooser's entries: {songId, text} with text "name - artist".
    Q_PROPERTY(QVariantList songChoices READ getSongChoices NOTIFY songChoicesChanged)
    // The same entries as a list the chooser's search field narrows; its rows map back to the
    // entries through sourceRow().
    Q_PROPERTY(SearchFilterModel* songChoiceFilter READ songChoiceFilter CONSTANT)
    // The chosen songs, first entry first; the list reorders them by dragging.
    Q_PROPERTY(SongListModel* chosenSongs READ chosenSongsModel CONSTANT)

public:
    PlaylistEditor(LoadPolicy policy, QObject* parent = nullptr);

    NameInput* nameInput() { return &m_name; }
    QString name() const { return m_name.text(); }
    void setName(const QString& name) { m_name.setText(name); }
    QString nameError() const { return m_name.error(); }

    const SongList& songChoices() const { return m_songChoices; }
    const SongList& chosenSongs() const { return m_chosenSongs.songs(); }
    SongListModel* chosenSongsModel() { return &m_chosenSongs; }
    QVariantList getSongChoices() const;
    SearchFilterModel* songChoiceFilter() { return &m_songChoiceFilter; }
    static QVariantMap getSongChoice(const Song& song);

    // Opens the chooser (`chooserRequested`); the add screen also asks for the songs again.
    Q_INVOKABLE virtual void showSongCheckList();
    // The chooser entry at `choice` was clicked: the song is appended unless it is chosen
    // already, and the chooser closes either way. Returns whether the song was appended.
    Q_INVOKABLE bool chooseSong(int choice);
    Q_INVOKABLE void removeSong(int row);

    // Checks the name and shows or clears the message.
    bool validate() { return m_name.validate(); }
    Q_INVOKABLE virtual bool save() = 0;

signals:
    void songChoicesChanged();
    void chooserRequested();
    void chooserCloseRequested();

protected:
    void setSongChoices(const SongList& songs);
    // Shows what tells apart the choices (and the chosen songs) whose name and artist repeat.
    QCoro::Task<> tellSongsApart();
    void setChosenSongs(const SongList& songs);

private:
    NameInput m_name{true};
    SongList m_songChoices;
    SongListModel m_songChoiceModel;
    SearchFilterModel m_songChoiceFilter;
    SongListModel m_chosenSongs;
};
