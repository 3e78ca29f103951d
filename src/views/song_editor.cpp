/*
 * Keeps the markup text of a song form and pastes converted clipboard text into the field's
 * document. The paste edits the document alone; m_source changes only through setSource.
 */
#include "views/song_editor.h"

#include "util/markup_paste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

SongEditor::SongEditor(LoadPolicy policy, QObject* parent)
    : ScreenModel(policy, parent) {}

void SongEditor::setSource(const QString& source) {
    // An equal value emits nothing, so a two-way binding with the field doesn't echo.
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

int SongEditor::pasteConverted(QQuickTextDocument* document, int selectionStart, int selectionEnd) {
    if (!document || !document->textDocument())
        return -1;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (MarkupPaste::kindOf(pasted) == MarkupPaste::Kind::Markup)
        return -1;
    const QString markup = MarkupPaste::toMarkup(pasted);
    QTextCursor cursor(document->textDocument());
    // Selection ends may come in either order: 9 and 4 anchor at 4 with the cursor at 9.
    cursor.setPosition(qMin(selectionStart, selectionEnd));
    cursor.setPosition(qMax(selectionStart, selectionEnd), QTextCursor::KeepAnchor);
    // One edit block is one undo step: the removed selection and the converted text together.
    cursor.beginEditBlock();
    cursor.insertText(markup);
    cursor.endEditBlock();
    // The cursor ends behind the insertion: three characters put over 4 to 9 return 7.
    return cursor.position();
}
