#pragma once

#include "models/playlist.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"
#include "util/chord_source_util.h"
#include "views/screen_model.h"

#include <QSizeF>
#include <QVariantList>

class SongService;
class PlaylistService;
class RelateSongToPlaylistService;

// The playlist song viewer: one song of a playlist as pages, in the key shift that the playlist
// keeps for it. Turning past the last page opens the next song of the playlist, turning back
// before the first the previous one; each song change replaces the viewer with a new one.
// The key dialog edits `keyShift`; saving stores it and reopens the viewer in it.
class ViewPlaylistSong : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewPlaylistSongModel)
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(int keyShift READ keyShift WRITE setKeyShift NOTIFY keyShiftChanged)
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    // The window's size, bound by the screen; the layout takes it once, when the song arrives.
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)

public:
    static constexpr int minKey = -7;
    static constexpr int maxKey = 7;

    explicit ViewPlaylistSong(QObject* parent = nullptr);
    ViewPlaylistSong(SongService& songService, PlaylistService& playlistService,
                     RelateSongToPlaylistService& relationService, Navigator& navigator,
                     SnackBarHost& snackBar, QObject* parent = nullptr);

    QString songId() const { return m_songId; }
    QString playlistId() const { return m_playlistId; }
    const Song& song() const { return m_song; }
    const Song& previousSong() const { return m_previousSong; }
    const Song& nextSong() const { return m_nextSong; }
    const Playlist& playlist() const { return m_playlist; }
    const RelateSongToPlaylist& relation() const { return m_relation; }
    QString title() const;
    const QList<ChordSheetPage>& pages() const { return m_pages; }
    QVariantList pagesForView() const { return m_pagesForView; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_currentPage; }
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);

    // Lays out the song in the loaded key shift: page height the window's height, base font
    // size 0.03 of its width.
    void getChords();
    // The next page, or past the last one the next song of the playlist.
    Q_INVOKABLE void setNext();
    // The previous page, or before the first one the previous song, at its first page.
    Q_INVOKABLE void setPrev();
    // The page view's scroll position in pages; ignored while a requested turn animates.
    Q_INVOKABLE void trackPosition(qreal position);
    Q_INVOKABLE void turnFinished();

    int keyShift() const { return m_keyShift; }
    // Kept within -7 to +7.
    Q_INVOKABLE void setKeyShift(int keyShift);
    Q_INVOKABLE void decreaseKey() { setKeyShift(m_keyShift - 1); }
    Q_INVOKABLE void increaseKey() { setKeyShift(m_keyShift + 1); }
    // "保存": stores the key shift, closes the dialog and opens a new viewer that reads it.
    Q_INVOKABLE void saveKey();
    // "キャンセル": back to the stored key shift; nothing is written.
    Q_INVOKABLE void cancelKey();

    // Past the last page: the next song of the playlist, if there is one. Returns whether a
    // viewer for it was opened.
    Q_INVOKABLE bool openNextSong();
    // Before the first page: the previous song, at its first page.
    Q_INVOKABLE bool openPreviousSong();
    Q_INVOKABLE void openPlaylistSongs();

signals:
    void loaded();
    void keyShiftChanged();
    void keyDialogCloseRequested();
    void pagesChanged();
    void currentPageChanged();
    void windowSizeChanged();
    // Animate the page view to `page`, starting from where it is now.
    void turnRequested(int page);

protected:
    void takeArgument(const QVariant& argument) override;
    QCoro::Task<> _loadData() override;

private:
    void openSong(const QString& songId);
    void turnTo(int page);

    SongService& m_songService;
    PlaylistService& m_playlistService;
    RelateSongToPlaylistService& m_relationService;
    QString m_songId;
    QString m_playlistId;
    Song m_song;
    Song m_previousSong;
    Song m_nextSong;
    Playlist m_playlist;
    RelateSongToPlaylist m_relation;
    int m_keyShift = 0;
    QList<ChordSheetPage> m_pages;
    QVariantList m_pagesForView;
    int m_currentPage = 0;
    bool m_turning = false;
    QSizeF m_windowSize;
};
