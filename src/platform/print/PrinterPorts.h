#pragma once

#include "platform/print/PortNames.h"
#include "platform/print/PrinterPort.h"

#include <memory>

namespace platform::print {

// The ports a label can be written to on this system.
class PrinterPorts {
public:
    // A port text: a DOS device name through its setting (its device must
    // exist: it never becomes a new file), a network printer "host:port", or
    // else a device or file path, created or truncated.
    static std::unique_ptr<PrinterPort> open(const QString& portText, const PortNames& names);
    // The printer text device: plain text printed on the current printer.
    static std::unique_ptr<PrinterPort> textDevice();
};

} // namespace platform::print
