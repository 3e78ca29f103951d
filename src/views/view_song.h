#pragma once

#include "models/song.h"
#include "util/chord_source_util.h"
#include "views/screen_model.h"

#include <QSizeF>
#include <QVariantList>

class SongService;

// The song viewer: one song's chord sheet as pages, turned by the arrow buttons and keys.
//
// The page view itself lives in QML. This model decides which page is shown: setNext/setPrev
// move `currentPage` at once and ask the view to animate there (`turnRequested`); the view
// reports its scroll position back (trackPosition) so that a page the user flicks to becomes
// the current one.
class ViewSong : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewSongModel)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    // The window's size, bound by the screen; the layout takes it once, when the song arrives.
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)

public:
    static constexpr qreal baseFontFactor = 0.03;

    explicit ViewSong(QObject* parent = nullptr);
    ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
             QObject* parent = nullptr);

    QString songId() const { return m_songId; }
    const Song& song() const { return m_song; }
    const QList<ChordSheetPage>& pages() const { return m_pages; }
    QString title() const;
    QVariantList pagesForView() const { return m_pagesForView; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_currentPage; }
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);

    // Lays out the held song for the window as it is now: page height the window's height,
    // base font size 0.03 of its width, key shift 0.
    void getChords();

    Q_INVOKABLE void setNext();
    Q_INVOKABLE void setPrev();
    // The page view's scroll position in pages (1.5 is half-way between pages 1 and 2).
    // Ignored while a requested turn is still animating, so that a second key press continues
    // from the page the first one chose.
    Q_INVOKABLE void trackPosition(qreal position);
    // The view's turn animation has ended, or the user took over by dragging.
    Q_INVOKABLE void turnFinished();

    Q_INVOKABLE void goHome();
    Q_INVOKABLE void edit();

signals:
    void songChanged();
    void pagesChanged();
    void currentPageChanged();
    void windowSizeChanged();
    // Animate the page view to `page`, starting from where it is now.
    void turnRequested(int page);

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    void turnTo(int page);

    SongService& m_songService;
    QString m_songId;
    Song m_song;
    QList<ChordSheetPage> m_pages;
    QVariantList m_pagesForView;
    int m_currentPage = 0;
    bool m_turning = false;
    QSizeF m_windowSize;
};
