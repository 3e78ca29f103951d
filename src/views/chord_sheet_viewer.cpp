#include "views/chord_sheet_viewer.h"

#include "widgets/chord_sheet_page_model.h"

#include <cmath>

void ChordSheetViewer::setWindowSize(const QSizeF& size) {
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
}

void ChordSheetViewer::layOut(const QString& source, int keyShift) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, m_windowSize.height(), keyShift,
                                       baseFontFactor * m_windowSize.width());
    m_pages = pages;
    m_pagesForView = pagesForQml(m_pages);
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
    m_currentPage = page;
    m_turning = true;
    emit currentPageChanged();
    emit turnRequested(page);
}

void ChordSheetViewer::trackPosition(qreal position) {
    if (m_turning || m_pages.isEmpty())
        return;
    // An overscroll past either end still means the first or the last page.
    const int page = qBound(0, int(std::lround(position)), pageCount() - 1);
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

void ChordSheetViewer::turnFinished() {
    m_turning = false;
}
