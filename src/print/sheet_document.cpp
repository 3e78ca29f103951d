/*
 * Gathers song names, artists, chord sources and key shifts into a plain value, at once or in
 * coroutines that wait for the stored songs, so layout needs no further lookup.
 */
#include "print/sheet_document.h"

#include "dao/set_dao.h"
#include "models/song.h"
#include "services/song_service.h"

#include <QCoreApplication>
#include <QCoroFuture>

SheetDocument SheetDocument::forSong(const Song& song, int keyShift, const QString& setName) {
    SheetDocument document;
    document.setName = setName;
    document.date = QDate::currentDate();
    document.songs.append({song.songName, song.artistName, keyShift, song.source});
    return document;
}

// Works on a copy, so the document it is called on keeps its own cover and name.
SheetDocument SheetDocument::asSongbook() const {
    SheetDocument book = *this;
    book.songbook = true;
    book.cover = false;
    if (book.setName.isEmpty())
        book.setName = QCoreApplication::translate("SheetDocument", "ソングブック");
    return book;
}

QCoro::Task<SheetDocument> SheetDocuments::songbook(SongService& songs) {
    auto pending = songs.getSongs();
    const SongList all = co_await pending;
    SheetDocument document;
    document.date = QDate::currentDate();
    for (const Song& song : all)
        document.songs.append({song.songName, song.artistName, 0, song.source});
    co_return document.asSongbook();
}

// The id is taken by value to outlive the suspension; `sets` is a reference and must live until
// the task ends.
QCoro::Task<SheetDocument> SheetDocuments::forPlaylist(SetDao& sets, QString playlistId) {
    auto pending = sets.getSet(playlistId);
    const PlaylistSet set = co_await pending;

    SheetDocument document;
    document.setName = set.playlist.name;
    document.date = QDate::currentDate();
    document.cover = true;
    for (const SetEntry& entry : set.entries) {
        // A stored capo of 0 stays 0, and only an unset one becomes -1.
        document.songs.append({entry.song.songName, entry.song.artistName, int(entry.songKey),
                               entry.song.source, entry.capo ? int(*entry.capo) : -1});
    }
    co_return document;
}
