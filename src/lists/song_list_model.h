#pragma once

#include "models/song.h"
#include "lists/reorderable_list_model.h"

// Songs in display order, keyed by songId.
class SongListModel : public ReorderableListModelOf<Song, &Song::songId> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // "subtitle": the artist, and what tells the song apart where its name and artist repeat.
    enum Role { SongIdRole = Qt::UserRole + 1, SongNameRole, ArtistNameRole, SubtitleRole };

    using ReorderableListModelOf::ReorderableListModelOf;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const SongList& songs() const { return items(); }
    bool setSongs(const SongList& songs, std::optional<int> readAtDrop = std::nullopt) {
        return setItems(songs, readAtDrop);
    }
    // What tells a song apart from others of its name and artist, by songId; rows not named
    // here show their artist alone.
    void setDetails(const QHash<QString, QString>& details);

private:
    QHash<QString, QString> m_details;
};
