#pragma once

#include "platform/db/SqlLexer.h"
#include "platform/db/Translation.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace platform::db {

// A statement's text in Oracle syntax, read once: its parameters (one per
// distinct name, upper case, in order of first use), the text that an Oracle
// server gets, and the PostgreSQL translation. Parsed statements are shared
// and cached by text (the most recently used ones, never one that carries a
// password), so each text is translated once per process.
class SqlStatement {
public:
    // Far more than the module's distinct statements, so that each is
    // translated once; texts built from values cannot grow the cache for ever.
    static constexpr int cacheCapacity = 1000;

    static std::shared_ptr<const SqlStatement> parse(const QString& text);

    const QString& text() const { return text_; }
    const QStringList& paramNames() const { return paramNames_; }
    // The text for Oracle: "::=" becomes ":=", parameters stay ":NAME".
    const QString& oracleText() const { return oracleText_; }
    const Translation& postgres() const { return *translation_; }

    // Translates without the cache (for measuring the translation).
    static std::shared_ptr<const SqlStatement> parseUncached(const QString& text);

private:
    explicit SqlStatement(const QString& text);

    QString text_;
    QStringList paramNames_;
    QString oracleText_;
    std::optional<Translation> translation_;
    bool carriesSecret_ = false;
};

} // namespace platform::db
