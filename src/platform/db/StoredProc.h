#pragma once

#include "platform/db/ParamList.h"

#include <QString>

namespace platform::db {

// A call of a stored procedure whose parameter list is read from the server.
class StoredProc {
public:
    explicit StoredProc(const QString& databaseName = QStringLiteral("Data_Base"))
        : databaseName_(databaseName) {}

    void setStoredProcName(const QString& name);
    const QString& storedProcName() const { return name_; }
    // Reads the parameter names from the server (execProc does it when needed).
    void prepare();
    ParamList& params() { return params_; }
    Param& paramByName(const QString& name);
    void execProc();

private:
    QString databaseName_;
    QString name_;
    ParamList params_;
    bool prepared_ = false;
};

} // namespace platform::db
