#pragma once

#include "platform/db/Param.h"

#include <QStringList>
#include <vector>

namespace platform::db {

// The parameters of a statement, one per distinct name, found by name in any case.
class ParamList {
public:
    void reset(const QStringList& names);
    int count() const { return int(params_.size()); }
    Param& at(int i) { return params_.at(i); }
    const Param& at(int i) const { return params_.at(i); }
    Param* find(const QString& name);
    // Raises an error naming the parameter when the statement has none of that name.
    Param& byName(const QString& name);
    QStringList names() const;

private:
    std::vector<Param> params_;
};

} // namespace platform::db
