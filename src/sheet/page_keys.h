#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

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

// Page keys pressed on a viewer that has already asked for the next (or previous) song: they
// wait here for the viewer that replaces it, which applies them once its pages are laid out.
// Only the viewer of the song that was asked for takes them, and only soon after.
class PageKeyRelay : public QObject {
    Q_OBJECT

public:
    static constexpr int maxKeys = 4;
    static constexpr qint64 keepMs = 5000;

    using QObject::QObject;

    // A viewer for `target` is on its way; keys kept for an earlier one are dropped.
    void expect(const QString& target);
    // Kept for the expected viewer; beyond four presses, the rest are dropped.
    void add(PageKey key);
    // The keys kept for `target`, oldest first; each is handed over once.
    QList<PageKey> take(const QString& target);

signals:
    // A key was kept for `target`; its viewer takes it when it is ready.
    void keyAdded(const QString& target);

private:
    QString m_target;
    QList<PageKey> m_keys;
    QElapsedTimer m_since;
};

// The process-wide relay.
PageKeyRelay& pageKeyRelay();
