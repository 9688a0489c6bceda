// The kit's Win32 backend: real windows, GDI+ painting, input, native editor, pop-ups, loops, timers.
// This header carries no Win32 types, so start-up code anywhere can install the backend.
#pragma once

#include "kit/Backend.h"

namespace kit::win32 {

// The process-wide Win32 backend. The first call must be made on the UI thread: it binds the
// backend to that thread (tasks posted from other threads run there). It does not install it;
// call kit::InstallBackend(&kit::win32::Win32()) at start-up.
Backend& Win32();

// What the backend draws a text with: the face it settled on for `font` (the first of a face list
// that the system has, or a fallback) and the characters of `text` that face has no glyph for.
struct FontReport {
  std::wstring face;
  std::wstring missing;
};
FontReport DescribeFont(const std::wstring& text, const FontSpec& font);

// Transient pop-ups (combo lists, menus): windows created with kind kPopup and noActivate. While
// one is visible, a button press outside every open pop-up, a switch to another application or
// Escape sends it WindowEvents::OnCloseRequest; the press that closes it is not passed on. Keys
// pressed while it is open go to the most recent pop-up (its owner keeps the focus).

}  // namespace kit::win32
