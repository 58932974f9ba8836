#pragma once

// The statements a program sends to PostgreSQL, as libpq receives them: this
// program's own PQexec and PQexecParams stand before libpq's (the module's
// library and Qt's driver resolve to them) and hand every call on unchanged.
// While a capture is on, each call is also kept (text, parameter types and
// values), so that it can be replayed through libpq alone on an open
// connection.
#include <QByteArray>
#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace libpqcapture {

struct Call {
    QByteArray text;
    bool withParams = false; // PQexecParams, else PQexec
    std::vector<Oid> types;
    std::vector<std::optional<QByteArray>> values; // nullopt: NULL
};

// Starts keeping calls (the ones kept before are dropped).
void start();
// Stops keeping calls and returns those made since start(), in order.
std::vector<Call> stop();

// Runs the calls on the connection through libpq itself; the calls that failed.
int replay(PGconn* conn, const std::vector<Call>& calls);

} // namespace libpqcapture
