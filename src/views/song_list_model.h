#pragma once

#include "models/song.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// Songs in display order for a list view. Rows are moved, never rebuilt, on a reorder, so a
// row keeps its delegate (and its identity, the songId) while it is dragged.
class SongListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { SongIdRole = Qt::UserRole + 1, SongNameRole, ArtistNameRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const SongList& songs() const { return m_songs; }
    void setSongs(const SongList& songs);
    // Moves one row to `to`, a position in the list after the row has been taken out.
    void move(int from, int to);

signals:
    void countChanged();

private:
    SongList m_songs;
};
