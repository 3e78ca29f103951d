#include "print/sheet_document.h"

#include "models/playlist.h"
#include "models/relate_song_to_playlist.h"
#include "models/song.h"
#include "services/playlist_service.h"
#include "services/song_service.h"

#include <QCoroFuture>
#include <QHash>

SheetDocument SheetDocument::forSong(const Song& song, int keyShift, const QString& setName) {
    SheetDocument document;
    document.setName = setName;
    document.date = QDate::currentDate();
    document.songs.append({song.songName, song.artistName, keyShift, song.source});
    return document;
}

SheetDocument SheetDocument::asSongbook() const {
    SheetDocument book = *this;
    book.songbook = true;
    book.cover = false;
    if (book.setName.isEmpty())
        book.setName = QStringLiteral("ソングブック");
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

QCoro::Task<SheetDocument>
SheetDocuments::forPlaylist(SongService& songs, PlaylistService& playlists, Playlist playlist) {
    auto pendingSongs = songs.getSongsByPlaylistId(playlist.playlistId);
    auto pendingMembers = playlists.getMembers(playlist.playlistId);
    const SongList members = co_await pendingSongs;
    const QList<RelateSongToPlaylist> relations = co_await pendingMembers;
    QHash<QString, qint64> keys;
    for (const RelateSongToPlaylist& relation : relations)
        keys.insert(relation.songId, relation.songKey);

    SheetDocument document;
    document.setName = playlist.name;
    document.date = QDate::currentDate();
    document.cover = true;
    for (const Song& song : members) {
        document.songs.append(
            {song.songName, song.artistName, int(keys.value(song.songId)), song.source});
    }
    co_return document;
}
