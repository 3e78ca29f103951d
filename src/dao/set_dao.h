#pragma once

#include "models/playlist.h"
#include "models/song.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class DatabaseProvider;

// One song of a set as the set holds it: the song, its position key in the set and the key
// shift the set keeps for it.
struct SetEntry {
    Song song;
    qint64 songKey = 0;
    qint64 position = 0; // the membership's itemSort
    // The capo the set plays the song with; none leaves it to the song's own {capo}.
    std::optional<qint64> capo;

    friend bool operator==(const SetEntry&, const SetEntry&) = default;
};

// A playlist with its songs in the playlist's order. An empty `playlist` means it is not stored.
struct PlaylistSet {
    Playlist playlist;
    QList<SetEntry> entries;

    bool isEmpty() const { return playlist.isEmpty(); }
    SongList songs() const;
    // The entry of `songId`, -1 when the set does not hold it.
    int indexOf(const QString& songId) const;

    friend bool operator==(const PlaylistSet&, const PlaylistSet&) = default;
};

// Reads a set in one statement: the playlist, its memberships and their songs joined. A
// membership whose song is gone is left out, as the viewer's neighbours always did.
class SetDao {
public:
    enum class Content {
        Titles, // names only: for lists that never show the markup
        Whole,  // with each song's markup, for viewers, paper and exports
    };

    explicit SetDao(DatabaseProvider& db)
        : m_db(db) {}

    QFuture<PlaylistSet> getSet(const QString& playlistId, Content content = Content::Whole);

private:
    DatabaseProvider& m_db;
};
