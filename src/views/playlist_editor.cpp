#include "views/playlist_editor.h"

PlaylistEditor::PlaylistEditor(SongService& songService, PlaylistService& playlistService,
                               Navigator& navigator, SnackBarHost& snackBar, LoadPolicy policy,
                               QObject* parent)
    : ScreenModel(navigator, snackBar, policy, parent)
    , m_songService(songService)
    , m_playlistService(playlistService) {}

void PlaylistEditor::setName(const QString& name) {
    const QString limited = FormText::truncated(name, FormText::nameLimit);
    // Announced also when only the field held the excess, so that the field takes the cut text.
    if (limited == m_name && limited == name)
        return;
    m_name = limited;
    emit nameChanged();
}

bool PlaylistEditor::validate() {
    const QString error = m_name.isEmpty() ? requiredMessage : QString();
    if (error != m_nameError) {
        m_nameError = error;
        emit nameErrorChanged();
    }
    return error.isEmpty();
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

QVariantList PlaylistEditor::chosenSongsForView() const {
    QVariantList rows;
    rows.reserve(m_chosenSongs.size());
    for (const Song& song : m_chosenSongs)
        rows.append(QVariantMap{{QStringLiteral("songId"), song.songId},
                                {QStringLiteral("songName"), song.songName},
                                {QStringLiteral("artistName"), song.artistName}});
    return rows;
}

void PlaylistEditor::setSongChoices(const SongList& songs) {
    m_songChoices = songs;
    emit songChoicesChanged();
}

void PlaylistEditor::setChosenSongs(const SongList& songs) {
    m_chosenSongs = songs;
    emit chosenSongsChanged();
}

void PlaylistEditor::showSongCheckList() {
    emit chooserRequested();
}

bool PlaylistEditor::chooseSong(int choice) {
    bool appended = false;
    if (choice >= 0 && choice < m_songChoices.size()) {
        const Song& song = m_songChoices.at(choice);
        const bool chosen = std::any_of(m_chosenSongs.cbegin(), m_chosenSongs.cend(),
                                        [&](const Song& s) { return s.songId == song.songId; });
        if (!chosen) {
            m_chosenSongs.append(song);
            appended = true;
            emit chosenSongsChanged();
        }
    }
    // One opening of the chooser adds at most one song.
    emit chooserCloseRequested();
    return appended;
}

void PlaylistEditor::removeSong(int row) {
    if (row < 0 || row >= m_chosenSongs.size())
        return;
    m_chosenSongs.removeAt(row);
    emit chosenSongsChanged();
}

void PlaylistEditor::onReorder(int oldIndex, int dropIndex) {
    const int n = int(m_chosenSongs.size());
    if (oldIndex < 0 || oldIndex >= n || dropIndex < 0 || dropIndex > n)
        return;
    const int to = oldIndex < dropIndex ? dropIndex - 1 : dropIndex;
    if (to == oldIndex)
        return;
    m_chosenSongs.move(oldIndex, to);
    emit chosenSongsChanged();
}
