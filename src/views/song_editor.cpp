/*
 * Holds the values of a song form and tracks whether they differ from the last saved ones. Edits
 * to a name or the markup run checkUnsaved(), which compares them with the baseline that
 * markSaved() records. askToLeave() puts up a question, and discardChanges() or keepEditing()
 * clears it and answers the navigator. A language change rebuilds whichever messages are showing.
 * pasteConverted() edits the text field's document directly, not through setSource().
 */
#include "views/song_editor.h"

#include "app/app_settings.h"
#include "app/navigator.h"
#include "util/chord_source_util.h"
#include "util/markup_paste.h"
#include "util/sheet_markup.h"
#include "util/song_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

SongEditor::SongEditor(LoadPolicy policy, QObject* parent)
    : ScreenModel(policy, parent) {
    connect(&m_songName, &NameInput::textChanged, this, &SongEditor::checkUnsaved);
    connect(&m_artistName, &NameInput::textChanged, this, &SongEditor::checkUnsaved);
    connect(this, &SongEditor::sourceChanged, this, &SongEditor::checkUnsaved);
    connect(&appSettings(), &AppSettings::languageChanged, this, &SongEditor::retranslate);
    // The editor shown is the one that asks before it is left.
    connect(this, &ScreenModel::appChanged, this, [this] {
        if (app())
            navigator().setLeaveGuard(this);
    });
}

void SongEditor::setSource(const QString& source) {
    if (m_source == source)
        return;
    m_source = source;
    // Also the notify signal of lyricLines, so the switch follows a line typed or deleted by hand.
    emit sourceChanged();
}

bool SongEditor::lyricLines() const {
    return SheetMarkup::declaresInline(m_source);
}

void SongEditor::setLyricLines(bool on) {
    // Without this check, switching on twice would put a second switch line into the markup.
    if (on == lyricLines())
        return;
    if (on) {
        setSource(QStringLiteral("{chords: inline}\n") + m_source);
        return;
    }
    QStringList lines;
    // Drops every switch line, wherever it stands, since one left behind could keep lyricLines()
    // true.
    for (const QStringView line : QStringView(m_source).split(u'\n')) {
        if (!SheetMarkup::isInlineSwitch(line))
            lines.append(line.toString());
    }
    setSource(lines.join(u'\n'));
}

bool SongEditor::validate() {
    // Run before the length check and kept in a variable, so that a missing name and an overlong
    // markup are both reported by one save.
    const bool nameValid = m_songName.validate();
    const QString error =
        m_source.size() > ChordSourceUtil::maxSourceLength ? tooLongText() : QString();
    if (error != m_sourceError) {
        m_sourceError = error;
        emit sourceErrorChanged();
    }
    return nameValid && error.isEmpty();
}

bool SongEditor::hasUnsavedChanges() const {
    return m_unsaved;
}

void SongEditor::checkUnsaved() {
    // Compared by value, so typing a change and then undoing it by hand clears the flag again. The
    // baseline starts empty, which makes an untouched new form count as saved.
    const bool unsaved =
        songName() != m_savedName || artistName() != m_savedArtist || m_source != m_savedSource;
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    emit unsavedChangesChanged();
}

void SongEditor::markSaved() {
    m_savedName = songName();
    m_savedArtist = artistName();
    m_savedSource = m_source;
    checkUnsaved();
}

void SongEditor::setLeaveQuestion(const QString& question) {
    if (m_leaveQuestion == question)
        return;
    m_leaveQuestion = question;
    emit leaveQuestionChanged();
}

QString SongEditor::tooLongText() const {
    return tr("コードが長すぎて保存できません（%1 文字、上限 %2 文字）。")
        .arg(QLocale().toString(m_source.size()),
             QLocale().toString(ChordSourceUtil::maxSourceLength));
}

QString SongEditor::leaveText() {
    return tr("保存していない変更があります。変更を破棄しますか？");
}

void SongEditor::retranslate() {
    if (!m_leaveQuestion.isEmpty())
        setLeaveQuestion(leaveText());
    if (!m_sourceError.isEmpty()) {
        m_sourceError = tooLongText();
        emit sourceErrorChanged();
    }
}

void SongEditor::askToLeave() {
    setLeaveQuestion(leaveText());
}

void SongEditor::discardChanges() {
    setLeaveQuestion(QString());
    // The fields keep their text; only the baseline moves up to them, so hasUnsavedChanges() is
    // already false when leave() runs.
    markSaved();
    if (app())
        navigator().leave();
}

void SongEditor::keepEditing() {
    setLeaveQuestion(QString());
    if (app())
        navigator().stay();
}

int SongEditor::pasteConverted(QQuickTextDocument* document, int selectionStart, int selectionEnd) {
    if (!document || !document->textDocument())
        return -1;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (MarkupPaste::kindOf(pasted) == MarkupPaste::Kind::Markup)
        return -1;
    // The selection's ends may come in either order: 10 and 4 give start 4 and end 10.
    const int start = qMin(selectionStart, selectionEnd);
    const int end = qMax(selectionStart, selectionEnd);
    QString rest = document->textDocument()->toPlainText();
    // Works on a copy: the decisions below concern the text that will remain, so a switch line
    // inside the selection does not count.
    rest.remove(start, end - start);
    // Chords over their words come as lyric lines, whose switch stands first in the song; in a
    // song whose own lines the switch would change, they come as chord lines over words instead.
    const bool lyricSong = SheetMarkup::declaresInline(rest);
    QString markup =
        MarkupPaste::toMarkup(pasted, lyricSong || !SheetMarkup::holdsMixedLines(rest));
    QString opening;
    if (SheetMarkup::declaresInline(markup)) {
        // The switch must not land in the middle of the song, so it is taken out here and inserted
        // at the top, unless the remaining text already has it.
        markup.remove(QStringLiteral("{chords: inline}\n"));
        if (!lyricSong)
            opening = QStringLiteral("{chords: inline}\n");
    }
    // A song pasted into an empty form brings its names (ChordPro's title and artist, a tab
    // site's title line).
    if (songName().isEmpty() || artistName().isEmpty()) {
        const SongFormat& format = SongFormats::of(QString(), pasted);
        const SongFormat::Read read =
            format.read ? format.read(pasted, QString()) : SongFormat::Read{};
        if (!read.songs.isEmpty()) {
            // Only an empty name is filled, and only from the first song read; a name already
            // typed stays.
            if (songName().isEmpty() && !read.songs.first().songName.isEmpty())
                setSongName(read.songs.first().songName);
            if (artistName().isEmpty() && !read.songs.first().artistName.isEmpty())
                setArtistName(read.songs.first().artistName);
        }
    }
    QTextCursor cursor(document->textDocument());
    // One edit block is one undo step: the removed selection and the converted text together.
    cursor.beginEditBlock();
    if (!opening.isEmpty()) {
        cursor.setPosition(0);
        cursor.insertText(opening);
    }
    // Text inserted at the top shifts the selection: with the 17 characters of the switch line, 4
    // to 10 becomes 21 to 27. With no opening the shift is 0.
    cursor.setPosition(start + int(opening.size()));
    cursor.setPosition(end + int(opening.size()), QTextCursor::KeepAnchor);
    // Replaces the selected range, or just inserts when both ends are equal, and leaves the cursor
    // behind the new text.
    cursor.insertText(markup);
    cursor.endEditBlock();
    return cursor.position();
}
