#include "share/sharing.h"

#include "app/app_settings.h"
#include "share/share_address.h"
#include "sheet/chord_sheet_pages.h"
#include "views/view_song.h"

#include <QPainter>
#include <QSettings>

namespace {

// The pages a viewer shows; null for anything that is not a viewer.
ChordSheetPages* sheetOf(QObject* viewer) {
    if (auto* songViewer = qobject_cast<ViewSong*>(viewer))
        return songViewer->sheet();
    return nullptr;
}

} // namespace

Sharing::Sharing(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &ShareServer::followerCountChanged, this, &Sharing::followerCountChanged);
    connect(&appSettings(), &AppSettings::tuningChanged, this, &Sharing::publish);
}

// A missing or non-numeric setting, or one outside 1024 to 65535, gives the default: 80 becomes
// 8370.
quint16 Sharing::preferredPort() {
    bool ok = false;
    const uint port = QSettings().value(QStringLiteral("share/port")).toUInt(&ok);
    return ok && port >= 1024 && port <= 65535 ? quint16(port) : defaultPort;
}

bool Sharing::start() {
    if (m_server.isRunning())
        return true;
    // Again in the same run: the same port too, so that the followers' pages find it.
    const quint16 first = m_lastPort ? m_lastPort : preferredPort();
    if (!m_server.start(first, m_lastCode)) {
        // Port numbers are written without separators, as a user types them.
        m_problem = tr("共有を始められませんでした。ポート %1〜%2 が使われています。")
                        .arg(first)
                        .arg(first + ShareServer::portAttempts - 1);
        emit activeChanged();
        return false;
    }
    m_problem.clear();
    m_lastCode = m_server.code();
    m_lastPort = m_server.port();
    m_addresses = shareAddresses(m_server.port());
    publish();
    emit activeChanged();
    return true;
}

void Sharing::stop() {
    if (!m_server.isRunning())
        return;
    m_server.stop();
    m_addresses.clear();
    emit activeChanged();
}

void Sharing::newCode() {
    m_lastCode.clear();
    if (!m_server.isRunning())
        return;
    m_server.renewCode();
    m_lastCode = m_server.code();
    emit activeChanged();
}

QString Sharing::joinUrl() const {
    // After "#", so that the code never travels in a request or a log line.
    return m_addresses.isEmpty() ? QString()
                                 : m_addresses.first() + QStringLiteral("#code=") + code();
}

bool Sharing::toggle() {
    if (active()) {
        stop();
        return false;
    }
    return start();
}

void Sharing::watch(QObject* viewer) {
    ChordSheetPages* sheet = sheetOf(viewer);
    if (!sheet)
        return;
    m_watched.removeIf([](const QPointer<QObject>& v) { return v.isNull(); });
    if (!m_watched.contains(viewer)) {
        m_watched.append(viewer);
        // A turn on any viewer means the user reads that one now. New pages (a song loaded, a
        // new zoom) only count for the viewer already followed: every open viewer lays out again
        // on a zoom change, the hidden ones included.
        connect(sheet, &ChordSheetPages::currentPageChanged, this,
                [this, viewer] { follow(viewer); });
        connect(sheet, &ChordSheetPages::pagesChanged, this, [this, viewer] {
            if (m_followed == viewer)
                publish();
        });
        if (auto* songViewer = qobject_cast<ViewSong*>(viewer)) {
            connect(songViewer, &ViewSong::nextSongNoteChanged, this, [this, viewer] {
                if (m_followed == viewer)
                    publish();
            });
        }
    }
    follow(viewer);
}

void Sharing::follow(QObject* viewer) {
    m_followed = viewer;
    publish();
}

void Sharing::publish() {
    // The followed pointer turns null by itself when its viewer is destroyed; nothing is sent
    // then, and the server keeps the page it has.
    if (!m_server.isRunning() || !m_followed)
        return;
    const SharedPage page = pageOf(m_followed);
    // A viewer still loading keeps the followers on the last page they had.
    if (!page.isEmpty())
        m_server.publish(page);
}

SharedPage Sharing::pageOf(QObject* viewer) {
    const ChordSheetPages* sheet = sheetOf(viewer);
    const auto* songViewer = qobject_cast<const ViewSong*>(viewer);
    if (!sheet || sheet->pageCount() == 0)
        return {};
    const QString source = songViewer ? songViewer->song().source : QString();
    const int keyShift = songViewer ? int(songViewer->relation().songKey) : 0;
    const auto spelling = ChordSpelling(sheet->chordSpelling());
    QList<ChordSheetPage> pages = sheet->pages();
    // Followers name the chords themselves, from the shapes' letters: the leader's own names
    // (numbers, the sounding chord beside each shape) stay on the leader's screen.
    if (songViewer &&
        (sheet->notation() != int(ChordNotation::Notation::Letters) || sheet->soundingChords())) {
        pages.clear();
        ChordSourceUtil::generateChordList(source, pages, 0, keyShift, 16, spelling,
                                           songViewer->capoOfSet());
    }
    SharedPage shared = sharedSongPage(source, pages, sheet->currentPage(), keyShift,
                                       songViewer ? songViewer->storedCapo() : 0, spelling);
    // The diagrams in the tuning the leader plays.
    shared.tuning = appSettings().diagramTuning();
    if (songViewer) {
        shared.songName = songViewer->song().songName;
        shared.artistName = songViewer->song().artistName;
        if (shared.pageIndex == shared.pageCount - 1)
            shared.nextSongName = songViewer->nextSong().songName;
    }
    return shared;
}

QrCodeView::QrCodeView(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(false);
}

void QrCodeView::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Made once per text at its smallest scale; paint enlarges it, so resizing the item needs no
    // new code.
    m_image = qrCodeImage(text, 1);
    emit textChanged();
    update();
}

void QrCodeView::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    // Whole pixels per module keep every module the same size, which scanners rely on.
    const int side = int(std::min(width(), height()));
    // An image 29 pixels wide in a 200 pixel square gets scale 6 and is drawn 174 wide, with 13
    // left on each side. The lower limit of 1 keeps the scale from reaching 0 in a small item.
    const int scale = std::max(1, side / m_image.width());
    const int drawn = scale * m_image.width();
    const QRect target(int((width() - drawn) / 2), int((height() - drawn) / 2), drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}
