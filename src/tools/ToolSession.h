#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>

// The database "Data_Base" of a support tool on its own connection, with the
// host's session set-up: the application role, national settings, company.
// Raises platform::DatabaseError when the server refuses the connection.
std::unique_ptr<platform::db::Database> openToolSession(const QString& conninfo, const QString& connection,
                                                        const QString& role, double company);
