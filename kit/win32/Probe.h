// Helpers that drive and observe real windows the way a user would: synthetic input through the
// system's input queue and the window's own pixels. Used by the Win32 tests, which therefore need
// no Win32 header themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::win32::probe {

using WindowHandle = void*;  // an HWND

// Under Wine on a bare X server (no window manager), hiding or destroying a window that Wine
// believes a window manager looks after waits two seconds for an answer that never comes. This
// tells Wine, for the running executable only, to manage its windows itself. Call it before the
// first window of the process; it does nothing on Windows.
void PreferUnmanagedWineWindows();

// Dispatches the calling thread's messages until `done` returns true or `limitMs` has passed.
// Returns what `done` last returned. A bounded wait, not a timing check.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);

// Waits (pumping messages) until the window is visible and has been painted once.
bool WaitShown(WindowHandle window, int limitMs = 15000);

// Brings the window to the front and gives it the keyboard focus (best effort).
void Activate(WindowHandle window);

// Moves the pointer to a point of the window's client area and presses/releases a button there.
enum class Button { Left, Right };
bool ClickClient(WindowHandle window, int x, int y, Button button = Button::Left);
bool MoveToClient(WindowHandle window, int x, int y);
bool PressClient(WindowHandle window, int x, int y);    // left button down
bool ReleaseClient(WindowHandle window, int x, int y);  // left button up
bool WheelClient(WindowHandle window, int x, int y, int delta);

// Types text as keystrokes into whatever has the keyboard focus.
bool TypeText(const std::wstring& text);
// Puts `text` on the clipboard and pastes it into `edit` (as Ctrl+V would).
bool PasteText(WindowHandle edit, const std::wstring& text);
// Presses and releases one virtual key (VK_ code).
bool PressKey(unsigned virtualKey);
// The same with a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) held down around it.
bool PressKeyWith(unsigned modifierKey, unsigned virtualKey);
// The system cursor's position in client coordinates of `window`, and the rectangle it is confined to
// (client coordinates; false when it is not confined).
bool CursorInClient(WindowHandle window, int& x, int& y);
bool CursorClipInClient(WindowHandle window, int& left, int& top, int& right, int& bottom);

// The client area's pixels as 0xAARRGGBB (alpha forced to 0xFF), row by row.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : pixels[static_cast<size_t>(y) * width + x];
  }
};
// From the screen (what the user sees) via the window's DC.
Capture CaptureScreen(WindowHandle window);
// Asking the window to print itself (WM_PRINTCLIENT) into a memory bitmap.
Capture CapturePrint(WindowHandle window);

// Helpers to look at windows the backend created.
std::wstring ClassName(WindowHandle window);
std::wstring WindowText(WindowHandle window);
bool IsVisible(WindowHandle window);
bool IsEnabled(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
WindowHandle Focused();
WindowHandle ActiveWindow();  // the active top-level window of this thread
WindowHandle Owner(WindowHandle window);
// Top-level windows of this thread that are visible, with their class names.
std::vector<WindowHandle> VisibleThreadWindows();
// The child windows of `parent` whose class name matches (case-insensitively).
std::vector<WindowHandle> ChildrenOfClass(WindowHandle parent, const std::wstring& className);
// Client-area origin in screen coordinates.
void ClientOrigin(WindowHandle window, int& x, int& y);
// Sends WM_CLOSE to the window (as the caption's close button would).
void RequestClose(WindowHandle window);

}  // namespace kit::win32::probe
