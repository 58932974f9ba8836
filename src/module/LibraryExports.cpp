// The module's exports, with C linkage, as the host calls them:
//   DBSync(first, handle, third)       handle: the name of the host's open Qt SQL connection
//   Ex_F_ConferenciaFisicaRedespacho(first, modal)   only the low byte of modal counts
//   LibExit()
// The first and third arguments are accepted and never read. Exceptions
// leave the exports as C++ exceptions (derived from std::exception).

#include "contracts/ContractUnits.h"
#include "labels/TFilaEtiquetas.h"
#include "module/ModuleApplication.h"

#include <QApplication>

extern "C" {

__attribute__((visibility("default"))) void DBSync(int /*first*/, const char* handle, int /*third*/) {
    ModuleApplication::instance().DBSync(handle);
}

__attribute__((visibility("default"))) void Ex_F_ConferenciaFisicaRedespacho(int /*first*/, int modal) {
    ModuleApplication::instance().openScreen((modal & 0xFF) != 0);
}

__attribute__((visibility("default"))) void LibExit() {
    // Label jobs outlive their screen; the library must outlive them. Closing
    // the queue waits for the running label only, and runs none of the host's
    // events. A queue never used is not created now (it needs the application).
    if (TFilaEtiquetas* fila = TFilaEtiquetas::existente())
        fila->Encerrar();
    ModuleApplication::instance().LibExit();
}
}

namespace {

// The SOAP contracts register while the library loads, in every program that
// loads it; nothing calls the services, so a unit's fault is only reported.
void registerContracts() {
    for (const QString& failure : contracts::ContractUnits::registerAll())
        qWarning("SOAP contract unit not registered: %s", qPrintable(failure));
}

// Loading the library creates the module's objects; unloading frees what is
// left. A program that links the library instead of loading it has no
// QApplication yet at this point: its objects are then created by the first
// call that needs them.
__attribute__((constructor)) void loadModule() {
    registerContracts();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        ModuleApplication::instance();
}

__attribute__((destructor)) void unloadModule() {
    // Unloaded without LibExit by a running host: the label workers must not
    // outlive the code they run. At the process's exit there is no host left.
    if (TFilaEtiquetas* fila = TFilaEtiquetas::existente(); fila && QCoreApplication::instance())
        fila->Encerrar();
    ModuleApplication::unload();
}

} // namespace
