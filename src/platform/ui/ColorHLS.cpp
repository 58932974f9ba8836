#include "platform/ui/ColorHLS.h"

#include <algorithm>

namespace platform::ui {
namespace {

constexpr int hlsMax = 240;
constexpr int rgbMax = 255;

int hueToChannel(int hue, int mid1, int mid2) {
    hue = hue > hlsMax ? hue - hlsMax : hue < 0 ? hue + hlsMax : hue;
    int level = 0;
    if (hue > 160)
        level = mid1;
    else if (hue > 40 && hue <= 120)
        level = mid2;
    else {
        if (hue > 120)
            hue = 160 - hue;
        level = (hue * (mid2 - mid1) + 20) / 40 + mid1;
    }
    return (level * rgbMax + 120) / hlsMax;
}

} // namespace

// Integer arithmetic of the platform's conversion, so that colours match its own.
ColorHLS ColorHLS::fromColor(const QColor& color) {
    const int r = color.red(), g = color.green(), b = color.blue();
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    ColorHLS hls;
    hls.luminance = ((high + low) * hlsMax + rgbMax) / (2 * rgbMax);
    if (high == low) {
        hls.hue = 160;
        return hls;
    }
    const int delta = high - low;
    hls.saturation = hls.luminance <= hlsMax / 2
                         ? ((high + low) / 2 + delta * hlsMax) / (high + low)
                         : ((2 * rgbMax - high - low) / 2 + delta * hlsMax) / (2 * rgbMax - high - low);
    auto norm = [&](int channel) { return (delta / 2 + (high - channel) * (hlsMax / 6)) / delta; };
    if (r == high)
        hls.hue = norm(b) - norm(g);
    else if (g == high)
        hls.hue = hlsMax / 3 + norm(r) - norm(b);
    else
        hls.hue = 2 * hlsMax / 3 + norm(g) - norm(r);
    if (hls.hue < 0)
        hls.hue += hlsMax;
    else if (hls.hue > hlsMax)
        hls.hue -= hlsMax;
    return hls;
}

QColor ColorHLS::toColor() const {
    if (saturation == 0) {
        const int grey = std::clamp(luminance * rgbMax / hlsMax, 0, rgbMax);
        return QColor(grey, grey, grey);
    }
    const int mid2 = luminance > hlsMax / 2
                         ? saturation + luminance - (saturation * luminance + hlsMax / 2) / hlsMax
                         : ((saturation + hlsMax) * luminance + hlsMax / 2) / hlsMax;
    const int mid1 = luminance * 2 - mid2;
    auto channel = [&](int at) { return std::clamp(hueToChannel(at, mid1, mid2), 0, rgbMax); };
    return QColor(channel(hue + hlsMax / 3), channel(hue), channel(hue - hlsMax / 3));
}

QColor lightenedColor(const QColor& color, int value) {
    ColorHLS hls = ColorHLS::fromColor(color);
    hls.luminance = std::clamp(value, 0, 100) * 255 / 100;
    return hls.toColor();
}

} // namespace platform::ui
