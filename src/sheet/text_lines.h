#pragma once

#include <QtGlobal>

class QTextLayout;

// Text laid out the way a sheet page draws it, so that what is measured is what is drawn, on
// screen and on paper alike.
namespace TextLines {

// Wrapped at word boundaries (inside a word only when it is wider than `width`), the lines one
// under another from the top. Returns the height of the lines.
qreal wrap(QTextLayout& layout, qreal width);

// On one line with the design metrics (unhinted advances) Qt Quick sets text with. Returns the
// line's natural width.
qreal oneLine(QTextLayout& layout);

} // namespace TextLines
