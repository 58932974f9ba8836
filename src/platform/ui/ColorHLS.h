#pragma once

#include <QColor>

namespace platform::ui {

// Hue, luminance and saturation on the platform's scale of 0 to 240.
struct ColorHLS {
    int hue = 0;
    int luminance = 0;
    int saturation = 0;

    static ColorHLS fromColor(const QColor& color);
    QColor toColor() const;
};

// The colour with hue and saturation kept and the luminance set to `value`
// percent of 255 (value clamped to 0..100), as the component pack lightens.
QColor lightenedColor(const QColor& color, int value);

} // namespace platform::ui
