#pragma once

#include <QtGlobal>

// Read from the database to tell whether it may have changed between two readings: equal stamps
// mean that nothing was written in between, by this program or another. A screen that reloads
// on a cycle reads its rows only when the stamp has moved.
struct ChangeStamp {
    qint64 ownWrites = -1;   // write jobs this program has run on its connection
    qint64 dataVersion = -1; // SQLite's count of commits by other connections

    friend bool operator==(const ChangeStamp&, const ChangeStamp&) = default;
};
