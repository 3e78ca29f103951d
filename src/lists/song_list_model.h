/*
 * Exposes a reorderable list of songs to views by naming three roles; storing and replacing the
 * songs is left to the base class.
 */
#pragma once

#include "models/song.h"
#include "lists/reorderable_list_model.h"

// Songs in display order, keyed by songId.
class SongListModel : public ReorderableListModelOf<Song, &Song::songId> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Starting above Qt::UserRole keeps these clear of Qt's own roles.
    enum Role { SongIdRole = Qt::UserRole + 1, SongNameRole, ArtistNameRole };

    using ReorderableListModelOf::ReorderableListModelOf;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const SongList& songs() const { return items(); }
    bool setSongs(const SongList& songs, std::optional<int> readAtDrop = std::nullopt) {
        return setItems(songs, readAtDrop);
    }
};
