#include "platform/db/SqlLexer.h"

namespace platform::db {
namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

class Scanner {
public:
    Scanner(const QString& sql, bool referring) : s_(sql), referring_(referring) {}

    SqlTokens run() {
        // No token is empty: the text's length bounds their number, so the
        // tokens are never copied as they grow (untouched capacity costs no memory).
        tokens_.reserve(s_.size());
        while (pos_ < s_.size())
            scanOne();
        return std::move(tokens_);
    }

private:
    QChar at(qsizetype i) const { return i < s_.size() ? s_.at(i) : QChar(); }

    void push(SqlToken::Kind kind, qsizetype end) {
        tokens_.push_back({kind, referring_ ? QString::fromRawData(s_.constData() + pos_, end - pos_)
                                            : s_.mid(pos_, end - pos_)});
        pos_ = end;
    }

    // Up to and including the closing quote; a doubled quote is part of the text.
    qsizetype quotedEnd(QChar quote) const {
        qsizetype i = pos_ + 1;
        while (i < s_.size()) {
            if (s_.at(i) == quote) {
                if (at(i + 1) == quote) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return s_.size();
    }

    void scanOne() {
        const QChar c = s_.at(pos_);
        if (c.isSpace()) {
            qsizetype i = pos_;
            while (i < s_.size() && s_.at(i).isSpace())
                ++i;
            return push(SqlToken::Kind::Space, i);
        }
        if (c == u'-' && at(pos_ + 1) == u'-') {
            const qsizetype nl = s_.indexOf(u'\n', pos_);
            return push(SqlToken::Kind::Comment, nl < 0 ? s_.size() : nl);
        }
        if (c == u'/' && at(pos_ + 1) == u'*') {
            const qsizetype close = s_.indexOf(QLatin1String("*/"), pos_ + 2);
            return push(SqlToken::Kind::Comment, close < 0 ? s_.size() : close + 2);
        }
        if (c == u'\'')
            return push(SqlToken::Kind::String, quotedEnd(u'\''));
        if (c == u'"')
            return push(SqlToken::Kind::QuotedIdent, quotedEnd(u'"'));
        if (isWordStart(c)) {
            qsizetype i = pos_ + 1;
            while (i < s_.size() && isWordPart(s_.at(i)))
                ++i;
            return push(SqlToken::Kind::Word, i);
        }
        if (c.isDigit() || (c == u'.' && at(pos_ + 1).isDigit()))
            return scanNumber();
        if (c == u':')
            return scanColon();
        scanSymbol();
    }

    void scanNumber() {
        qsizetype i = pos_;
        while (at(i).isDigit())
            ++i;
        if (at(i) == u'.' && at(i + 1) != u'.') {
            ++i;
            while (at(i).isDigit())
                ++i;
        }
        if ((at(i) == u'e' || at(i) == u'E') &&
            (at(i + 1).isDigit() || ((at(i + 1) == u'+' || at(i + 1) == u'-') && at(i + 2).isDigit()))) {
            i += 2;
            while (at(i).isDigit())
                ++i;
        }
        push(SqlToken::Kind::Number, i);
    }

    void scanColon() {
        if (at(pos_ + 1) == u':' && at(pos_ + 2) == u'=') {
            tokens_.push_back({SqlToken::Kind::Assign, QStringLiteral(":=")});
            pos_ += 3;
            return;
        }
        if (at(pos_ + 1) == u'=')
            return push(SqlToken::Kind::Assign, pos_ + 2);
        if (at(pos_ + 1) == u':')
            return push(SqlToken::Kind::Symbol, pos_ + 2);
        qsizetype i = pos_ + 1;
        while (i < s_.size() && (s_.at(i).isLetterOrNumber() || s_.at(i) == u'_'))
            ++i;
        push(i > pos_ + 1 ? SqlToken::Kind::Param : SqlToken::Kind::Symbol, i);
    }

    void scanSymbol() {
        static const char* const twoCharSymbols[] = {"||", "<>", "!=", "<=", ">=", "=>", "^="};
        const QString two = s_.mid(pos_, 2);
        for (const char* symbol : twoCharSymbols)
            if (two == QLatin1String(symbol))
                return push(SqlToken::Kind::Symbol, pos_ + 2);
        push(SqlToken::Kind::Symbol, pos_ + 1);
    }

    const QString& s_;
    const bool referring_;
    qsizetype pos_ = 0;
    SqlTokens tokens_;
};

} // namespace

SqlTokens SqlLexer::tokenize(const QString& sql) {
    return Scanner(sql, false).run();
}

SqlTokens SqlLexer::tokenizeReferring(const QString& sql) {
    return Scanner(sql, true).run();
}

QString SqlLexer::quotedIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return "\"" + escaped + "\"";
}

} // namespace platform::db
