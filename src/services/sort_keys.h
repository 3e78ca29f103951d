#pragma once

#include <QtGlobal>

// The two numberings every ordered list uses. Lists are shown by descending key, so the item on
// top holds the largest key.
namespace SortKeys {

// A list in display order, top first: item i of n gets n - i, so the top gets n, the bottom 1.
template <typename List, typename Assign> void topDown(const List& items, Assign&& assign) {
    const qint64 n = items.size();
    for (qsizetype i = 0; i < items.size(); ++i)
        assign(items[i], n - qint64(i));
}

// A list in ascending key order: item i gets i + 1, which keeps the order and closes the gaps.
template <typename List, typename Assign> void bottomUp(const List& items, Assign&& assign) {
    for (qsizetype i = 0; i < items.size(); ++i)
        assign(items[i], qint64(i) + 1);
}

} // namespace SortKeys
