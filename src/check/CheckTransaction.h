#pragma once

#include <functional>

namespace platform::db {
class Database;
}

// Runs `work` in a transaction of the module's own (inside one the host has
// open, a savepoint, so the host's transaction is never ended): committed
// when it returns, rolled back when it raises, the error raised again.
void inOneTransaction(platform::db::Database& db, const std::function<void()>& work);
