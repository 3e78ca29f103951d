#include "sheet/chord_sheet_pages.h"

#include "sheet/chord_sheet_page_model.h"
#include "sheet/page_fit.h"
#include "sheet/page_geometry.h"

#include <cmath>
#include <limits>
#include <map>

namespace {
// The page area when no view has told its size: the window less the app bar and the arrow row.
constexpr qreal appBarHeight = 56;
constexpr qreal arrowRowHeight = 70;
constexpr qreal atEnd = std::numeric_limits<qreal>::infinity();
// Keys pressed before the pages are drawn that wait; a pedal held down sends more.
constexpr int maxWaitingKeys = 4;
// Long enough to let a window being dragged to a new size settle, short enough to go unseen.
constexpr int refitDelayMs = 60;

// A row that shows nothing: a line left empty (the line feed before a page break makes one).
bool isEmptyRow(const ChordSheetRow& row) {
    return row.kind == ChordSheetRow::Kind::TextTable && row.text.trimmed().isEmpty();
}
} // namespace

ChordSheetPages::ChordSheetPages(QObject* parent)
    : QObject(parent) {
    // Page keys reach a sheet only through the bounce filter.
    pageKeyBounce();
    m_refitTimer.setSingleShot(true);
    m_refitTimer.setInterval(refitDelayMs);
    connect(&m_refitTimer, &QTimer::timeout, this, &ChordSheetPages::refit);
}

void ChordSheetPages::setWindowSize(const QSizeF& size) {
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
    if (m_laidOut && m_fit)
        m_refitTimer.start();
}

void ChordSheetPages::setPageAreaSize(const QSizeF& size) {
    if (m_pageAreaSize == size)
        return;
    m_pageAreaSize = size;
    emit pageAreaSizeChanged();
    emit positionChanged();
    if (m_laidOut && m_fit)
        m_refitTimer.start();
}

void ChordSheetPages::refit() {
    if (!m_laidOut || !m_fit)
        return;
    const QSizeF area = currentPageArea();
    if (m_windowSize == m_layoutSize && area == m_layoutArea)
        return;
    m_layoutSize = m_windowSize;
    m_layoutArea = area;
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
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
    // Fit is for the window as it is now, whatever size the song was opened at.
    if (m_fit) {
        m_layoutSize = m_windowSize;
        m_layoutArea = currentPageArea();
    }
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

void ChordSheetPages::setNotation(int notation) {
    if (notation < int(ChordNotation::Notation::Letters) ||
        notation > int(ChordNotation::Notation::Solfege) || notation == int(m_display.notation))
        return;
    m_display.notation = ChordNotation::Notation(notation);
    emit chordDisplayChanged();
    relayOut();
}

void ChordSheetPages::setSoundingChords(bool shown) {
    if (shown == m_display.soundingBeside)
        return;
    m_display.soundingBeside = shown;
    emit chordDisplayChanged();
    relayOut();
}

void ChordSheetPages::relayOut() {
    if (!m_laidOut)
        return;
    m_holdingPage = !m_pages.isEmpty();
    build();
    emit relaidOut();
}

QList<ChordSheetPage> ChordSheetPages::generate(qreal pageHeight, qreal fontSize) const {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(m_source, pages, pageHeight, m_keyShift, fontSize,
                                       m_spelling, m_capo);
    ChordDisplay::apply(pages, m_source, m_keyShift, m_capo, m_display);
    return pages;
}

void ChordSheetPages::takeSong(const QString& source, int keyShift, int capo) {
    m_source = source;
    m_keyShift = keyShift;
    m_capo = capo;
    m_layoutSize = m_windowSize;
    m_layoutArea = currentPageArea();
    m_laidOut = true;
}

void ChordSheetPages::layOut(const QString& source, int keyShift, int capo) {
    takeSong(source, keyShift, capo);
    m_refitTimer.stop();
    build();
    applyWaitingKeys();
}

void ChordSheetPages::showSong(const QString& source, int keyShift, bool toEnd, int capo) {
    takeSong(source, keyShift, capo);
    m_turning = false;
    m_currentPage = 0;
    const QVariantList before = m_pagesForView;
    build();
    // Two songs that lay out alike keep the drawn pages (the view draws nothing new), but not
    // the old song's place in them.
    if (m_pagesForView == before) {
        for (PageState& state : m_pageStates)
            state.position = 0;
    }
    if (toEnd && pageCount() > 0)
        m_currentPage = pageCount() - 1;
    if (m_currentPage < m_pageStates.size()) {
        PageState& state = m_pageStates[m_currentPage];
        state.position = toEnd ? atEnd : 0;
        if (state.contentHeight >= 0) {
            state.position = scrollPosition();
            emit scrollRequested(m_currentPage, state.position, false);
        }
    }
    // The view shows the old song's page (the same list, when the songs lay out alike) until it
    // is placed on this one; what it passes meanwhile is not the reader's.
    m_holdingPage = pageCount() > 0;
    emit currentPageChanged();
    emit positionChanged();
    emit relaidOut();
    applyWaitingKeys();
}

void ChordSheetPages::build() {
    const qreal normalFont = PageGeometry::baseFontSize(m_layoutSize.width());
    const qreal pageHeight = m_layoutSize.height();
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(m_source, pages, pageHeight, m_keyShift,
                                       normalFont * (m_fit ? 1.0 : m_zoom), m_spelling, m_capo);
    // The shapes before they are renamed: the diagrams show what the fingers make.
    m_shapes = ChordDisplay::chordsOf(pages);
    m_shapeKey = ChordDisplay::shapeKey(m_source, m_keyShift, m_capo);
    ChordDisplay::apply(pages, m_source, m_keyShift, m_capo, m_display);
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
            const QList<ChordSheetPage> atSize = generate(pageHeight, normalFont * factor);
            for (int i : indices)
                pages[i] = atSize[i];
        }
    }
    m_pages = pages;
    QVariantList forView = pagesForQml(m_pages);
    // The view draws new pages anew and reports them; each starts at its top. The same pages
    // again (the song reread after only its names changed) leave the view's list as it is: it
    // draws and reports nothing, so what it reported stays true.
    if (forView != m_pagesForView) {
        QList<PageState> states(m_pages.size());
        // The same song at another size: each page keeps the reader's row.
        if (m_holdingPage) {
            for (qsizetype i = 0; i < states.size() && i < m_pageStates.size(); ++i) {
                PageState kept = m_pageStates[i];
                if (kept.contentHeight >= 0 && kept.anchorRow < 0 && std::isfinite(kept.position))
                    anchor(kept);
                states[i].position = kept.position;
                states[i].anchorRow = kept.anchorRow;
                states[i].anchorShare = kept.anchorShare;
            }
        }
        m_pageStates = std::move(states);
    }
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
    return scrollPosition() < PageScroll::end(state.readableHeight, currentPageArea().height()) - 1;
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
        emit beforeFirstPage(false);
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
    // Drawn anew at another width: the reader stays at the same row.
    const bool moved = state.contentHeight >= 0 && state.rowBottoms != rowBottoms &&
                       state.anchorRow < 0 && std::isfinite(state.position) && state.position > 0;
    if (moved)
        anchor(state);
    state.contentHeight = qMax<qreal>(0, contentHeight);
    state.rowBottoms = rowBottoms;
    state.readableHeight = readableHeight(page, state.contentHeight, rowBottoms);
    if (applyAnchor(state) && page == m_currentPage)
        emit scrollRequested(page, state.position, false);
    // A page asked to show its end before it was drawn gets there now.
    if (page == m_currentPage && !std::isfinite(state.position)) {
        state.position = scrollPosition();
        emit scrollRequested(page, state.position, false);
    }
    emit positionChanged();
    if (page == m_currentPage)
        applyWaitingKeys();
}

void ChordSheetPages::trackScroll(int page, qreal position, bool atEnd) {
    if (page < 0 || page >= m_pageStates.size() || !std::isfinite(position))
        return;
    PageState& state = m_pageStates[page];
    // The view was pushed up by a page area too short for the reader's place, or it is still
    // on its way to a place to be worked out from the rows.
    if ((atEnd && state.position > position) || state.anchorRow >= 0)
        return;
    state.position = position;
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
    if (!m_waitingKeys.isEmpty() || !act(key)) {
        if (m_waitingKeys.size() < maxWaitingKeys)
            m_waitingKeys.append(key);
    }
}

void ChordSheetPages::applyWaitingKeys() {
    // A key that changes the song lays out the next one from inside act(): the keys after it
    // wait for that song's pages, in the loop below.
    if (m_applyingKeys)
        return;
    m_applyingKeys = true;
    while (!m_waitingKeys.isEmpty()) {
        if (!act(m_waitingKeys.first()))
            break;
        m_waitingKeys.removeFirst();
    }
    m_applyingKeys = false;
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
                ? PageScroll::down(state.rowBottoms, state.readableHeight, viewport, from)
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
            emit beforeFirstPage(true);
    }
    return true;
}

void ChordSheetPages::scrollCurrentTo(qreal position, bool animated) {
    m_pageStates[m_currentPage].position = position;
    emit scrollRequested(m_currentPage, position, animated);
    emit positionChanged();
}

qreal ChordSheetPages::readableHeight(int page, qreal contentHeight,
                                      const QList<qreal>& rowBottoms) const {
    if (page >= m_pages.size())
        return contentHeight;
    const QList<ChordSheetRow>& rows = m_pages[page].rows;
    // Until every row has been drawn, the whole page counts.
    if (rows.size() != rowBottoms.size())
        return contentHeight;
    qsizetype last = rows.size() - 1;
    while (last >= 0 && isEmptyRow(rows[last]))
        --last;
    if (last < 0 || last == rows.size() - 1)
        return contentHeight;
    return std::min(contentHeight, rowBottoms[last]);
}

void ChordSheetPages::anchor(PageState& state) {
    state.anchorRow = -1;
    if (state.position <= 0 || state.rowBottoms.isEmpty())
        return;
    qreal top = 0;
    for (qsizetype i = 0; i < state.rowBottoms.size(); ++i) {
        const qreal bottom = state.rowBottoms[i];
        if (bottom > state.position + 1e-6) {
            state.anchorRow = int(i);
            state.anchorShare = bottom > top ? (state.position - top) / (bottom - top) : 0;
            return;
        }
        top = bottom;
    }
    // Below the last row: its end.
    state.position = atEnd;
}

bool ChordSheetPages::applyAnchor(PageState& state) {
    if (state.anchorRow < 0)
        return false;
    // The rows are drawn a few at a time; the place is known once its row is.
    if (state.anchorRow >= state.rowBottoms.size())
        return false;
    const qreal top = state.anchorRow > 0 ? state.rowBottoms[state.anchorRow - 1] : 0;
    const qreal bottom = state.rowBottoms[state.anchorRow];
    state.position = top + state.anchorShare * (bottom - top);
    state.anchorRow = -1;
    return true;
}
