/*
 * Serves songs to a view as flat rows, announcing each change around the change itself. Replacing
 * the list resets the view, while a move shifts a single row.
 */
#include "views/song_list_model.h"

int SongListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_songs.size());
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Song& song = m_songs.at(index.row());
    switch (role) {
    case SongIdRole:
        return song.songId;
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

void SongListModel::setSongs(const SongList& songs) {
    // Compared before m_songs is overwritten, or the sizes would always match. Three songs
    // replaced by three others reset the rows without countChanged.
    const bool countChanges = songs.size() != m_songs.size();
    beginResetModel();
    m_songs = songs;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void SongListModel::move(int from, int to) {
    const int n = int(m_songs.size());
    // Moving a row onto itself must stop here: beginMoveRows refuses it, and endMoveRows would
    // then have no matching begin.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Qt's destination counts the rows before the move, so a move down lands one further on.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // Moving row 1 to 3 passes 4 above but 3 here, since QList::move takes the final index.
    m_songs.move(from, to);
    endMoveRows();
}
