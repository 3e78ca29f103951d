#pragma once

#include "models/playlist.h"
#include "lists/reorderable_list_model.h"

// Playlists in display order, keyed by playlistId.
class PlaylistListModel : public ReorderableListModelOf<Playlist, &Playlist::playlistId> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PlaylistIdRole = Qt::UserRole + 1, NameRole, DetailRole };

    using ReorderableListModelOf::ReorderableListModelOf;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const PlaylistList& playlists() const { return items(); }
    bool setPlaylists(const PlaylistList& playlists, std::optional<int> readAtDrop = std::nullopt) {
        return setItems(playlists, readAtDrop);
    }
    // What tells a set apart from others of its name, by playlistId (role "detail"); rows not
    // named here show none.
    void setDetails(const QHash<QString, QString>& details);

private:
    QHash<QString, QString> m_details;
};
