#include "sheet/chord_sheet_pages.h"

#include "sheet/page_fit.h"
#include "widgets/chord_sheet_page_model.h"
#include "widgets/page_geometry.h"

#include <cmath>
#include <limits>
#include <map>

namespace {
// The page area when no view has told its size: the window less the app bar and the arrow row.
constexpr qreal appBarHeight = 56;
constexpr qreal arrowRowHeight = 70;
constexpr qreal atEnd = std::numeric_limits<qreal>::infinity();
} // namespace

ChordSheetPages::ChordSheetPages(QObject* parent)
    : QObject(parent) {}

void ChordSheetPages::setKeyHandOver(std::function<QList<PageKey>()> handedOver,
                                     std::function<void(PageKey)> keepForNext) {
    m_handedOver = std::move(handedOver);
    m_keepForNext = std::move(keepForNext);
}

void ChordSheetPages::setWindowSize(const QSizeF& size) {
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
}

void ChordSheetPages::setPageAreaSize(const QSizeF& size) {
    if (m_pageAreaSize == size)
        return;
    m_pageAreaSize = size;
    emit pageAreaSizeChanged();
    emit positionChanged();
}

QSizeF ChordSheetPages::currentPageArea() const {
    if (m_pageAreaSize.isValid() && !m_pageAreaSize.isEmpty())
        return m_pageAreaSize;
    return {m_windowSize.width(), m_windowSize.height() - appBarHeight - arrowRowHeight};
}

void ChordSheetPages::setZoom(qreal zoom) {
    if (!std::isfinite(zoom) || zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomChanged();
    if (!m_laidOut || m_fit)
        return;
    // The page breaks come from the markup alone, so the reader's page still exists.
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
}

void ChordSheetPages::setFit(bool fit) {
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    if (!m_laidOut)
        return;
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
}

void ChordSheetPages::setChordSpelling(int spelling) {
    if (spelling < int(ChordSpelling::Sharps) || spelling > int(ChordSpelling::Auto) ||
        spelling == int(m_spelling))
        return;
    m_spelling = ChordSpelling(spelling);
    emit chordSpellingChanged();
    if (!m_laidOut)
        return;
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
}

void ChordSheetPages::layOut(const QString& source, int keyShift) {
    m_source = source;
    m_keyShift = keyShift;
    m_layoutSize = m_windowSize;
    m_layoutArea = currentPageArea();
    m_laidOut = true;
    build();
    applyWaitingKeys();
}

void ChordSheetPages::build() {
    const qreal normalFont = PageGeometry::baseFontSize(m_layoutSize.width());
    const qreal pageHeight = m_layoutSize.height();
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(m_source, pages, pageHeight, m_keyShift,
                                       normalFont * (m_fit ? 1.0 : m_zoom), m_spelling);
    m_pageFactors = QList<qreal>(pages.size(), m_fit ? 1.0 : m_zoom);
    if (m_fit) {
        // Each page at its own size; pages that share one are laid out together.
        std::map<qreal, QList<int>> bySize;
        for (int i = 0; i < pages.size(); ++i) {
            m_pageFactors[i] =
                PageFit::fitFactor(pages[i], m_layoutArea.width(), m_layoutArea.height());
            bySize[m_pageFactors[i]].append(i);
        }
        for (const auto& [factor, indices] : bySize) {
            if (factor == 1.0)
                continue;
            QList<ChordSheetPage> atSize;
            ChordSourceUtil::generateChordList(m_source, atSize, pageHeight, m_keyShift,
                                               normalFont * factor, m_spelling);
            for (int i : indices)
                pages[i] = atSize[i];
        }
    }
    m_pages = pages;
    QVariantList forView = pagesForQml(m_pages);
    // The view draws new pages anew and reports them; each starts at its top. The same pages
    // again (the song reread after only its names changed) leave the view's list as it is: it
    // draws and reports nothing, so what it reported stays true.
    if (forView != m_pagesForView)
        m_pageStates = QList<PageState>(m_pages.size());
    m_pagesForView = std::move(forView);
    if (m_currentPage >= pageCount()) {
        m_currentPage = qMax(0, pageCount() - 1);
        emit currentPageChanged();
    }
    emit pagesChanged();
    emit positionChanged();
}

QString ChordSheetPages::pageIndicator() const {
    if (m_pages.isEmpty())
        return {};
    return QStringLiteral("%1 / %2").arg(m_currentPage + 1).arg(pageCount());
}

qreal ChordSheetPages::scrollPosition() const {
    if (m_currentPage >= m_pageStates.size())
        return 0;
    const PageState& state = m_pageStates[m_currentPage];
    if (state.contentHeight < 0)
        return std::isfinite(state.position) ? state.position : 0;
    return qMin(state.position, PageScroll::end(state.contentHeight, currentPageArea().height()));
}

bool ChordSheetPages::moreBelow() const {
    if (m_currentPage >= m_pageStates.size())
        return false;
    const PageState& state = m_pageStates[m_currentPage];
    if (state.contentHeight < 0)
        return false;
    return scrollPosition() < PageScroll::end(state.contentHeight, currentPageArea().height()) - 1;
}

void ChordSheetPages::setNext() {
    const int next = m_currentPage + 1;
    if (next < pageCount())
        turnTo(next);
    else
        emit pastLastPage();
}

void ChordSheetPages::setPrev() {
    const int previous = m_currentPage - 1;
    if (previous >= 0)
        turnTo(previous);
    else
        emit beforeFirstPage();
}

void ChordSheetPages::turnTo(int page, bool toEnd) {
    m_holdingPage = false;
    m_currentPage = page;
    m_turning = true;
    // The page comes in at its top, or at its end when the reader goes back to the rows just
    // played.
    if (page < m_pageStates.size()) {
        PageState& state = m_pageStates[page];
        state.position = toEnd ? atEnd : 0;
        if (state.contentHeight >= 0)
            state.position = scrollPosition();
        emit scrollRequested(page, state.position, false);
    }
    emit currentPageChanged();
    emit turnRequested(page);
    emit positionChanged();
}

void ChordSheetPages::trackPosition(qreal position) {
    if (m_turning || m_pages.isEmpty())
        return;
    // An overscroll past either end still means the first or the last page.
    const int page = qBound(0, int(std::lround(position)), pageCount() - 1);
    if (m_holdingPage) {
        m_holdingPage = page != m_currentPage;
        return;
    }
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
    emit positionChanged();
}

void ChordSheetPages::turnFinished() {
    m_turning = false;
    m_holdingPage = false;
}

void ChordSheetPages::setPageGeometry(int page, qreal contentHeight,
                                      const QList<qreal>& rowBottoms) {
    if (page < 0 || page >= m_pageStates.size() || !std::isfinite(contentHeight))
        return;
    PageState& state = m_pageStates[page];
    state.contentHeight = qMax<qreal>(0, contentHeight);
    state.rowBottoms = rowBottoms;
    // A page asked to show its end before it was drawn gets there now.
    if (page == m_currentPage && !std::isfinite(state.position)) {
        state.position = scrollPosition();
        emit scrollRequested(page, state.position, false);
    }
    emit positionChanged();
    if (page == m_currentPage)
        applyWaitingKeys();
}

void ChordSheetPages::trackScroll(int page, qreal position) {
    if (page < 0 || page >= m_pageStates.size() || !std::isfinite(position))
        return;
    m_pageStates[page].position = position;
    if (page == m_currentPage)
        emit positionChanged();
}

qreal ChordSheetPages::scrollOf(int page) const {
    if (page < 0 || page >= m_pageStates.size())
        return 0;
    const qreal position = m_pageStates[page].position;
    // QML has no infinity in a real property; a large number is clamped there all the same.
    return std::isfinite(position) ? position : std::numeric_limits<qreal>::max();
}

void ChordSheetPages::pressPageKey(PageKey key) {
    if (m_leaving) {
        if (m_keepForNext)
            m_keepForNext(key);
        return;
    }
    if (!m_waitingKeys.isEmpty() || !act(key)) {
        if (m_waitingKeys.size() < PageKeyRelay::maxKeys)
            m_waitingKeys.append(key);
    }
}

void ChordSheetPages::applyWaitingKeys() {
    if (!m_pages.isEmpty()) {
        // Pressed before this viewer's own keys, on the one it replaced.
        QList<PageKey> keys = m_handedOver ? m_handedOver() : QList<PageKey>();
        if (!keys.isEmpty()) {
            keys += m_waitingKeys;
            m_waitingKeys = keys.mid(0, PageKeyRelay::maxKeys);
        }
    }
    while (!m_waitingKeys.isEmpty() && !m_leaving) {
        if (!act(m_waitingKeys.first()))
            return;
        m_waitingKeys.removeFirst();
    }
    // Keys left after a song change go on to the next viewer.
    while (!m_waitingKeys.isEmpty()) {
        const PageKey key = m_waitingKeys.takeFirst();
        if (m_keepForNext)
            m_keepForNext(key);
    }
}

bool ChordSheetPages::act(PageKey key) {
    if (m_pages.isEmpty() || m_currentPage >= m_pageStates.size())
        return false;
    const PageState& state = m_pageStates[m_currentPage];
    // Where the rows are is known once the page is drawn. A page that fits (as every page does
    // in fit mode unless even the smallest size is too tall) has its end in view: the key turns.
    {
        if (state.contentHeight < 0)
            return false;
        const qreal viewport = currentPageArea().height();
        const qreal from = scrollPosition();
        const qreal to =
            key == PageKey::Down
                ? PageScroll::down(state.rowBottoms, state.contentHeight, viewport, from)
                : PageScroll::up(state.rowBottoms, viewport, from);
        if (std::abs(to - from) > 0.5) {
            scrollCurrentTo(to, true);
            return true;
        }
    }
    if (key == PageKey::Down) {
        const int next = m_currentPage + 1;
        if (next < pageCount())
            turnTo(next);
        else
            emit pastLastPage();
    } else {
        const int previous = m_currentPage - 1;
        if (previous >= 0)
            turnTo(previous, true);
        else
            emit beforeFirstPage();
    }
    return true;
}

void ChordSheetPages::scrollCurrentTo(qreal position, bool animated) {
    m_pageStates[m_currentPage].position = position;
    emit scrollRequested(m_currentPage, position, animated);
    emit positionChanged();
}
