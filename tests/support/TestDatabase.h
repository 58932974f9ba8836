#pragma once

#include "platform/db/Database.h"
#include "support/DatabaseCopy.h"

#include <memory>

// A private copy of the host database with the module's database "Data_Base"
// bound to a connection of the demo user set up as the host does.
class TestDatabase : public DatabaseCopy {
public:
    TestDatabase();
    ~TestDatabase();

    platform::db::Database& database() { return *database_; }

private:
    std::unique_ptr<platform::db::Database> database_;
};
