#include "mouse/ColourModel.h"

#include <algorithm>
#include <cmath>

namespace halvren::mouse {

namespace {

// Below any distance between an exact channel value and the next whole number that the pickers can
// produce (their fractions have denominators far below 10^9), far above the rounding error of
// doubles on 0 to 255.
constexpr double kExactSlack = 1e-9;

std::uint8_t Channel(double fraction) {
  const double scaled = std::clamp(fraction * 255.0 + kExactSlack, 0.0, 255.0);
  return static_cast<std::uint8_t>(std::floor(scaled));
}

// The usual hue-third rule; `t` is the hue as a fraction of the turn, shifted by a third.
double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  // Sixths as whole numbers of twelfths avoid comparing against 1/6 and 2/3 in floating point.
  const double twelfths = t * 12.0;
  if (twelfths < 2.0) return p + (q - p) * 6.0 * t;
  if (twelfths < 6.0) return q;
  if (twelfths < 8.0) return p + (q - p) * (4.0 - 6.0 * t);
  return p;
}

}  // namespace

Hsl RgbToHsl(Rgb rgb) {
  const double r = rgb.red / 255.0;
  const double g = rgb.green / 255.0;
  const double b = rgb.blue / 255.0;
  const double maxC = std::max({r, g, b});
  const double minC = std::min({r, g, b});
  Hsl out;
  out.lightness = (maxC + minC) / 2.0;
  if (rgb.red == rgb.green && rgb.green == rgb.blue) return out;
  const double d = maxC - minC;
  out.saturation = out.lightness <= 0.5 ? d / (maxC + minC) : d / (2.0 - maxC - minC);
  const int top = std::max({rgb.red, rgb.green, rgb.blue});
  double sector = 0;
  if (top == rgb.red) {
    sector = (g - b) / d;
    if (sector < 0) sector += 6.0;
  } else if (top == rgb.green) {
    sector = (b - r) / d + 2.0;
  } else {
    sector = (r - g) / d + 4.0;
  }
  out.hue = sector * 60.0;
  return out;
}

Rgb HslToRgb(const Hsl& hsl) {
  double hue = std::fmod(hsl.hue, 360.0);
  if (hue < 0) hue += 360.0;
  const double s = std::clamp(hsl.saturation, 0.0, 1.0);
  const double l = std::clamp(hsl.lightness, 0.0, 1.0);
  if (s == 0) {
    const std::uint8_t grey = Channel(l);
    return {grey, grey, grey};
  }
  const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double p = 2.0 * l - q;
  const double h = hue / 360.0;
  return {Channel(HueToChannel(p, q, h + 1.0 / 3.0)), Channel(HueToChannel(p, q, h)),
          Channel(HueToChannel(p, q, h - 1.0 / 3.0))};
}

int LightnessSliderValue(double lightness) { return Channel(lightness); }

Rgb RgbOf(std::uint32_t argb) {
  return {static_cast<std::uint8_t>(argb >> 16 & 0xFF), static_cast<std::uint8_t>(argb >> 8 & 0xFF),
          static_cast<std::uint8_t>(argb & 0xFF)};
}

std::uint32_t WithRgb(std::uint32_t argb, Rgb rgb) {
  return (argb & 0xFF000000u) | static_cast<std::uint32_t>(rgb.red) << 16 |
         static_cast<std::uint32_t>(rgb.green) << 8 | rgb.blue;
}

int StepChannel(int level) {
  if (level <= 0) return 0;
  if (level >= kMaxStepLevel) return 255;
  return level * 64;
}

int StepLevel(int channel) {
  if (channel <= 0) return 0;
  return std::min((channel + 63) / 64, kMaxStepLevel);
}

}  // namespace halvren::mouse
