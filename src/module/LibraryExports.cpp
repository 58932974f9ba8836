// The module's exports, with C linkage, as the host calls them:
//   DBSync(first, handle, third)       handle: the name of the host's open Qt SQL connection
//   Ex_F_ConferenciaFisicaRedespacho(first, modal)   only the low byte of modal counts
//   LibExit()
// The first and third arguments are accepted and never read. Exceptions
// leave the exports as C++ exceptions (derived from std::exception).

#include "module/ModuleApplication.h"

#include <cstdio>

extern "C" {

__attribute__((visibility("default"))) void DBSync(int /*first*/, const char* handle, int /*third*/) {
    ModuleApplication::instance().DBSync(handle);
}

__attribute__((visibility("default"))) void Ex_F_ConferenciaFisicaRedespacho(int /*first*/, int modal) {
    ModuleApplication::instance().openScreen((modal & 0xFF) != 0);
}

__attribute__((visibility("default"))) void LibExit() { ModuleApplication::instance().LibExit(); }
}

namespace {

// Loading the library creates the module's objects; unloading frees what is left.
__attribute__((constructor)) void loadModule() {
    try {
        ModuleApplication::instance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "conferencia: %s\n", e.what());
    }
}

__attribute__((destructor)) void unloadModule() { ModuleApplication::unload(); }

} // namespace
