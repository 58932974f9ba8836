#include "check/CheckTransaction.h"

#include "platform/db/Database.h"

#include <cstdio>
#include <exception>

void inOneTransaction(platform::db::Database& db, const std::function<void()>& work) {
    db.startTransaction();
    try {
        work();
        db.commit();
    } catch (...) {
        // The clerk must see why the work failed, not that the rollback failed too.
        try {
            db.rollback();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "conferencia: rollback failed: %s\n", e.what());
        }
        throw;
    }
}
