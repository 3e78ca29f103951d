#pragma once

#include "util/chord_source_util.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

class SongService;
class PlaylistService;
struct Playlist;
struct Song;

// What goes on paper: one song, or a set with its cover sheet, each song in its key shift.
struct SheetSong {
    QString name;
    QString artist;
    int keyShift = 0;
    QString source;
};

struct SheetDocument {
    // The set's name; a song printed from a set keeps it for the footers.
    QString setName;
    QDate date;
    // A set starts with a cover sheet listing its songs.
    bool cover = false;
    QList<SheetSong> songs;
    // How transposed chords are spelled, as on the screen.
    ChordSpelling spelling = ChordSpelling::Sharps;

    static SheetDocument forSong(const Song& song, int keyShift = 0,
                                 const QString& setName = QString());
};

namespace SheetDocuments {
// The whole set in its order, each song in the key shift the set keeps for it.
QCoro::Task<SheetDocument> forPlaylist(SongService& songs, PlaylistService& playlists,
                                       Playlist playlist);
} // namespace SheetDocuments
