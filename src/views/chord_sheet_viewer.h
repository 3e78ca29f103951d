#pragma once

#include "util/chord_source_util.h"
#include "views/screen_model.h"

#include <QSizeF>
#include <QVariantList>

// The page turner of the chord sheet viewers: the laid-out pages, the current page and the turns
// between them. A viewer screen derives from it, lays out its song with layOut() once loaded,
// and shows it with widgets/ChordSheetPager.qml.
//
// The page view itself lives in QML. setNext/setPrev move `currentPage` at once and ask the view
// to animate there (`turnRequested`); the view reports its scroll position back
// (trackPosition) so that a page the user flicks to becomes the current one. A turn past the
// last page or before the first one goes to pastLastPage()/beforeFirstPage(), where a viewer
// can step to another song.
class ChordSheetViewer : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the viewer screens' models")
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    // The window's size, bound by the screen; the layout takes it once, when the song arrives.
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)
    // The reader's scale of the sheet's fonts, 1.0 for 100 %; bound to the kept setting. A change
    // lays the song out again, at the window size of its first layout, on the same page.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    static constexpr qreal baseFontFactor = 0.03;

    using ScreenModel::ScreenModel;

    const QList<ChordSheetPage>& pages() const { return m_pages; }
    QVariantList pagesForView() const { return m_pagesForView; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_currentPage; }
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

    // Lays out `source` in `keyShift` for the window as it is now: page height the window's
    // height, base font size 0.03 of its width times the zoom. Later window sizes do not change
    // it.
    void layOut(const QString& source, int keyShift);

    Q_INVOKABLE void setNext();
    Q_INVOKABLE void setPrev();
    // The page view's scroll position in pages (1.5 is half-way between pages 1 and 2).
    // Ignored while a requested turn is still animating, so that a second key press continues
    // from the page the first one chose.
    Q_INVOKABLE void trackPosition(qreal position);
    // The view's turn animation has ended, or the user took over by dragging.
    Q_INVOKABLE void turnFinished();

signals:
    void pagesChanged();
    void currentPageChanged();
    void windowSizeChanged();
    void zoomChanged();
    // The same song laid out again, at another zoom: the view shows the current page anew.
    void relaidOut();
    // Animate the page view to `page`, starting from where it is now.
    void turnRequested(int page);

protected:
    // A turn with no page to go to. The song viewer stays; a playlist viewer opens the next or
    // previous song.
    virtual void pastLastPage() {}
    virtual void beforeFirstPage() {}

private:
    void turnTo(int page);
    void build();

    QList<ChordSheetPage> m_pages;
    QVariantList m_pagesForView;
    int m_currentPage = 0;
    bool m_turning = false;
    // After a new layout of the same song the view is back at page 0 until it is placed on the
    // current page again; the positions it passes meanwhile are not the reader's.
    bool m_holdingPage = false;
    QSizeF m_windowSize;
    qreal m_zoom = 1.0;
    // What the pages were laid out from, for a layout at another zoom.
    bool m_laidOut = false;
    QString m_source;
    int m_keyShift = 0;
    QSizeF m_layoutSize;
};
