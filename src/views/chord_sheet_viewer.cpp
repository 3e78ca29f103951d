/*
 * Lays a song out into pages and keeps the current page in step with a view that scrolls by
 * itself. layOut() stores the source, key and window size, and build() makes the pages from them;
 * setZoom() runs build() again on the same values. A requested turn makes trackPosition() ignore
 * positions until turnFinished().
 */
#include "views/chord_sheet_viewer.h"

#include "widgets/chord_sheet_page_model.h"

#include <cmath>

void ChordSheetViewer::setWindowSize(const QSizeF& size) {
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
}

void ChordSheetViewer::setZoom(qreal zoom) {
    if (!std::isfinite(zoom) || zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomChanged();
    // Before the first layout the zoom is only stored; layOut() will use it.
    if (!m_laidOut)
        return;
    // The page breaks come from the markup alone, so the reader's page still exists.
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
}

void ChordSheetViewer::layOut(const QString& source, int keyShift) {
    m_source = source;
    m_keyShift = keyShift;
    m_layoutSize = m_windowSize;
    m_laidOut = true;
    build();
}

void ChordSheetViewer::build() {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(m_source, pages, m_layoutSize.height(), m_keyShift,
                                       baseFontFactor * m_layoutSize.width() * m_zoom);
    m_pages = pages;
    m_pagesForView = pagesForQml(m_pages);
    // The page number survives a new layout unless there are now too few pages: page 5 of a 3-page
    // result becomes 2, and with no pages it is 0.
    if (m_currentPage >= pageCount()) {
        m_currentPage = qMax(0, pageCount() - 1);
        emit currentPageChanged();
    }
    emit pagesChanged();
}

void ChordSheetViewer::setNext() {
    const int next = m_currentPage + 1;
    if (next < pageCount())
        turnTo(next);
    else
        pastLastPage();
}

void ChordSheetViewer::setPrev() {
    const int previous = m_currentPage - 1;
    if (previous >= 0)
        turnTo(previous);
    else
        beforeFirstPage();
}

void ChordSheetViewer::turnTo(int page) {
    m_holdingPage = false;
    m_currentPage = page;
    // Set before the signals, so that positions reported while they are handled are already
    // ignored.
    m_turning = true;
    emit currentPageChanged();
    emit turnRequested(page);
}

void ChordSheetViewer::trackPosition(qreal position) {
    if (m_turning || m_pages.isEmpty())
        return;
    // An overscroll past either end still means the first or the last page.
    const int page = qBound(0, int(std::lround(position)), pageCount() - 1);
    if (m_holdingPage) {
        // With page 3 held, a reported 0 is dropped and the hold stays; a reported 3 ends it, and
        // later positions count again.
        m_holdingPage = page != m_currentPage;
        return;
    }
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

void ChordSheetViewer::turnFinished() {
    m_turning = false;
    m_holdingPage = false;
}
