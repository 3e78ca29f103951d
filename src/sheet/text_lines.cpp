/*
 * Breaks the text of a caller's QTextLayout into lines and returns one measure of the result, a
 * height or a width. The positioned lines stay in the layout, ready for drawing.
 */
#include "sheet/text_lines.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

qreal TextLines::wrap(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less, as in a cell narrower than its padding, is raised to 1.
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal TextLines::oneLine(QTextLayout& layout) {
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}
