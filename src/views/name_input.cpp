#include "views/name_input.h"

#include "app/app_settings.h"

#include <QTextBoundaryFinder>

#include <algorithm>

int FormText::characterCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString FormText::truncated(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int count = 0; count < limit; ++count) {
        if (finder.toNextBoundary() == -1)
            return text;
    }
    return text.left(finder.position());
}

NameInput::NameInput(bool required, QObject* parent)
    : QObject(parent)
    , m_required(required) {
    // A message shown is said again in the new language.
    connect(&appSettings(), &AppSettings::languageChanged, this, [this] {
        if (m_error.isEmpty())
            return;
        m_error = requiredMessage();
        emit errorChanged();
    });
}

void NameInput::setText(const QString& text) {
    // The field hands back what it shows: a held text longer than the limit stays whole.
    if (text == m_text)
        return;
    const int limit = std::max(FormText::nameLimit, FormText::characterCount(m_text));
    // Announced also when only the field held the excess, so that the field takes the cut
    // text back.
    m_text = FormText::truncated(text, limit);
    emit textChanged();
}

void NameInput::setStoredText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

bool NameInput::validate() {
    const QString error = m_required && m_text.isEmpty() ? requiredMessage() : QString();
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
    return error.isEmpty();
}
