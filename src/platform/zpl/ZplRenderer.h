#pragma once

#include "platform/zpl/ZplLabel.h"

namespace platform::zpl {

// Draws the first label of a ZPL stream (the bytes the printer gets) at a
// printer resolution, one pixel per dot, bar codes encoded by libzint.
// Without ^PW the label is as wide as a 4-inch print head; without ^LL it
// ends below its lowest field.
class ZplRenderer {
public:
    explicit ZplRenderer(int dpi) : dpi_(dpi) {}
    ZplLabel render(const QByteArray& zpl) const;

private:
    int dpi_;
};

} // namespace platform::zpl
