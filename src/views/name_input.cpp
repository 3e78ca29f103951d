#include "views/name_input.h"

#include <QTextBoundaryFinder>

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
    , m_required(required) {}

void NameInput::setText(const QString& text) {
    const QString limited = FormText::truncated(text, FormText::nameLimit);
    // Announced also when only the field held the excess, so that the field takes the cut
    // text back.
    if (limited == m_text && limited == text)
        return;
    m_text = limited;
    emit textChanged();
}

bool NameInput::validate() {
    const QString error = m_required && m_text.isEmpty() ? requiredMessage : QString();
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
    return error.isEmpty();
}
