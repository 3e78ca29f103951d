#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QEvent;

// The two page keys of a pedal: Page Down / Right Arrow and Page Up / Left Arrow.
enum class PageKey { Down, Up };

// Where a page key takes the view inside one page that is taller than the page area. Rows are
// given by their bottom edges, top to bottom, in the page's own coordinates; `y` is the scroll
// position (the content's top edge in view), `viewport` the visible height.
namespace PageScroll {

// The furthest scroll position: the page's end in view.
qreal end(qreal contentHeight, qreal viewport);
// Down by the visible height less one row: the last row wholly in view moves to the top, so the
// reader keeps their place. Returns y itself when the end is already in view.
qreal down(const QList<qreal>& rowBottoms, qreal contentHeight, qreal viewport, qreal y);
// Up the same way: the first row wholly in view moves to the bottom. Returns y itself (0) at
// the top.
qreal up(const QList<qreal>& rowBottoms, qreal viewport, qreal y);

} // namespace PageScroll

// A cheap pedal's contact bounces: one press reaches the window as two or three key presses
// under 50 ms apart, while presses made on purpose are 100 ms apart or more. A page key pressed
// within `bounceMs` of the previous one is the same press and never reaches the window; the
// times are the key events' own, so a press that waits while the previous one is handled is
// judged by when it was made. Held keys (auto-repeat) pass as before.
class PageKeyBounce : public QObject {
    Q_OBJECT

public:
    static constexpr quint64 bounceMs = 50;

    using QObject::QObject;

    static bool isPageKey(int key);
    // Whether a page key pressed at `timestamp` (ms) is a bounce of the previous one.
    bool isBounce(quint64 timestamp);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool m_pressed = false;
    quint64 m_last = 0;
};

// The process-wide filter, watching the application's windows from its first use on.
PageKeyBounce& pageKeyBounce();
