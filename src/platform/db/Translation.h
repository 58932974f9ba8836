#pragma once

#include "platform/db/ParamList.h"
#include "platform/db/StatementKind.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace platform::db {

// One value sent apart from the statement's text.
struct BoundValue {
    QByteArray text;
    bool isNull = false;
    unsigned int type = 0;         // type OID; 0 lets the server read it from the context
    unsigned int fallbackType = 0; // the type to give when the context cannot tell
};

// A statement with $1, $2... where its values go.
struct BoundStatement {
    QByteArray text;
    std::vector<BoundValue> values;
    bool preparable = false; // a query or DML without a date, which the connection may keep prepared
};

// A statement as PostgreSQL takes it, with the places of its parameters.
// Values never become text of the statement: a statement gets them bound
// (a name used several times is one value), an anonymous block, which takes
// no parameters, reads them from the session's settings.
class Translation {
public:
    struct Piece {
        QString text;
        int param = -1; // index into the statement's parameter names, or text
    };

    // `endsWithSemicolon`: a block whose last token is its final semicolon.
    Translation(std::vector<Piece> pieces, StatementKind kind, bool endsWithSemicolon);

    StatementKind kind() const { return kind_; }
    bool isBlock() const { return kind_ == StatementKind::Block; }
    // The text with ":NAME" where each parameter goes; for showing only.
    QString text(const QStringList& paramNames) const;
    // The statements to run, in order: the statement itself; for a block,
    // first the one that hands its values to the session.
    std::vector<BoundStatement> bind(const ParamList& params) const;

private:
    std::vector<BoundStatement> bindStatement(const ParamList& params) const;
    std::vector<BoundStatement> bindBlock(const ParamList& params) const;
    // The parameters in the order of their first place in the text.
    std::vector<int> usedParams() const;

    std::vector<Piece> pieces_;
    StatementKind kind_;
    bool endsWithSemicolon_;
};

} // namespace platform::db
