#include "support/TestDatabase.h"

TestDatabase::TestDatabase()
    : database_(std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"))) {
    database_->bindToConnection(openConnection(QStringLiteral("test-host")));
}

TestDatabase::~TestDatabase() {
    database_.reset();
}
