// Colours as the user picks them: the HSL model both ways, the 0xAARRGGBB colour values the pages
// show, and the five-level "step" colours of the LED strip.
//
// Channels are truncated, never rounded, when HSL turns into red, green and blue. The arithmetic is
// done so that a channel whose exact value is a whole number comes out as that number (hue 60,
// saturation 1, lightness 127/255 is exactly 254, 254, 0), although floating point lands a hair
// below it on the way.
#pragma once

#include <cstdint>

namespace halvren::mouse {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Hsl {
  double hue = 0;         // degrees, 0 to 360 (360 is the same colour as 0)
  double saturation = 0;  // 0 to 1
  double lightness = 0;   // 0 to 1
};

// Red, green and blue as fractions of 255; lightness (max + min) / 2; grey has hue and saturation 0.
Hsl RgbToHsl(Rgb rgb);
// Each channel times 255, kept within 0 to 255 and truncated. Values outside their ranges are
// brought into them first (hue modulo 360, saturation and lightness clamped).
Rgb HslToRgb(const Hsl& hsl);
// The lightness slider's value (0 to 255) for a lightness: lightness x 255 truncated, where a whole
// exact value stays itself (lightness 33/255 is 33, not the 32 that floating point lands a hair
// above); half-way values keep their truncation (red alone, 127.5, is 127).
int LightnessSliderValue(double lightness);

// The red, green and blue bytes of a 0xAARRGGBB colour, and the colour with them replaced (the alpha
// byte stays).
Rgb RgbOf(std::uint32_t argb);
std::uint32_t WithRgb(std::uint32_t argb, Rgb rgb);
inline std::uint32_t OpaqueArgb(Rgb rgb) { return WithRgb(0xFF000000u, rgb); }

// ---- Step colours: each channel one of five levels (0 to 4) ----------------------------------

inline constexpr int kMaxStepLevel = 4;
// The channel value a level shows: level x 64, level 4 (and anything above) 255, 0 for 0 and below.
int StepChannel(int level);
// The level of a channel value: 0 for 0, otherwise the level whose shown value is the smallest one
// not below c. Every shown value gives back its own level (64 is level 1, 128 level 2, 192 level 3,
// 255 level 4); 1 to 64 give 1, 65 to 128 give 2, 129 to 192 give 3, 193 to 255 give 4.
int StepLevel(int channel);

}  // namespace halvren::mouse
