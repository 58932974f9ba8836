#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <utility>

namespace platform {

// An error with a user-facing message, as every layer of the module raises.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A failure reported by the database server or its driver; the message is the
// server's own text, as the exception display expects it.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message, QByteArray sqlState = {})
        : Error(message), sqlState_(std::move(sqlState)) {}
    // The server's SQLSTATE; empty when the module itself refused.
    const QByteArray& sqlState() const { return sqlState_; }
    // A cancel request (or a statement time limit) ended the statement.
    bool cancelled() const { return sqlState_ == "57014"; }

private:
    QByteArray sqlState_;
};

// The connection to the server is gone (a restart, the network, an
// administrator): a normal event, said in plain words with the server's text.
class ConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The silent abort: a screen that has shown its own warning stops the action
// with it, and nobody displays it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada"; }
};

} // namespace platform
