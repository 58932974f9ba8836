#pragma once

#include "platform/db/ParamList.h"

#include <QString>
#include <vector>

namespace platform::db {

// A statement as PostgreSQL takes it, with the places of its parameters.
// Each parameter becomes one typed literal of its value, so that a name used
// several times is one value and an anonymous block, which PostgreSQL cannot
// prepare, gets its values too.
class Translation {
public:
    struct Piece {
        QString text;
        int param = -1; // index into the statement's parameter names, or text
    };

    Translation(std::vector<Piece> pieces, bool isBlock) : pieces_(std::move(pieces)), isBlock_(isBlock) {}

    bool isBlock() const { return isBlock_; }
    // The text with ":NAME" where each parameter goes; for showing only.
    QString text(const QStringList& paramNames) const;
    QString render(const ParamList& params) const;

    static QString literal(const Param& p);

private:
    std::vector<Piece> pieces_;
    bool isBlock_;
};

} // namespace platform::db
