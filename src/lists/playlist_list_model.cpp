/*
 * Serves playlist rows by role, joining each record with a detail text held apart in a hash, so
 * either can be replaced without the other.
 */
#include "lists/playlist_list_model.h"

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Playlist& playlist = items().at(index.row());
    switch (role) {
    case PlaylistIdRole:
        return playlist.playlistId;
    case Qt::DisplayRole:
    case NameRole:
        return playlist.name;
    case DetailRole:
        return m_details.value(playlist.playlistId);
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
    return {{PlaylistIdRole, "playlistId"}, {NameRole, "name"}, {DetailRole, "detail"}};
}

void PlaylistListModel::setDetails(const QHash<QString, QString>& details) {
    if (details == m_details)
        return;
    m_details = details;
    // With no rows, index(-1) would be invalid, so nothing is announced; the stored details are
    // read when rows arrive.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {DetailRole});
}
