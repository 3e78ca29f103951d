/*
 * Serves a playlist's id and name to views by role.
 */
#include "lists/playlist_list_model.h"

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    // at() needs a row in range, which this check ensures.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Playlist& playlist = items().at(index.row());
    switch (role) {
    case PlaylistIdRole:
        return playlist.playlistId;
    // Views that ask for the standard role get the name too.
    case Qt::DisplayRole:
    case NameRole:
        return playlist.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
    return {{PlaylistIdRole, "playlistId"}, {NameRole, "name"}};
}
