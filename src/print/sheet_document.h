#pragma once

#include "util/chord_notation.h"
#include "util/chord_source_util.h"
#include "util/chord_voicings.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class SetDao;
class SongService;
struct Song;

// What goes on paper: one song, or a set with its cover sheet, each song in its key shift.
struct SheetSong {
    QString name;
    QString artist;
    int keyShift = 0;
    QString source;
    // The capo the set plays it with, or -1 for the song's own.
    int capo = -1;
};

// The size of the sheets' type, fixed in points whatever the paper: read at arm's length from a
// music stand, on A4 and Letter alike.
enum class PaperType { Small = 0, Normal = 1, Large = 2 };

struct SheetDocument {
    // The set's name; a song printed from a set keeps it for the footers.
    QString setName;
    QDate date;
    // A set starts with a cover sheet listing its songs.
    bool cover = false;
    QList<SheetSong> songs;
    // How transposed chords are spelled, as on the screen.
    ChordSpelling spelling = ChordSpelling::Sharps;
    // How chords are named, and the sounding chord beside each shape under a capo.
    ChordNotation::Notation notation = ChordNotation::Notation::Letters;
    bool soundingChords = false;
    // A box of the song's chord diagrams on the first sheet of each song, in this tuning, with
    // the player's picked voicings (chord name to Voicing::text()). The player's settings turn
    // it on.
    bool chordBoxes = false;
    Tuning tuning = Tuning::standard();
    bool leftHanded = false;
    QHash<QString, QString> voicingPicks;
    PaperType type = PaperType::Normal;
    // Each song on as few sheets as its type allows, its pages over one or two columns.
    bool fitEachSong = false;
    // A book: title sheet, contents, every song on a new sheet, an index by title and by artist.
    bool songbook = false;
    // In a book, every song starts on an odd (right-hand) sheet, for printing on both sides.
    bool rightHandStarts = false;

    // The same songs as a book, titled after the set; without a set, "ソングブック".
    SheetDocument asSongbook() const;

    static SheetDocument forSong(const Song& song, int keyShift = 0,
                                 const QString& setName = QString());
};

namespace SheetDocuments {
// Every song of the collection in the order of the song list, as a book.
QCoro::Task<SheetDocument> songbook(SongService& songs);

// The whole set in its order, each song in the key shift the set keeps for it.
// A set that is gone gives a document without songs.
QCoro::Task<SheetDocument> forPlaylist(SetDao& sets, QString playlistId);
} // namespace SheetDocuments
