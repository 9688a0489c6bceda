// The vertical scroll bar of a scrolling container: its look (from the layout), its place and the state of
// a thumb drag and of smooth wheel scrolling. The container owns one and drives it (kit/ScrollBar.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/Types.h"

namespace kit {

struct ScrollBar {
  // --- look (layout units and image descriptions)
  int width = 8;                 // column the bar takes at the right of the content while it shows
  std::wstring trackImage;       // drawn over the whole column
  std::wstring thumbImage, thumbHotImage, thumbPushedImage;
  Color trackColor = 0;          // used when there is no track image (alpha 0: nothing)
  Color thumbColor = 0x80808080; // used when there is no thumb image
  Color thumbHotColor = 0;       // hot or dragged thumb without images (alpha 0: thumbColor)
  int minThumb = 16;             // shortest thumb

  // --- smooth wheel scrolling: each notch adds speed, every tick moves by it and slows it down
  bool smooth = false;
  std::uint32_t timerId = 10;
  std::uint32_t intervalMs = 50;
  int notchSpeed = 12;  // layout units per tick added by one notch
  int maxSpeed = 90;    // layout units per tick at most
  int speed = 0;        // pixels per tick now (negative: up)

  // --- state
  Rect column;           // where the bar is (empty while the content fits)
  bool thumbHot = false;
  bool dragging = false;
  int dragOffset = 0;    // pointer y minus thumb top at the press

  // Parses one of the layout's scroll bar attributes; false when `name` is not one.
  bool SetAttribute(std::wstring_view name, std::wstring_view value);
};

}  // namespace kit
