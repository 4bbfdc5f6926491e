#pragma once

#include <sqlite3.h>

#include <csignal>

namespace tsln::test
{

// Kills this process the moment SQLite is told of the given row change on the connection (counted
// from 1; 0 never kills): a crash at a chosen point of a save, the same on every run.
inline void killAtRowChange(sqlite3* connection, int rowChange)
{
    static int rowsLeft;
    rowsLeft = rowChange;
    sqlite3_update_hook(
        connection,
        [](void*, int, const char*, const char*, sqlite3_int64) {
            if (--rowsLeft == 0)
                ::raise(SIGKILL);
        },
        nullptr);
}

} // namespace tsln::test
