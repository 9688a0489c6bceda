// The seam between the kit core and a backend (kit/win32 for the product, kit/headless for tests).
//
// The core owns the control tree, layout, notifications and text; a backend owns native windows,
// drawing, the message queue and input. Calls go both ways:
//   core -> backend: Backend (process-wide services) and NativeWindow (one per window);
//   backend -> core: WindowEvents (implemented by the core's Window for every window it creates),
//                    and Canvas is handed to WindowEvents::OnPaint for one paint pass.
// All calls are made on the UI thread except the ones marked thread-safe.
// Client coordinates are physical pixels; the core applies the scale factor before they reach here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/Types.h"

namespace kit {

// A native window handle (an HWND on Windows, an opaque id in the headless backend).
using NativeHandle = void*;

enum class WindowKind {
  kOverlapped,  // top-level window with caption, system menu, sizing frame, min/max boxes
  kPopup,       // borderless pop-up (dialogs, message boxes, combo lists, menus)
  kChild,       // child of `owner`
};

struct WindowParams {
  std::wstring className;
  std::wstring title;
  WindowKind kind = WindowKind::kOverlapped;
  bool toolWindow = false;  // no task-bar button
  bool topmost = false;
  bool visible = false;     // show at once
  bool noActivate = false;  // pop-ups such as combo lists and menus do not take activation
  NativeHandle owner = nullptr;
  Rect rect;                // screen rectangle; an empty rect means a default position and size
};

enum class ShowMode { kHide, kShow, kShowNoActivate, kMinimize, kMaximize, kRestore };

enum class MouseAction { kMove, kDown, kUp, kDoubleClick, kWheel, kLeave };
enum class MouseButton { kNone, kLeft, kRight, kMiddle };

namespace mod {
constexpr std::uint32_t kShift = 1;
constexpr std::uint32_t kControl = 2;
constexpr std::uint32_t kAlt = 4;
}  // namespace mod

struct MouseInput {
  MouseAction action = MouseAction::kMove;
  MouseButton button = MouseButton::kNone;
  Point pt;                    // client coordinates
  int wheelDelta = 0;          // multiples of 120, positive away from the user
  std::uint32_t modifiers = 0;
};

enum class KeyAction { kDown, kUp, kChar };

struct KeyInput {
  KeyAction action = KeyAction::kDown;
  std::uint32_t key = 0;  // virtual-key code for kDown/kUp (Win32 values), UTF-16 unit for kChar
  std::uint32_t modifiers = 0;
};

// What the core says about a point of the client area (the backend maps it to its hit-test codes).
enum class HitArea { kClient, kCaption, kLeft, kRight, kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// A native single-line editor over a rectangle of the window (the kit's edit control uses it while focused).
struct EditorRequest {
  Rect rect;  // client coordinates
  std::wstring text;
  FontSpec font;
  Color textColor = 0xFF000000;
  Color backColor = 0xFFFFFFFF;
  std::uint32_t align = text::kLeft;
  bool numberOnly = false;
  bool readOnly = false;
  bool password = false;
  int maxLength = 0;  // 0: no limit
};

// One paint pass.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const Rect& rc, Color color) = 0;
  virtual void FillGradient(const Rect& rc, Color from, Color to, bool vertical) = 0;
  virtual void DrawBorder(const Rect& rc, Color color, int width, Size roundCorner) = 0;
  virtual void DrawLine(Point from, Point to, Color color, int width) = 0;
  virtual void DrawImage(const Rect& dest, const ImageDraw& image) = 0;
  virtual void DrawText(const Rect& rc, const std::wstring& text, const FontSpec& font, Color color,
                        std::uint32_t format) = 0;
  // Clipping nests: each PushClip intersects with the current clip; PopClip restores the previous one.
  virtual void PushClip(const Rect& rc) = 0;
  virtual void PopClip() = 0;
};

class NativeWindow;

// Implemented by the core for every window; the backend calls it.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // First call, made from inside Backend::CreateNativeWindow as soon as the handle exists (WM_CREATE).
  // Returning false aborts the creation (CreateNativeWindow then returns nullptr).
  virtual bool OnNativeCreated(NativeWindow& window) = 0;
  // Every window message first (messages the backend translates below too). Return true when handled;
  // `result` is then the message's result and the backend does nothing more with it.
  virtual bool OnRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                            std::intptr_t& result) = 0;
  virtual void OnPaint(Canvas& canvas, const Rect& dirty) = 0;
  virtual void OnResize(Size client) = 0;
  virtual void OnMouse(const MouseInput& input) = 0;
  virtual void OnKey(const KeyInput& input) = 0;
  virtual void OnFocus(bool gained) = 0;
  virtual void OnCaptureLost() = 0;
  virtual void OnTimer(std::uint32_t id) = 0;
  virtual HitArea OnHitTest(Point client) = 0;
  // The user's close command (system menu, Alt+F4, caption button). The core decides what happens.
  virtual void OnCloseRequest() = 0;
  // The native editor's text changed (each edit) / the editor closed (focus left or Enter/Escape).
  virtual void OnEditorTextChanged(const std::wstring& text) = 0;
  virtual void OnEditorClosed(const std::wstring& text, bool cancelled) = 0;
  // Last call: the native window is gone; the NativeWindow object must not be used after it returns.
  virtual void OnNativeDestroyed() = 0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual NativeHandle Handle() const = 0;
  virtual void Show(ShowMode mode) = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMinimized() const = 0;
  // False while the window takes no input (its modal dialog is open).
  virtual bool IsEnabled() const = 0;
  // Destroys the native window: WindowEvents::OnNativeDestroyed follows (before or after Destroy returns).
  virtual void Destroy() = 0;
  virtual void SetTitle(const std::wstring& title) = 0;
  virtual Rect WindowRect() const = 0;  // screen coordinates
  virtual void SetWindowRect(const Rect& screen) = 0;
  virtual Size ClientSize() const = 0;
  virtual Point ClientToScreen(Point client) const = 0;
  virtual void Invalidate(const Rect& client) = 0;
  virtual void SetTimer(std::uint32_t id, std::uint32_t ms) = 0;
  virtual void KillTimer(std::uint32_t id) = 0;
  virtual void SetCapture(bool capture) = 0;
  // Keeps the system cursor inside a client rectangle (a drag that must not leave a control), or lets it
  // go again with nullptr. The system lets go by itself when the window loses the activation.
  virtual void ConfineCursor(const Rect* client) = 0;
  // Puts the system cursor on a client point.
  virtual void SetCursorPos(Point client) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  virtual void SetFocus() = 0;
  virtual void ShowEditor(const EditorRequest& request) = 0;
  virtual void HideEditor() = 0;
  virtual void ShowTooltip(const std::wstring& text, const Rect& client) = 0;
  virtual void HideTooltip() = 0;
  // Sends a message now (UI thread): WindowEvents::OnRawMessage first, then the backend's default handling
  // (for example kSysCommand/kScMinimize minimises, kClose calls OnCloseRequest).
  virtual std::intptr_t SendRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// Process-wide services of a backend.
class Backend {
 public:
  virtual ~Backend() = default;
  // Creates a window. `events` receives OnNativeCreated before this returns; nullptr on failure.
  // The backend owns the returned object until after OnNativeDestroyed.
  virtual NativeWindow* CreateNativeWindow(const WindowParams& params, WindowEvents& events) = 0;
  // Thread-safe. Queues a message for the window; false when the window does not exist (any more).
  virtual bool PostWindowMessage(NativeHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                 std::intptr_t lParam) = 0;
  // Thread-safe. Queues `task` to run on the UI thread from the message loop, in the order posted.
  virtual void PostTask(std::function<void()> task) = 0;
  // Runs the main message loop until PostQuit; returns the exit code.
  virtual int RunMessageLoop() = 0;
  virtual void PostQuit(int exitCode) = 0;
  // Runs a nested loop for the modal window `modal` until `done()` is true (checked after every message).
  // Returns false if the loop ended without done() (the quit message arrived, or nothing can end it).
  virtual bool RunModalLoop(NativeWindow& modal, const std::function<bool()>& done) = 0;
  // For any native window, kit or not (owners).
  virtual bool EnableWindow(NativeHandle window, bool enable) = 0;
  virtual bool GetWindowRect(NativeHandle window, Rect& screen) = 0;
  // Full-screen client width of the primary display, in pixels.
  virtual int ScreenWidth() = 0;
  virtual Rect WorkArea() = 0;
  virtual Size MeasureText(const std::wstring& text, const FontSpec& font, int maxWidth,
                           std::uint32_t format) = 0;
  virtual ImageInfo QueryImage(const std::wstring& path) = 0;
  // Milliseconds from an arbitrary start, monotonic.
  virtual std::uint64_t TickMs() = 0;
  // The system's display scale in percent (100 at 96 dots per inch, 150 at 144, 200 at 192). Installing a
  // backend sets every window's scale to it.
  virtual int SystemScalePercent() { return 100; }
};

// The backend the core uses. Installed once at start-up, before the first window (tests install theirs).
void InstallBackend(Backend* backend);
Backend* CurrentBackend();

}  // namespace kit
