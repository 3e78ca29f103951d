#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QSet>

#include <optional>

// The base of the list models that the reorderable list shows: the drop rule, the drag state,
// and reloads that change only what changed.
//
// Rows have a key (a songId, a playlistId) that identifies them across reloads. A reload moves,
// inserts and removes rows and reports changed contents with dataChanged: never a reset, so
// rows keep their delegates and the view its scroll position, and an unchanged reload emits
// nothing. While a row is dragged, reloads are held back and the last one is applied when the
// drag is cancelled; a drop makes it stale, because it was read before the new order was
// written.
class ReorderableListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;

    // The drop rule. A list reports a drop as the dragged row's old position and the drop
    // position, the gap between rows it was let go at, counted in the list as it was before
    // the drop (0 above the first row, count() below the last). The row lands at the drop
    // position, or one less when it came from above: its own slot is gone. -1 when either
    // position is out of range.
    Q_INVOKABLE int landingIndex(int from, int dropPosition) const;

    // A drag has started or ended; reloads wait in between.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void cancelDrag();
    // Ends the drag with a drop: moves the row as the drop rule says and emits `reordered`,
    // also when the row lands where it was (the screen rewrites every key either way). False,
    // with nothing changed, for positions out of range.
    Q_INVOKABLE bool drop(int from, int dropPosition);

    bool isDragging() const { return m_dragging; }
    // Counts the drops. A screen notes it before issuing a read and hands it to the reload, so
    // a read that started before a drop does not bring back the order from before it.
    int dropCount() const { return m_drops; }

signals:
    void countChanged();
    void draggingChanged();
    // The rows are in their new order; the screen stores it.
    void reordered();

protected:
    virtual qsizetype size() const = 0;
    virtual void moveItem(int from, int to) = 0;
    // Applies the reload held back during a drag, if any.
    virtual void applyHeld() = 0;
    virtual void dropHeld() = 0;

    void setDragging(bool dragging);

    int m_drops = 0;

private:
    bool m_dragging = false;
};

// The rows of one record type, T, with `key` naming a row across reloads.
template <typename T, QString T::*Key> class ReorderableListModelOf : public ReorderableListModel {
public:
    using ReorderableListModel::ReorderableListModel;

    const QList<T>& items() const { return m_items; }

    // A reload: the rows become `items`, changed in place. `readAtDrop` is dropCount() as it
    // was when the read was issued; a drop since then makes the reload stale and it is
    // ignored. Returns whether the rows were updated now (false when held or stale).
    bool setItems(const QList<T>& items, std::optional<int> readAtDrop = std::nullopt) {
        if (readAtDrop && *readAtDrop != m_drops)
            return false;
        if (isDragging()) {
            m_held = items;
            return false;
        }
        update(items);
        return true;
    }

protected:
    qsizetype size() const override { return m_items.size(); }

    void moveItem(int from, int to) override {
        // Qt's destination counts the rows before the move, so a move down lands one further.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items.move(from, to);
        endMoveRows();
    }

    void applyHeld() override {
        if (!m_held)
            return;
        const QList<T> held = *m_held;
        m_held.reset();
        update(held);
    }

    void dropHeld() override { m_held.reset(); }

private:
    void update(const QList<T>& next) {
        const qsizetype countBefore = m_items.size();
        QHash<QString, qsizetype> wanted;
        wanted.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            wanted.insert(next[i].*Key, i);
        if (wanted.size() != next.size() || (m_items.isEmpty() && !next.isEmpty())) {
            // Two rows with one key cannot be told apart: rebuild rather than guess. A list
            // filled from empty is one reset too: one signal, not one per row, and a view has
            // no delegates to keep yet.
            beginResetModel();
            m_items = next;
            endResetModel();
        } else {
            // Rows that are gone, from the bottom up so the positions above stay valid.
            for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
                if (!wanted.contains(m_items[i].*Key)) {
                    beginRemoveRows({}, int(i), int(i));
                    m_items.removeAt(i);
                    endRemoveRows();
                }
            }
            QSet<QString> present;
            present.reserve(m_items.size());
            for (const T& item : std::as_const(m_items))
                present.insert(item.*Key);
            // Then top down: each position takes its row, moved up from below or new. Changed
            // neighbours are told in one signal: after a deletion renumbers the rest, every
            // row's key differs.
            qsizetype changedFrom = -1;
            const auto tellChanged = [&](qsizetype end) {
                if (changedFrom >= 0)
                    emit dataChanged(index(int(changedFrom)), index(int(end - 1)));
                changedFrom = -1;
            };
            for (qsizetype i = 0; i < next.size(); ++i) {
                const T& row = next[i];
                if (!present.contains(row.*Key)) {
                    tellChanged(i);
                    qsizetype end = i + 1;
                    while (end < next.size() && !present.contains(next[end].*Key))
                        ++end;
                    beginInsertRows({}, int(i), int(end - 1));
                    m_items.insert(i, end - i, T{});
                    std::copy(next.begin() + i, next.begin() + end, m_items.begin() + i);
                    endInsertRows();
                    i = end - 1;
                    continue;
                }
                qsizetype at = i;
                while (!(m_items[at].*Key == row.*Key))
                    ++at;
                if (at != i) {
                    tellChanged(i);
                    moveItem(int(at), int(i));
                }
                if (!(m_items[i] == row)) {
                    m_items[i] = row;
                    if (changedFrom < 0)
                        changedFrom = i;
                } else {
                    tellChanged(i);
                }
            }
            tellChanged(next.size());
        }
        if (m_items.size() != countBefore)
            emit countChanged();
    }

    QList<T> m_items;
    std::optional<QList<T>> m_held;
};
