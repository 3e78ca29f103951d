#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Name fields count characters as the user sees them (grapheme clusters), not UTF-16 units:
// an emoji or a kana with a combining sound mark is one character.
namespace FormText {
inline constexpr int nameLimit = 100;
int characterCount(const QString& text);
// The first `limit` characters of text.
QString truncated(const QString& text, int limit);
} // namespace FormText

// The text of one name field, shown by widgets/NameField.qml: at most 100 characters as the
// user sees them, a counter, and for a required name the one message, set only by validate()
// when the user saves. Longer input is cut here, because the text field's own limit neither
// counts that way nor applies to a finished input-method composition.
//
// A stored name may be longer (an imported one): it is shown and kept whole, the counter over
// the limit. Nothing shortens it but the user; typing cannot make it longer than it is.
class NameInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the screen's view-model")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The message under the field: empty while the name is valid or not yet checked.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int limit READ limit CONSTANT)

public:
    // In the language shown.
    static QString requiredMessage() { return tr("テキストを入力してください。"); }

    explicit NameInput(bool required, QObject* parent = nullptr);

    QString text() const { return m_text; }
    // What the user typed or pasted: cut to the limit, or to the held text's length when that is
    // longer.
    void setText(const QString& text);
    // A stored name, as it is.
    void setStoredText(const QString& text);
    QString error() const { return m_error; }
    int limit() const { return FormText::nameLimit; }
    bool isRequired() const { return m_required; }

    // For the counter.
    Q_INVOKABLE int characterCount(const QString& text) const {
        return FormText::characterCount(text);
    }

    // Checks the rule and shows or clears the message. A name of blanks is a name.
    bool validate();

signals:
    void textChanged();
    void errorChanged();

private:
    const bool m_required;
    QString m_text;
    QString m_error;
};
