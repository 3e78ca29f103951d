/*
 * Answers a view's request for one field of one song, read straight from the list the base class
 * keeps.
 */
#include "lists/song_list_model.h"

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Song& song = items().at(index.row());
    switch (role) {
    case SongIdRole:
        return song.songId;
    // Plain Qt views ask for the display role, so it gives the song's name too.
    case Qt::DisplayRole:
    case SongNameRole:
        return song.songName;
    case ArtistNameRole:
        return song.artistName;
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const {
    return {{SongIdRole, "songId"}, {SongNameRole, "songName"}, {ArtistNameRole, "artistName"}};
}
