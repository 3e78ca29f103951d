#include "views/song_editor.h"

#include "util/chord_source_util.h"
#include "util/markup_paste.h"
#include "util/sheet_markup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

SongEditor::SongEditor(LoadPolicy policy, QObject* parent)
    : ScreenModel(policy, parent) {}

void SongEditor::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

bool SongEditor::lyricLines() const {
    return SheetMarkup::declaresInline(m_source);
}

void SongEditor::setLyricLines(bool on) {
    if (on == lyricLines())
        return;
    if (on) {
        setSource(QStringLiteral("{chords: inline}\n") + m_source);
        return;
    }
    QStringList lines;
    for (const QStringView line : QStringView(m_source).split(u'\n')) {
        if (!SheetMarkup::isInlineSwitch(line))
            lines.append(line.toString());
    }
    setSource(lines.join(u'\n'));
}

bool SongEditor::validate() {
    const bool nameValid = m_songName.validate();
    QString error;
    if (m_source.size() > ChordSourceUtil::maxSourceLength) {
        error = QStringLiteral("コードが長すぎて保存できません（%1 文字、上限 %2 文字）。")
                    .arg(QLocale().toString(m_source.size()),
                         QLocale().toString(ChordSourceUtil::maxSourceLength));
    }
    if (error != m_sourceError) {
        m_sourceError = error;
        emit sourceErrorChanged();
    }
    return nameValid && error.isEmpty();
}

int SongEditor::pasteConverted(QQuickTextDocument* document, int selectionStart, int selectionEnd) {
    if (!document || !document->textDocument())
        return -1;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (MarkupPaste::kindOf(pasted) == MarkupPaste::Kind::Markup)
        return -1;
    const int start = qMin(selectionStart, selectionEnd);
    const int end = qMax(selectionStart, selectionEnd);
    QString rest = document->textDocument()->toPlainText();
    rest.remove(start, end - start);
    // Chords over their words come as lyric lines, whose switch stands first in the song; in a
    // song whose own lines the switch would change, they come as chord lines over words instead.
    const bool lyricSong = SheetMarkup::declaresInline(rest);
    QString markup =
        MarkupPaste::toMarkup(pasted, lyricSong || !SheetMarkup::holdsMixedLines(rest));
    QString opening;
    if (SheetMarkup::declaresInline(markup)) {
        markup.remove(QStringLiteral("{chords: inline}\n"));
        if (!lyricSong)
            opening = QStringLiteral("{chords: inline}\n");
    }
    QTextCursor cursor(document->textDocument());
    // One edit block is one undo step: the removed selection and the converted text together.
    cursor.beginEditBlock();
    if (!opening.isEmpty()) {
        cursor.setPosition(0);
        cursor.insertText(opening);
    }
    cursor.setPosition(start + int(opening.size()));
    cursor.setPosition(end + int(opening.size()), QTextCursor::KeepAnchor);
    cursor.insertText(markup);
    cursor.endEditBlock();
    return cursor.position();
}
