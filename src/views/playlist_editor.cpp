/*
 * Holds the songs on offer and the songs chosen, and moves entries from the first to the second.
 * The choices are kept as a plain list and as a model behind the search filter, both filled by
 * setSongChoices(), while the chosen songs live only in their model. Each edit copies that list,
 * changes the copy and hands it back whole.
 */
#include "views/playlist_editor.h"

#include "lists/told_apart.h"
#include "services/app_services.h"
#include "services/song_service.h"

#include <QCoroTask>

PlaylistEditor::PlaylistEditor(LoadPolicy policy, QObject* parent)
    : ScreenModel(policy, parent)
    , m_songChoiceModel(this)
    , m_songChoiceFilter(this)
    , m_chosenSongs(this) {
    m_songChoiceFilter.setSearchRoles({QStringLiteral("songName"), QStringLiteral("artistName")});
    m_songChoiceFilter.setSourceModel(&m_songChoiceModel);
}

QVariantMap PlaylistEditor::getSongChoice(const Song& song) {
    return {{QStringLiteral("songId"), song.songId},
            {QStringLiteral("text"), song.songName + QStringLiteral(" - ") + song.artistName}};
}

QVariantList PlaylistEditor::getSongChoices() const {
    QVariantList entries;
    entries.reserve(m_songChoices.size());
    for (const Song& song : m_songChoices)
        entries.append(getSongChoice(song));
    return entries;
}

void PlaylistEditor::setSongChoices(const SongList& songs) {
    m_songChoices = songs;
    // List and model take the same songs in the same order, so a source row of the filter is also
    // an index into m_songChoices.
    m_songChoiceModel.setSongs(songs);
    emit songChoicesChanged();
}

QCoro::Task<> PlaylistEditor::tellSongsApart() {
    auto pending = whileAlive(ToldApart::songDetails(services().songService(), m_songChoices));
    const std::optional<QHash<QString, QString>> details = co_await pending;
    if (!details)
        co_return;
    // One result serves both models, but it is worked out from the choices alone.
    m_songChoiceModel.setDetails(*details);
    m_chosenSongs.setDetails(*details);
}

void PlaylistEditor::setChosenSongs(const SongList& songs) {
    m_chosenSongs.setSongs(songs);
}

void PlaylistEditor::showSongCheckList() {
    emit chooserRequested();
}

bool PlaylistEditor::chooseSong(int choice) {
    bool appended = false;
    // The index counts unfiltered entries: a row of the narrowed list has to be mapped back first.
    // An index out of range adds nothing, yet the chooser still closes.
    if (choice >= 0 && choice < m_songChoices.size()) {
        const Song& song = m_songChoices.at(choice);
        const SongList& chosen = m_chosenSongs.songs();
        // Compared by id, so two songs with the same name and artist can both be chosen.
        const bool already = std::any_of(chosen.cbegin(), chosen.cend(),
                                         [&](const Song& s) { return s.songId == song.songId; });
        if (!already) {
            SongList next = chosen;
            next.append(song);
            m_chosenSongs.setSongs(next);
            appended = true;
        }
    }
    // One opening of the chooser adds at most one song.
    emit chooserCloseRequested();
    return appended;
}

void PlaylistEditor::removeSong(int row) {
    if (row < 0 || row >= m_chosenSongs.rowCount())
        return;
    // Removing row 1 of A, B, C hands A, C to the model.
    SongList next = m_chosenSongs.songs();
    next.removeAt(row);
    m_chosenSongs.setSongs(next);
}
