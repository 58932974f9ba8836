#pragma once

#include "platform/db/BulkAllocator.h"

#include <QString>
#include <vector>

namespace platform::db {

struct SqlToken {
    enum class Kind { Space, Comment, Word, QuotedIdent, String, Number, Param, Assign, Symbol };
    Kind kind;
    QString text;

    bool isSignificant() const { return kind != Kind::Space && kind != Kind::Comment; }
    bool isWord(const char* upperWord) const {
        return kind == Kind::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const { return kind == Kind::Symbol && text == QLatin1String(symbol); }
    // The parameter's name, without the colon.
    QString paramName() const { return text.mid(1); }
};

using SqlTokens = std::vector<SqlToken, BulkAllocator<SqlToken>>;

// Splits statement text in Oracle syntax into tokens. ":NAME" and ":1" are
// parameters; "::=" stands for PL/SQL's ":=" (so that the parameter scan does
// not take it for one); quoted text, quoted names and comments are never scanned.
class SqlLexer {
public:
    static SqlTokens tokenize(const QString& sql);
    // The same tokens with texts that refer to `sql` instead of holding copies
    // of it (one allocation less per token): only while `sql` lives unchanged.
    static SqlTokens tokenizeReferring(const QString& sql);
    // The name as one quoted identifier, whatever characters it holds.
    static QString quotedIdentifier(const QString& name);
};

} // namespace platform::db
