// Plain value types shared by the kit core and its backends: geometry, colours, fonts, images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Half-open rectangle [left, right) x [top, bottom).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
  Rect Intersect(const Rect& o) const;
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // Shrinks by the four insets (left, top, right, bottom) of `inset`.
  Rect Deflate(const Rect& inset) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 0xAARRGGBB. An alpha of 0 means "no colour" wherever a colour is optional.
using Color = std::uint32_t;

// Text format flags. The values are those of the Win32 DrawText flags, so a backend may pass them on.
namespace text {
constexpr std::uint32_t kLeft = 0x0000;
constexpr std::uint32_t kCenter = 0x0001;
constexpr std::uint32_t kRight = 0x0002;
constexpr std::uint32_t kTop = 0x0000;
constexpr std::uint32_t kVCenter = 0x0004;
constexpr std::uint32_t kBottom = 0x0008;
constexpr std::uint32_t kWordBreak = 0x0010;
constexpr std::uint32_t kSingleLine = 0x0020;
constexpr std::uint32_t kNoPrefix = 0x0800;
constexpr std::uint32_t kEndEllipsis = 0x8000;
}  // namespace text

// A resolved font: face, pixel height (already scaled) and style.
struct FontSpec {
  std::wstring face = L"Tahoma";
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// One image draw request. `path` is a full file path; the other fields come from the skin's image
// description (file='a.png' source='0,0,10,10' corner='4,4,4,4' mask='#FFFF00FF' fade='200').
struct ImageDraw {
  std::wstring path;
  bool hasSource = false;
  Rect source;          // part of the image to draw
  Rect corner;          // insets kept unstretched (nine-grid)
  Color mask = 0;       // colour drawn transparent when its alpha is not 0
  std::uint8_t fade = 255;
  bool hole = false;    // nine-grid without its centre
  bool xtiled = false;
  bool ytiled = false;
  int frame = 0;        // frame of an animated image
};

// What a backend knows of an image file without drawing it.
struct ImageInfo {
  bool ok = false;
  Size size;
  std::vector<int> frameDelaysMs;  // one entry per frame (a still image has one frame)
};

enum class Cursor { kArrow, kHand, kIBeam, kSizeWE, kSizeNS };

}  // namespace kit
