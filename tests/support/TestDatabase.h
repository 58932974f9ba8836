#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>

// A private copy of the host database for one test program, dropped at the
// end, with the module's database "Data_Base" bound to a connection of the
// demo user set up as the host does (role, national settings, company 1).
class TestDatabase {
  public:
    TestDatabase();
    ~TestDatabase();

    platform::db::Database& database() { return *database_; }
    // A connection string of the demo user to this copy.
    QString conninfo() const;
    // Opens another Qt connection to the copy, set up like the first.
    QString openConnection(const QString& connectionName) const;
    // Runs SQL as the superuser (fixtures).
    void admin(const QString& sql) const;
    // The demo user's password, from PostgreSQL's password file.
    QString demoPassword() const;

  private:
    QString name_;
    QString adminConnection_;
    std::unique_ptr<platform::db::Database> database_;
};
