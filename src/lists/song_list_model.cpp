/*
 * Serves song rows by role and composes the subtitle on each read from the record's artist and a
 * separately stored detail.
 */
#include "lists/song_list_model.h"

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Song& song = items().at(index.row());
    switch (role) {
    case SongIdRole:
        return song.songId;
    case Qt::DisplayRole:
    case SongNameRole:
        return song.songName;
    case ArtistNameRole:
        return song.artistName;
    case SubtitleRole: {
        const QString detail = m_details.value(song.songId);
        // The space goes in only between two texts: artist "A" with detail "B" gives both, while
        // "A" alone or "B" alone stands without it.
        if (detail.isEmpty() || song.artistName.isEmpty())
            return detail.isEmpty() ? song.artistName : detail;
        return song.artistName + QChar(0x3000) + detail; // an ideographic space between
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const {
    return {{SongIdRole, "songId"},
            {SongNameRole, "songName"},
            {ArtistNameRole, "artistName"},
            {SubtitleRole, "subtitle"}};
}

void SongListModel::setDetails(const QHash<QString, QString>& details) {
    if (details == m_details)
        return;
    m_details = details;
    // Every row is announced, since a song no longer in the hash must lose its old detail.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {SubtitleRole});
}
