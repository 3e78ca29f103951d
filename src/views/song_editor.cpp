#include "views/song_editor.h"

void SongEditor::setLimited(QString& field, const QString& text, void (SongEditor::*changed)()) {
    const QString limited = FormText::truncated(text, FormText::nameLimit);
    if (limited == field && limited == text)
        return;
    field = limited;
    emit(this->*changed)();
}

void SongEditor::setSongName(const QString& songName) {
    setLimited(m_songName, songName, &SongEditor::songNameChanged);
}

void SongEditor::setArtistName(const QString& artistName) {
    setLimited(m_artistName, artistName, &SongEditor::artistNameChanged);
}

void SongEditor::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

bool SongEditor::validate() {
    const QString error = m_songName.isEmpty() ? requiredMessage : QString();
    if (error != m_nameError) {
        m_nameError = error;
        emit nameErrorChanged();
    }
    return error.isEmpty();
}
