#include "views/song_editor.h"

SongEditor::SongEditor(LoadPolicy policy, QObject* parent)
    : ScreenModel(policy, parent) {}

void SongEditor::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}
