#include "views/view_song.h"

#include "app/navigator.h"
#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "services/singletons.h"
#include "services/song_service.h"
#include "widgets/chord_sheet_page_model.h"

#include <QCoroFuture>
#include <QPointer>

#include <cmath>

ViewSong::ViewSong(QObject* parent)
    : ViewSong(songService(), navigator(), snackBarHost(), parent) {}

ViewSong::ViewSong(SongService& songService, Navigator& navigator, SnackBarHost& snackBar,
                   QObject* parent)
    : ScreenModel(navigator, snackBar, LoadPolicy::once(ScreenPause::detail), parent)
    , m_songService(songService) {}

void ViewSong::takeArgument(const QVariant& argument) {
    m_songId = argument.toString();
}

QString ViewSong::title() const {
    return m_song.songName + QStringLiteral(" - ") + m_song.artistName;
}

void ViewSong::setWindowSize(const QSizeF& size) {
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    emit windowSizeChanged();
}

QCoro::Task<> ViewSong::_loadData() {
    auto pending = whileAlive(m_songService.getSongById(m_songId));
    const std::optional<Song> song = co_await pending;
    if (!song)
        co_return;
    m_song = *song;
    emit songChanged();
    getChords();
}

void ViewSong::getChords() {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(m_song.source, pages, m_windowSize.height(), 0,
                                       baseFontFactor * m_windowSize.width());
    m_pages = pages;
    m_pagesForView = pagesForQml(m_pages);
    emit pagesChanged();
}

void ViewSong::setNext() {
    const int next = m_currentPage + 1;
    if (next < pageCount())
        turnTo(next);
}

void ViewSong::setPrev() {
    const int previous = m_currentPage - 1;
    if (previous >= 0)
        turnTo(previous);
}

void ViewSong::turnTo(int page) {
    m_currentPage = page;
    m_turning = true;
    emit currentPageChanged();
    emit turnRequested(page);
}

void ViewSong::trackPosition(qreal position) {
    if (m_turning || m_pages.isEmpty())
        return;
    // An overscroll past either end still means the first or the last page.
    const int page = qBound(0, int(std::lround(position)), pageCount() - 1);
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

void ViewSong::turnFinished() {
    m_turning = false;
}

void ViewSong::goHome() {
    m_navigator.resetToHome();
}

void ViewSong::edit() {
    m_navigator.push(RouteName::editSong, m_songId);
}
