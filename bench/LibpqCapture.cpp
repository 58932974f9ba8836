/*
 * Stands in for libpq's PQexec and PQexecParams: these definitions record each call in a shared
 * list while capturing is on, then forward it to libpq's own function, found with
 * dlsym(RTLD_NEXT). start() clears the list and turns capturing on, and stop() turns it off and
 * hands the list back; both hold the mutex, as keep() does. replay() calls libpq's functions
 * directly rather than these wrappers, so a replay made during a capture is not recorded again.
 */
#include "LibpqCapture.h"

#include <QtGlobal>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace libpqcapture {
namespace {

using ExecFn = PGresult* (*)(PGconn*, const char*);
using ExecParamsFn = PGresult* (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*,
                                   const int*, int);

// libpq's own functions, the next definitions after this program's.
ExecFn realExec() {
    // Looked up once, on the first call; later calls reuse the pointer.
    static const auto fn = reinterpret_cast<ExecFn>(dlsym(RTLD_NEXT, "PQexec"));
    return fn;
}
ExecParamsFn realExecParams() {
    static const auto fn = reinterpret_cast<ExecParamsFn>(dlsym(RTLD_NEXT, "PQexecParams"));
    return fn;
}

// The wrappers read this without the mutex as a quick check; keep() checks it again under the
// lock, so a call that arrives after stop() is dropped.
std::atomic<bool> capturing{false};
std::mutex mutex;
std::vector<Call> calls;

void keep(Call call) {
    std::lock_guard lock(mutex);
    if (capturing)
        calls.push_back(std::move(call));
}

} // namespace

void start() {
    std::lock_guard lock(mutex);
    calls.clear();
    capturing = true;
}

std::vector<Call> stop() {
    std::lock_guard lock(mutex);
    capturing = false;
    // Leaves the list empty and returns the kept calls moved out.
    return std::exchange(calls, {});
}

int replay(PGconn* conn, const std::vector<Call>& replayed) {
    int failed = 0;
    for (const Call& call : replayed) {
        PGresult* result = nullptr;
        if (call.withParams) {
            std::vector<const char*> values;
            for (const auto& v : call.values)
                values.push_back(v ? v->constData() : nullptr);
            // Lengths and formats are null, so every value goes as text, as it was captured;
            // result format 0 asks for text results.
            result = realExecParams()(conn, call.text.constData(), int(values.size()), call.types.data(),
                                      values.data(), nullptr, nullptr, 0);
        } else {
            result = realExec()(conn, call.text.constData());
        }
        const ExecStatusType status = PQresultStatus(result);
        // A null result reads as PGRES_FATAL_ERROR, so it is counted as failed.
        failed += status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        PQclear(result);
    }
    return failed;
}

} // namespace libpqcapture

using libpqcapture::Call;

extern "C" __attribute__((visibility("default"))) PGresult* PQexec(PGconn* conn, const char* query) {
    // Checked first so that no Call is built while capturing is off.
    if (libpqcapture::capturing)
        libpqcapture::keep({query, false, {}, {}});
    return libpqcapture::realExec()(conn, query);
}

extern "C" __attribute__((visibility("default"))) PGresult*
PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
             const char* const* paramValues, const int* paramLengths, const int* paramFormats,
             int resultFormat) {
    if (libpqcapture::capturing) {
        Call call{command, true, {}, {}};
        for (int i = 0; i < nParams; ++i) {
            // The module binds every value as text; a binary one could not be kept as a string.
            if (paramFormats && paramFormats[i] != 0)
                qFatal("PQexecParams with a binary parameter: not captured");
            // Without a type array each parameter gets type 0, which leaves the type for the
            // server to infer.
            call.types.push_back(paramTypes ? paramTypes[i] : 0);
            call.values.push_back(paramValues[i] ? std::optional<QByteArray>(paramValues[i]) : std::nullopt);
        }
        libpqcapture::keep(std::move(call));
    }
    return libpqcapture::realExecParams()(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                          paramFormats, resultFormat);
}
