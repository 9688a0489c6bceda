// The accessible tree of kit/Accessible.h as Microsoft Active Accessibility objects (IAccessible):
// the answer to WM_GETOBJECT for a kit window's client area, and announcements as NotifyWinEvent.
// Internal to the Win32 backend.
#pragma once

#include "kit/win32/WinApi.h"

namespace kit {
class Window;
namespace win32 {

// The kit window behind a native window of the backend (nullptr for any other window, or one
// that is going away).
Window* KitWindowOf(HWND hwnd);

// WM_GETOBJECT: for OBJID_CLIENT, the window's accessible object (true, with the message's result).
// Other objects (the frame, the caret) are left to the system.
bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Sends the kit's announcements on as WinEvents (EVENT_OBJECT_*, OBJID_CLIENT, the element's child
// number). Called once by the backend.
void InstallAnnouncer();

}  // namespace win32
}  // namespace kit
