#include "views/song_editor.h"

SongEditor::SongEditor(Navigator& navigator, SnackBarHost& snackBar, QObject* parent)
    : ScreenModel(navigator, snackBar, parent) {}

SongEditor::SongEditor(Navigator& navigator, SnackBarHost& snackBar, LoadPolicy policy,
                       QObject* parent)
    : ScreenModel(navigator, snackBar, policy, parent) {}

void SongEditor::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}
