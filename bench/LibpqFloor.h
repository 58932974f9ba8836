#pragma once

// The floor of reading a statement's rows, measured on the benchmark's open
// "bench" connection: libpq sends the statement with its bound values
// (PQexecParams) and every value of the result is read once (PQgetvalue of
// each cell). Freeing the result is left out of the time: the heap may give
// memory back to the system then, which costs as much as reading a small
// result, and the floor is the least the work can cost.
#include "ServerPlan.h"

#include <QElapsedTimer>
#include <libpq-fe.h>

// A sum of each value's first byte, so that no read can be left out.
inline unsigned long readEveryValue(const PGresult* result) {
    unsigned long sum = 0;
    for (int r = 0; r < PQntuples(result); ++r)
        for (int c = 0; c < PQnfields(result); ++c)
            sum += static_cast<unsigned char>(*PQgetvalue(result, r, c));
    return sum;
}

struct FloorRead {
    double ms;
    int rows;
    unsigned long sum;
};

inline FloorRead libpqFloor(const platform::db::BoundStatement& bound) {
    QElapsedTimer t;
    t.start();
    PGresult* result = execBound(bound);
    const int rows = PQntuples(result);
    const unsigned long sum = readEveryValue(result);
    const double ms = t.nsecsElapsed() / 1e6;
    PQclear(result);
    return {ms, rows, sum};
}
