#pragma once

#include "sheet/page_keys.h"
#include "util/chord_display.h"
#include "util/chord_source_util.h"

#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QTimer>
#include <QVariantList>

#include <functional>

// A laid-out chord sheet and the reader's place in it: the pages, the current page and the turns
// between them. A viewer screen holds one (as its `sheet`), lays out its song with layOut() once
// loaded, and shows it with sheet/ChordSheetPager.qml; anything else that shows or prints a
// sheet in pages can hold one of its own.
//
// The page view itself lives in QML. setNext/setPrev move `currentPage` at once and ask the view
// to animate there (`turnRequested`); the view reports its scroll position back
// (trackPosition) so that a page the user flicks to becomes the current one. A turn past the
// last page or before the first one is announced (pastLastPage/beforeFirstPage), where a viewer
// can step to another song.
//
// The page keys (pageDown/pageUp) first scroll a page that is taller than the page area, then
// turn. The view reports each page's drawn rows (setPageGeometry) and the user's own scrolling
// (trackScroll); the viewer decides where each key goes and asks the view to scroll there
// (`scrollRequested`). Keys that come before the pages are drawn wait, at most four, and act in
// order once they are.
class ChordSheetPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    // The window's size, bound by the screen; the layout takes it once, when the song arrives
    // (in fit mode, whenever it changes).
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)
    // The reader's scale of the sheet's fonts, 1.0 for 100 %; bound to the kept setting. A change
    // lays the song out again, at the window size of its first layout, on the same page.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    // Each page at the largest size at which it fits the page area, between 50 % and 100 %, and
    // never so small that chord names go below the chord floor; the zoom is then ignored and the
    // keys only turn where a page fits. A new window or page area size lays the song out again
    // for it, on the same page at the same row.
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY fitChanged)
    // How transposed chords are spelled (a ChordSpelling value); bound to the kept setting. A
    // change lays the song out again on the same page.
    Q_PROPERTY(
        int chordSpelling READ chordSpelling WRITE setChordSpelling NOTIFY chordSpellingChanged)
    // How chords are named (a ChordNotation::Notation value) and whether the sounding chord
    // stands beside each shape under a capo; bound to the kept settings. A change lays the song
    // out again on the same page.
    Q_PROPERTY(int notation READ notation WRITE setNotation NOTIFY chordDisplayChanged)
    Q_PROPERTY(
        bool soundingChords READ soundingChords WRITE setSoundingChords NOTIFY chordDisplayChanged)
    // The shapes the pages name, each once in the order they first appear; the capo they are
    // played with; the key they are in ("G", empty when unknown), and whether that key was
    // guessed from the chords.
    Q_PROPERTY(QStringList shapes READ shapes NOTIFY pagesChanged)
    Q_PROPERTY(int shapeCapo READ shapeCapo NOTIFY pagesChanged)
    Q_PROPERTY(QString shapeKey READ shapeKeyName NOTIFY pagesChanged)
    Q_PROPERTY(bool keyGuessed READ keyGuessed NOTIFY pagesChanged)
    // The visible page area, bound by the pager; a layout takes it as it is at that moment.
    Q_PROPERTY(
        QSizeF pageAreaSize READ pageAreaSize WRITE setPageAreaSize NOTIFY pageAreaSizeChanged)
    // The size each page was laid out at, as a factor of the normal size (1.0).
    Q_PROPERTY(QList<qreal> pageFactors READ pageFactors NOTIFY pagesChanged)
    // "2 / 5" while there are pages.
    Q_PROPERTY(QString pageIndicator READ pageIndicator NOTIFY positionChanged)
    // Rows of the current page lie below the page area.
    Q_PROPERTY(bool moreBelow READ moreBelow NOTIFY positionChanged)

public:
    explicit ChordSheetPages(QObject* parent = nullptr);

    const QList<ChordSheetPage>& pages() const { return m_pages; }
    QVariantList pagesForView() const { return m_pagesForView; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_currentPage; }
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    int chordSpelling() const { return int(m_spelling); }
    void setChordSpelling(int spelling);
    QSizeF pageAreaSize() const { return m_pageAreaSize; }
    int notation() const { return int(m_display.notation); }
    void setNotation(int notation);
    bool soundingChords() const { return m_display.soundingBeside; }
    void setSoundingChords(bool shown);
    QStringList shapes() const { return m_shapes; }
    int shapeCapo() const { return m_shapeKey.capo; }
    QString shapeKeyName() const {
        return m_shapeKey.key.isValid() ? m_shapeKey.key.name() : QString();
    }
    bool keyGuessed() const { return m_shapeKey.guessed; }
    void setPageAreaSize(const QSizeF& size);
    QString pageIndicator() const;
    bool moreBelow() const;
    // The size each page was laid out at, as a factor of the normal size (1.0).
    const QList<qreal>& pageFactors() const { return m_pageFactors; }
    // Where the current page is scrolled to, or is being scrolled to.
    qreal scrollPosition() const;
    // The view has told where the current page's rows are: the page keys act at once.
    bool isCurrentPageDrawn() const {
        return m_currentPage < m_pageStates.size() &&
               m_pageStates[m_currentPage].contentHeight >= 0;
    }

    // Lays out `source` in `keyShift` for the window as it is now: page height the window's
    // height, base font size from its width (PageGeometry::baseFontSize) times the zoom. Later
    // window sizes do not change it, except in fit mode. The reader stays on the same page: for
    // the same song again.
    // `capo`: the one the song is played with when not its own (negative: its own).
    void layOut(const QString& source, int keyShift, int capo = -1);
    // Another song in place of the one shown: at its first page, or at the end of its last page
    // (`atEnd`, for a reader who stepped back from the song after it). Keys pressed meanwhile
    // wait for its pages and then act on them.
    void showSong(const QString& source, int keyShift, bool atEnd = false, int capo = -1);

    Q_INVOKABLE void setNext();
    Q_INVOKABLE void setPrev();
    // Acts on the keys that wait, as far as the drawn pages allow.
    void applyWaitingKeys();

    // The page view's scroll position in pages (1.5 is half-way between pages 1 and 2).
    // Ignored while a requested turn is still animating, so that a second key press continues
    // from the page the first one chose.
    Q_INVOKABLE void trackPosition(qreal position);
    // The view's turn animation has ended, or the user took over by dragging.
    Q_INVOKABLE void turnFinished();

    // Page Down / Right Arrow: the rest of the page, then the next page (or song).
    Q_INVOKABLE void pageDown() { pressPageKey(PageKey::Down); }
    // Page Up / Left Arrow: the page's top, then the previous page at its end (or song).
    Q_INVOKABLE void pageUp() { pressPageKey(PageKey::Up); }
    // The drawn page: its rows' bottom edges, top to bottom, and its full height.
    Q_INVOKABLE void setPageGeometry(int page, qreal contentHeight, const QList<qreal>& rowBottoms);
    // The user scrolled a page (wheel, scroll bar, drag). `atEnd`: the view is at the page's
    // end, where a smaller page area has pushed it; a place further down that the reader had
    // stays theirs, so that the page goes back there when the area grows again.
    Q_INVOKABLE void trackScroll(int page, qreal position, bool atEnd = false);
    // Where a page that the view creates should start; past its end means at its end.
    Q_INVOKABLE qreal scrollOf(int page) const;

signals:
    void pagesChanged();
    void currentPageChanged();
    void windowSizeChanged();
    void zoomChanged();
    // New pages (the same song at another zoom, or another song): the view shows the current
    // page anew.
    void relaidOut();
    // Animate the page view to `page`, starting from where it is now.
    void turnRequested(int page);
    // Scroll `page` to `position` (clamped to its end), over a short animation or at once.
    void scrollRequested(int page, qreal position, bool animated);
    void fitChanged();
    void chordSpellingChanged();
    void chordDisplayChanged();
    void pageAreaSizeChanged();
    // The pages, the current page or its scroll position changed.
    void positionChanged();
    // A turn with no page to go to. The song viewer stays; a set viewer opens the next or
    // previous song. A page key steps back into the previous song's end (`toEnd`); the arrow
    // button opens it at its start.
    void pastLastPage();
    void beforeFirstPage(bool toEnd);

private:
    // The song, shift and capo to lay out, for the window as it is now.
    void takeSong(const QString& source, int keyShift, int capo);
    struct PageState {
        qreal contentHeight = -1; // not drawn yet
        // Down to the last row that shows something: empty rows at the end are not revealed.
        qreal readableHeight = -1;
        QList<qreal> rowBottoms;
        qreal position = 0;
        // The reader's place as a row and a share of its height, for a page drawn anew at
        // another size; -1 when the place is `position` itself.
        int anchorRow = -1;
        qreal anchorShare = 0;
    };

    void turnTo(int page, bool atEnd = false);
    // The pages at `fontSize`, their chords named for the reader.
    QList<ChordSheetPage> generate(qreal pageHeight, qreal fontSize) const;
    void relayOut();
    void build();
    void pressPageKey(PageKey key);
    // Whether the key could act now; false leaves it waiting.
    bool act(PageKey key);
    void scrollCurrentTo(qreal position, bool animated);
    QSizeF currentPageArea() const;
    // A layout for the size the window has now, in fit mode.
    void refit();
    qreal readableHeight(int page, qreal contentHeight, const QList<qreal>& rowBottoms) const;
    // Where `position` lies among the rows, and back.
    static void anchor(PageState& state);
    static bool applyAnchor(PageState& state);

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
    int m_capo = -1;
    QSizeF m_layoutSize;
    QSizeF m_layoutArea;
    bool m_fit = false;
    ChordSpelling m_spelling = ChordSpelling::Sharps;
    ChordDisplay::Options m_display;
    QStringList m_shapes;
    ChordDisplay::ShapeKey m_shapeKey;
    QSizeF m_pageAreaSize;
    QList<qreal> m_pageFactors;
    QList<PageState> m_pageStates;
    QList<PageKey> m_waitingKeys;
    // A window being resized passes many sizes; the layout follows the last one.
    QTimer m_refitTimer;
    bool m_applyingKeys = false;
};
