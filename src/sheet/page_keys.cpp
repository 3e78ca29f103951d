#include "sheet/page_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {
// Positions closer than this count as equal: layouts land on fractional pixels.
constexpr qreal slack = 0.5;
} // namespace

namespace PageScroll {

qreal end(qreal contentHeight, qreal viewport) {
    return std::max<qreal>(0, contentHeight - viewport);
}

qreal down(const QList<qreal>& rowBottoms, qreal contentHeight, qreal viewport, qreal y) {
    const qreal last = end(contentHeight, viewport);
    if (y >= last - slack)
        return y;
    const qreal bottomEdge = y + viewport;
    // A whole view down unless a row below the top one ends in view.
    qreal target = bottomEdge;
    qreal top = 0;
    for (const qreal bottom : rowBottoms) {
        if (bottom > bottomEdge + slack)
            break;
        if (top > y + slack)
            target = top;
        top = bottom;
    }
    // A short first row must not make a key move the view by a sliver.
    if (target - y < viewport / 4)
        target = bottomEdge;
    return std::min(target, last);
}

qreal up(const QList<qreal>& rowBottoms, qreal viewport, qreal y) {
    if (y <= slack)
        return 0;
    // A whole view up unless a row that starts in view ends above the bottom edge.
    qreal target = y - viewport;
    qreal top = 0;
    for (const qreal bottom : rowBottoms) {
        if (top >= y - slack) {
            if (bottom < y + viewport - slack)
                target = bottom - viewport;
            break;
        }
        top = bottom;
    }
    if (y - target < viewport / 4)
        target = y - viewport;
    return std::max<qreal>(0, target);
}

} // namespace PageScroll

bool PageKeyBounce::isPageKey(int key) {
    return key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_Right ||
           key == Qt::Key_Left;
}

bool PageKeyBounce::isBounce(quint64 timestamp) {
    // A clock that went back (another input device) starts afresh.
    const bool bounce = m_pressed && timestamp >= m_last && timestamp - m_last < bounceMs;
    m_pressed = true;
    m_last = timestamp;
    return bounce;
}

bool PageKeyBounce::eventFilter(QObject* receiver, QEvent* event) {
    // A key event goes to its window first and from there to the item with the focus: the
    // window's delivery is the one to judge.
    if (event->type() != QEvent::KeyPress || !receiver->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!isPageKey(key->key()) || key->isAutoRepeat())
        return false;
    return isBounce(key->timestamp());
}

PageKeyBounce& pageKeyBounce() {
    static PageKeyBounce* const instance = [] {
        auto* filter = new PageKeyBounce(nullptr);
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(filter);
        return filter;
    }();
    return *instance;
}
