#pragma once

#include "views/screen_model.h"

// The three fields that the song add and edit screens share, with their one rule: the song name
// must not be empty, checked only when the user saves. The name fields hold at most 100
// characters as the user sees them; longer input is cut here, because the text field's own
// limit neither counts that way nor applies to a finished input-method composition.
class SongEditor : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString songName READ songName WRITE setSongName NOTIFY songNameChanged)
    Q_PROPERTY(QString artistName READ artistName WRITE setArtistName NOTIFY artistNameChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // The song name's message, empty while the name is valid or not yet checked.
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)

public:
    using ScreenModel::ScreenModel;

    static inline const QString requiredMessage = QStringLiteral("テキストを入力してください。");

    QString songName() const { return m_songName; }
    void setSongName(const QString& songName);
    QString artistName() const { return m_artistName; }
    void setArtistName(const QString& artistName);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QString nameError() const { return m_nameError; }
    int nameLimit() const { return FormText::nameLimit; }

    // For the fields' counters.
    Q_INVOKABLE int characterCount(const QString& text) const {
        return FormText::characterCount(text);
    }

    // Checks the form and shows or clears the message. A name of blanks is a name.
    bool validate();
    // Validates and, when valid, stores the song and leaves the screen.
    Q_INVOKABLE virtual bool save() = 0;

signals:
    void songNameChanged();
    void artistNameChanged();
    void sourceChanged();
    void nameErrorChanged();

private:
    // Stores the cut text; tells the field also when only the field held the excess, so that
    // the field takes the cut text back.
    void setLimited(QString& field, const QString& text, void (SongEditor::*changed)());

    QString m_songName;
    QString m_artistName;
    QString m_source;
    QString m_nameError;
};
