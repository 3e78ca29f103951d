/*
 * Carries a drag from start to cancel or drop; both ends clear the dragging flag, but a cancel
 * applies the held reload and a valid drop discards it.
 */
#include "lists/reorderable_list_model.h"

int ReorderableListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(size());
}

int ReorderableListModel::landingIndex(int from, int dropPosition) const {
    const int n = int(size());
    if (from < 0 || from >= n || dropPosition < 0 || dropPosition > n)
        return -1;
    // With five rows, row 1 dropped at 4 lands at 3, while row 3 dropped at 1 lands at 1.
    return from < dropPosition ? dropPosition - 1 : dropPosition;
}

void ReorderableListModel::setDragging(bool dragging) {
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}

void ReorderableListModel::beginDrag() {
    setDragging(true);
}

void ReorderableListModel::cancelDrag() {
    if (!m_dragging)
        return;
    setDragging(false);
    applyHeld();
}

bool ReorderableListModel::drop(int from, int dropPosition) {
    const int to = landingIndex(from, dropPosition);
    if (to < 0) {
        cancelDrag();
        return false;
    }
    if (to != from)
        moveItem(from, to);
    // Counted even when the row stays put, so setItems() refuses reads noted before this drop.
    ++m_drops;
    // What was read during the drag predates the new order.
    dropHeld();
    setDragging(false);
    emit reordered();
    return true;
}
