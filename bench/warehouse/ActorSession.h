#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>

// An actor's own connection, opened on its thread as a host opens it (role,
// national settings, company), its application name the actor's name, and
// closed when the actor ends, so that its backend reports its statistics.
class ActorSession {
public:
    ActorSession(const QString& conninfo, const QString& name, double company);
    ~ActorSession();
    ActorSession(const ActorSession&) = delete;
    ActorSession& operator=(const ActorSession&) = delete;

private:
    QString name_;
    std::unique_ptr<platform::db::Database> database_;
};
