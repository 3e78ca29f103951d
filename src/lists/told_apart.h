#pragma once

#include "models/playlist.h"
#include "models/song.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

class SongService;

// What the lists show beside a name that another row of the same list also has, so that the two
// can be told apart: a set's song count and first song; a song's first words, where its artist
// is the same too. Names that differ only in case or spacing read alike and count as repeated.
// Rows whose name is their own get nothing: the lists look as they always did.
namespace ToldApart {

// The ids of the sets whose name reads like another's.
QSet<QString> lookAlikePlaylists(const PlaylistList& playlists);
// The ids of the songs whose name and artist read like another's.
QSet<QString> lookAlikeSongs(const SongList& songs);

// "3 曲・1 曲目「夜明け」", from the set's songs in order.
QString setDetail(const SongList& songs);
// "「first words of the song…」", or "" for a song without words.
QString songDetail(const QString& source);

// By playlistId, for the sets whose name repeats; read from storage for those only.
QCoro::Task<QHash<QString, QString>> playlistDetails(SongService& songs, PlaylistList playlists);
// By songId, for the songs whose name and artist repeat; their markup is read for those only,
// and only while they are a few hundred at most.
QCoro::Task<QHash<QString, QString>> songDetails(SongService& service, SongList songs);

} // namespace ToldApart
