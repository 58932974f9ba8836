#include "platform/db/SqlStatement.h"

#include "platform/db/OracleTranslator.h"

#include <QCache>
#include <QMutex>
#include <QSet>

namespace platform::db {
namespace {

// SET ROLE ... IDENTIFIED BY carries the role's password: never kept.
bool carriesSecret(const SqlTokens& tokens) {
    std::vector<const SqlToken*> words;
    for (const SqlToken& t : tokens)
        if (t.isSignificant())
            words.push_back(&t);
    return words.size() > 2 && words[0]->isWord("SET") && words[1]->isWord("ROLE") &&
           std::any_of(words.begin() + 2, words.end(),
                       [](const SqlToken* t) { return t->isWord("IDENTIFIED"); });
}

} // namespace

SqlStatement::SqlStatement(const QString& text) : text_(text) {
    // The translation's pieces copy what they keep: the tokens may refer to the text.
    SqlTokens tokens = SqlLexer::tokenizeReferring(text_);
    QSet<QString> seen;
    for (const SqlToken& t : tokens) {
        oracleText_ += t.text;
        if (t.kind != SqlToken::Kind::Param)
            continue;
        const QString name = t.paramName().toUpper();
        if (!seen.contains(name)) {
            seen.insert(name);
            paramNames_ << name;
        }
    }
    carriesSecret_ = carriesSecret(tokens);
    translation_.emplace(OracleTranslator::translate(std::move(tokens), paramNames_));
}

std::shared_ptr<const SqlStatement> SqlStatement::parseUncached(const QString& text) {
    return std::shared_ptr<const SqlStatement>(new SqlStatement(text));
}

std::shared_ptr<const SqlStatement> SqlStatement::parse(const QString& text) {
    static QMutex mutex;
    static QCache<QString, std::shared_ptr<const SqlStatement>> cache(cacheCapacity);
    {
        QMutexLocker lock(&mutex);
        if (const auto* cached = cache.object(text))
            return *cached;
    }
    // Translated outside the lock, so that other threads need not wait for it.
    auto statement = parseUncached(text);
    if (!statement->carriesSecret_) {
        QMutexLocker lock(&mutex);
        cache.insert(text, new std::shared_ptr<const SqlStatement>(statement));
    }
    return statement;
}

} // namespace platform::db
