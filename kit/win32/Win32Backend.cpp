/*
 * Implements the kit's Backend on Win32 as one process-wide object made by Win32(); window
 * procedures and hooks reach it through g_backend. Each native window is a Win32Window. WindowProc
 * finds it through GWLP_USERDATA, and it turns messages into WindowEvents calls, paints through a
 * back-buffer bitmap with GdipCanvas, and hosts a native EDIT control and a tracking tooltip on
 * request. A Win32Window outlives its HWND until the outermost message being handled returns.
 * Tasks from any thread are queued under a mutex and run when a message-only window gets a wake
 * message. Thread hooks consult the list of visible transient pop-ups to close them and to route
 * keys.
 */
#include "kit/win32/Win32Backend.h"

#include "kit/win32/WinApi.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "kit/Window.h"
#include "kit/win32/Accessible.h"
#include "kit/win32/Gdip.h"

namespace kit::win32 {
namespace {

// Private messages of the backend (WM_APP range: never sent by the system).
constexpr UINT kWakeMessage = WM_APP + 0x310;        // to the message window: run posted tasks
// Posted by ClosePopups and KeyHook. The handler closes only a pop-up that is still visible, so
// repeated posts do nothing more.
constexpr UINT kPopupCloseMessage = WM_APP + 0x311;  // to a transient pop-up: ask the core to close it
// Child id given to the edit control; notifications are matched by the control's handle, not by
// this id.
constexpr UINT_PTR kEditorId = 0x4B31;
constexpr UINT_PTR kEditorSubclassId = 1;
// Reason code carried in the wParam of close messages caused by a press, a key or a deactivation
// outside the pop-ups.
constexpr WPARAM kCloseReasonOutside = 1;

// The first class is used when WindowParams gives no class name; the second belongs to the
// message-only window.
const wchar_t kDefaultClass[] = L"HalvrenKitWindow";
const wchar_t kMessageClass[] = L"HalvrenKitMessages";

// Reads the low 24 bits as red, green and blue, from high to low, and reorders them for COLORREF;
// for example, 0x336699 becomes RGB(0x33, 0x66, 0x99). Any top byte is dropped.
COLORREF ToColorRef(Color c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// GetKeyState reflects the keyboard as of the message being processed; a negative value means the
// key was down at that time.
std::uint32_t Modifiers() {
  std::uint32_t m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= mod::kShift;
  if (GetKeyState(VK_CONTROL) < 0) m |= mod::kControl;
  if (GetKeyState(VK_MENU) < 0) m |= mod::kAlt;
  return m;
}

// Sized from GetWindowTextLengthW plus the terminator, then cut to what was actually copied, or to
// empty when the copy fails.
std::wstring TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, got)));
  return s;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref);
LRESULT CALLBACK PopupMouseHook(int code, WPARAM w, LPARAM l);
LRESULT CALLBACK PopupKeyHook(int code, WPARAM w, LPARAM l);

class Win32Window;

// Created by Win32() and kept for the life of the process. Its UI-thread state is used without
// locks; only the task queue is shared with other threads.
class Win32BackendImpl final : public Backend {
 public:
  Win32BackendImpl();

  NativeWindow* CreateNativeWindow(const WindowParams& params, WindowEvents& events) override;
  bool PostWindowMessage(NativeHandle window, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  void PostTask(std::function<void()> task) override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;
  bool RunModalLoop(NativeWindow& modal, const std::function<bool()>& done) override;
  bool EnableWindow(NativeHandle window, bool enable) override;
  bool GetWindowRect(NativeHandle window, Rect& screen) override;
  int ScreenWidth() override { return GetSystemMetrics(SM_CXFULLSCREEN); }
  Rect WorkArea() override;
  Size MeasureText(const std::wstring& text, const FontSpec& font, int maxWidth,
                   std::uint32_t format) override;
  ImageInfo QueryImage(const std::wstring& path) override;
  std::uint64_t TickMs() override { return GetTickCount64(); }
  int SystemScalePercent() override;

  FontStore& Fonts() { return fonts_; }
  ImageStore& Images() { return images_; }
  HINSTANCE Instance() const { return instance_; }

  // Transient pop-ups (see Win32Backend.h).
  void SetPopupVisible(Win32Window* popup, bool visible);
  void ClosePopups(WPARAM reason);
  bool InsidePopup(POINT screen) const;
  HWND NewestPopup() const;
  bool MouseHook(WPARAM msg, const MOUSEHOOKSTRUCT& info);
  bool KeyHook(WPARAM vk, LPARAM flags);

  void RunTasks();

 private:
  bool RegisterClassOnce(const std::wstring& name);

  // Members are initialised before the constructor body runs. uiThread_ is the creating thread,
  // which PostQuit treats as the UI thread.
  HINSTANCE instance_ = GetModuleHandleW(nullptr);
  DWORD uiThread_ = GetCurrentThreadId();
  HWND messageWindow_ = nullptr;
  std::set<std::wstring> registered_;  // lower-case class names
  FontStore fonts_;
  ImageStore images_;

  std::mutex taskMutex_;
  std::deque<std::function<void()>> tasks_;
  // True while a wake message is posted and not yet handled, so a burst of PostTask calls posts
  // only one.
  std::atomic<bool> wakePending_{false};

  // SetPopupVisible removes a pop-up when it is hidden and at WM_NCDESTROY, so no pointer outlives
  // its window.
  std::vector<Win32Window*> popups_;  // visible transient pop-ups, oldest first
  HHOOK mouseHook_ = nullptr;
  HHOOK keyHook_ = nullptr;
  // 0 when nothing is pending; otherwise the exact release message (client or non-client; left,
  // right or middle) that MouseHook drops once.
  UINT swallowUntilUp_ = 0;  // button-up message to drop after a press that closed pop-ups
};

// Set once by Win32(). Window procedures and hooks that receive no object pointer of their own
// reach the backend through it.
Win32BackendImpl* g_backend = nullptr;

// ---------------------------------------------------------------------------------------------
// One native window.

class Win32Window final : public NativeWindow {
 public:
  // Keeps references to the backend and to the core's events object; it owns neither.
  Win32Window(Win32BackendImpl& backend, WindowEvents& events, WindowKind kind, bool transient)
      : backend_(backend), events_(events), kind_(kind), transient_(transient) {}
  // Runs once the HWND is gone, from Dispatch or EditorMessage after dead_ is set, or from
  // creation when CreateWindowExW returned no handle.
  ~Win32Window() override {
    FreeBuffer();
    if (editorBrush_) DeleteObject(editorBrush_);
    // Tells CreateNativeWindow that creation ended with this object already deleted.
    if (deletedSignal_) *deletedSignal_ = true;
  }

  // NativeWindow
  NativeHandle Handle() const override { return hwnd_; }
  void Show(ShowMode mode) override;
  bool IsVisible() const override { return IsWindowVisible(hwnd_) != 0; }
  bool IsMinimized() const override { return IsIconic(hwnd_) != 0; }
  bool IsEnabled() const override { return IsWindowEnabled(hwnd_) != 0; }
  void Destroy() override;
  void SetTitle(const std::wstring& title) override { SetWindowTextW(hwnd_, title.c_str()); }
  Rect WindowRect() const override;
  void SetWindowRect(const Rect& screen) override;
  Size ClientSize() const override;
  Point ClientToScreen(Point client) const override;
  void Invalidate(const Rect& client) override;
  void SetTimer(std::uint32_t id, std::uint32_t ms) override { ::SetTimer(hwnd_, id, ms, nullptr); }
  void KillTimer(std::uint32_t id) override { ::KillTimer(hwnd_, id); }
  void SetCapture(bool capture) override;
  void ConfineCursor(const Rect* client) override;
  void SetCursorPos(Point client) override;
  void SetCursor(Cursor cursor) override;
  void SetFocus() override;
  void ShowEditor(const EditorRequest& request) override;
  void HideEditor() override;
  void ShowTooltip(const std::wstring& text, const Rect& client) override;
  void HideTooltip() override;
  std::intptr_t SendRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    return SendMessageW(hwnd_, msg, wParam, static_cast<LPARAM>(lParam));
  }

  LRESULT Dispatch(UINT msg, WPARAM w, LPARAM l);
  LRESULT EditorMessage(HWND edit, UINT msg, WPARAM w, LPARAM l);
  void AttachHandle(HWND h) { hwnd_ = h; }
  void SetModalOwner(HWND owner) { modalOwner_ = owner; }
  HWND ModalOwner() const { return modalOwner_; }
  bool Transient() const { return transient_; }
  // The kit window it serves (nullptr before it is accepted or after it has gone).
  Window* KitWindow() const { return created_ && !dead_ ? dynamic_cast<Window*>(&events_) : nullptr; }
  // Points at a local variable of CreateNativeWindow only during the CreateWindowExW call; it is
  // nullptr otherwise.
  bool* deletedSignal_ = nullptr;  // set to true by the destructor (creation watches it)

 private:
  LRESULT Handle(UINT msg, WPARAM w, LPARAM l);
  void Mouse(MouseAction action, MouseButton button, LPARAM l);
  void Paint(HDC target, const RECT& dirty);
  bool EnsureBuffer(int width, int height);
  void FreeBuffer();
  void FinishEditor(bool cancelled);
  void EditorChanged();
  void DropEditor();

  Win32BackendImpl& backend_;
  WindowEvents& events_;
  WindowKind kind_;
  bool transient_;
  HWND hwnd_ = nullptr;
  bool created_ = false;  // OnNativeCreated accepted the window
  bool dead_ = false;     // WM_NCDESTROY seen: delete when the outermost message returns
  // Nesting depth of the messages being handled; deletion waits until it is back to 0.
  int depth_ = 0;
  // True while TrackMouseEvent is armed for WM_MOUSELEAVE; it is armed again on the first move
  // after a leave.
  bool tracking_ = false;
  // The visibility seen at the last WM_WINDOWPOSCHANGED, so that pop-up registration changes only
  // on a real change.
  bool shown_ = false;
  Cursor cursor_ = Cursor::kArrow;
  // The owner that was disabled for this window's modal loop; Destroy enables it again before the
  // HWND goes.
  HWND modalOwner_ = nullptr;

  // The back buffer is a DIB section selected into a memory DC and, once painted, is at least as
  // large as the client area; bufferOld_ is the bitmap to restore before the DC is deleted.
  HDC bufferDc_ = nullptr;
  HBITMAP bufferBitmap_ = nullptr;
  HGDIOBJ bufferOld_ = nullptr;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;

  // The native edit control is kept hidden between edits. editorOpen_ means an edit is in
  // progress, and editorSetting_ marks text changes made by this code, which EditorChanged does
  // not report.
  HWND editor_ = nullptr;
  EditorRequest editorRequest_;
  bool editorOpen_ = false;
  bool editorSetting_ = false;
  HBRUSH editorBrush_ = nullptr;

  // Created on first use as an owned pop-up of this window, so it is destroyed along with the
  // window.
  HWND tooltip_ = nullptr;
};

void Win32Window::Show(ShowMode mode) {
  int cmd = SW_SHOW;
  switch (mode) {
    case ShowMode::kHide: cmd = SW_HIDE; break;
    // A transient pop-up never activates, even on a plain show, so its owner keeps activation and
    // focus.
    case ShowMode::kShow: cmd = transient_ ? SW_SHOWNOACTIVATE : SW_SHOW; break;
    case ShowMode::kShowNoActivate: cmd = SW_SHOWNOACTIVATE; break;
    case ShowMode::kMinimize: cmd = SW_MINIMIZE; break;
    case ShowMode::kMaximize: cmd = SW_MAXIMIZE; break;
    case ShowMode::kRestore: cmd = SW_RESTORE; break;
  }
  ShowWindow(hwnd_, cmd);
}

void Win32Window::Destroy() {
  HWND h = hwnd_;
  // A modal window gives its owner back before it goes, so that activation returns to the owner
  // instead of to some other application.
  if (modalOwner_) {
    ::EnableWindow(modalOwner_, TRUE);
    modalOwner_ = nullptr;
  }
  if (IsWindow(h)) DestroyWindow(h);  // `this` may be gone after this line
}

Rect Win32Window::WindowRect() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

void Win32Window::SetWindowRect(const Rect& screen) {
  POINT p{screen.left, screen.top};
  // A child window is placed in its parent's client coordinates, so the screen point is converted
  // first.
  if (kind_ == WindowKind::kChild) {
    if (HWND parent = GetParent(hwnd_)) ScreenToClient(parent, &p);
  }
  SetWindowPos(hwnd_, nullptr, p.x, p.y, screen.Width(), screen.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

Size Win32Window::ClientSize() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

Point Win32Window::ClientToScreen(Point client) const {
  POINT p{client.x, client.y};
  ::ClientToScreen(hwnd_, &p);
  return {p.x, p.y};
}

void Win32Window::Invalidate(const Rect& client) {
  // An empty rectangle means the whole client area. The background is never erased, because Paint
  // fills every dirty pixel itself.
  if (client.Empty()) {
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else {
    const RECT r{client.left, client.top, client.right, client.bottom};
    InvalidateRect(hwnd_, &r, FALSE);
  }
}

void Win32Window::SetCapture(bool capture) {
  if (capture)
    ::SetCapture(hwnd_);
  else if (GetCapture() == hwnd_)
    ReleaseCapture();
}

void Win32Window::ConfineCursor(const Rect* client) {
  // nullptr or an empty rectangle releases the confinement.
  if (!client || client->Empty()) {
    ClipCursor(nullptr);
    return;
  }
  const Point tl = ClientToScreen({client->left, client->top});
  // Only the top-left corner is converted and the size is kept. For example, client {10,20,110,70}
  // with the client origin at (500,300) gives {510,320,610,370}.
  const RECT r{tl.x, tl.y, tl.x + client->Width(), tl.y + client->Height()};
  ClipCursor(&r);
}

void Win32Window::SetCursorPos(Point client) {
  const Point p = ClientToScreen(client);
  ::SetCursorPos(p.x, p.y);
}

void Win32Window::SetCursor(Cursor cursor) {
  cursor_ = cursor;
  // Over our client area now: show it at once rather than at the next pointer move.
  POINT p{};
  // Only when the pointer is over this window's client part does it resend WM_SETCURSOR, which the
  // handler answers from cursor_.
  if (GetCursorPos(&p) && WindowFromPoint(p) == hwnd_ &&
      SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTCLIENT) {
    SendMessageW(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

void Win32Window::SetFocus() {
  // A transient pop-up never takes the focus: its owner keeps it (keys are routed by the backend).
  if (!transient_) ::SetFocus(hwnd_);
}

// --- native editor ---------------------------------------------------------------------------

void Win32Window::DropEditor() {
  if (!editor_) return;
  // The members are cleared before the focus moves, so the EN_KILLFOCUS that the move causes finds
  // no open editor to finish.
  HWND old = editor_;
  editor_ = nullptr;
  editorOpen_ = false;
  if (GetFocus() == old) ::SetFocus(hwnd_);
  // The subclass is removed before the control is destroyed, so EditorProc no longer runs for it.
  RemoveWindowSubclass(old, EditorProc, kEditorSubclassId);
  DestroyWindow(old);
}

void Win32Window::ShowEditor(const EditorRequest& request) {
  // ES_AUTOHSCROLL lets the single line scroll past the control's width instead of stopping input
  // there.
  DWORD style = WS_CHILD | ES_AUTOHSCROLL;
  if (request.align & text::kCenter) style |= ES_CENTER;
  else if (request.align & text::kRight) style |= ES_RIGHT;
  if (request.numberOnly) style |= ES_NUMBER;
  if (request.readOnly) style |= ES_READONLY;
  if (request.password) style |= ES_PASSWORD;
  const DWORD styleMask = ES_CENTER | ES_RIGHT | ES_NUMBER | ES_READONLY | ES_PASSWORD;

  // The same editor again while it is open (the control corrected its text): update it in place,
  // so that the caret stays where the user was typing. Otherwise a fresh edit control, because
  // alignment and the password style are fixed when an edit control is created.
  const bool reuse = editorOpen_ && editor_ &&
                     (static_cast<DWORD>(GetWindowLongPtrW(editor_, GWL_STYLE)) & styleMask) == (style & styleMask);
  // Reuse compares only the styles that are fixed at creation. EM_GETSEL with only lParam set
  // stores the selection end, which is the caret, in `caret`.
  DWORD caret = 0;
  int oldLength = 0;
  if (reuse) {
    SendMessageW(editor_, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    oldLength = GetWindowTextLengthW(editor_);
  } else {
    DropEditor();
  }
  editorRequest_ = request;

  HFONT font = backend_.Fonts().GdiFont(request.font);
  // The edit control draws from its top edge: centre one line of text in the requested rectangle.
  int lineHeight = request.font.size + 4;
  // The height falls back to the font size plus 4 when no DC or no metrics are available;
  // otherwise it is the font's cell height plus 2.
  if (HDC dc = GetDC(hwnd_)) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) lineHeight = tm.tmHeight + 2;
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
  }
  const Rect& r = request.rect;
  // The control is never taller than the rectangle. For example, a 30-pixel rectangle and an
  // 18-pixel line give height 18 placed at top + 6.
  const int height = std::min(r.Height(), lineHeight);
  const int top = r.top + (r.Height() - height) / 2;

  if (!reuse) {
    editor_ = CreateWindowExW(0, L"EDIT", L"", style, r.left, top, r.Width(), height, hwnd_,
                              reinterpret_cast<HMENU>(kEditorId), backend_.Instance(), nullptr);
    if (!editor_) return;
    // `this` travels as the subclass reference data, which EditorProc casts back.
    SetWindowSubclass(editor_, EditorProc, kEditorSubclassId, reinterpret_cast<DWORD_PTR>(this));
  } else {
    SetWindowPos(editor_, nullptr, r.left, top, r.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(editor_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
  // A maxLength of 0 or less sets a very large limit rather than leaving the control's default.
  SendMessageW(editor_, EM_SETLIMITTEXT, request.maxLength > 0 ? request.maxLength : 0x7FFFFFFE, 0);
  SendMessageW(editor_, EM_SETREADONLY, request.readOnly ? TRUE : FALSE, 0);
  // A new brush is made for each request because the background colour may differ; WM_CTLCOLOREDIT
  // hands it out.
  if (editorBrush_) DeleteObject(editorBrush_);
  editorBrush_ = CreateSolidBrush(ToColorRef(request.backColor));

  // Text longer than maxLength is cut down to it, which matches the limit just set.
  std::wstring initial = request.text;
  if (request.maxLength > 0 && initial.size() > static_cast<size_t>(request.maxLength))
    initial.resize(static_cast<size_t>(request.maxLength));
  // An unchanged text is not set again, which keeps the caret and avoids a change notification;
  // editorSetting_ hides the notification that SetWindowTextW causes.
  if (!reuse || TextOf(editor_) != initial) {
    editorSetting_ = true;
    SetWindowTextW(editor_, initial.c_str());
    editorSetting_ = false;
  }

  if (reuse) {
    // Characters taken away before the caret move it back by as many.
    const int length = static_cast<int>(initial.size());
    // For example, a 10-character text cut to 7 with the caret at 8 gives 5; a text that grows
    // leaves the caret where it was, within the new length.
    int at = static_cast<int>(caret) - std::max(0, oldLength - length);
    at = std::clamp(at, 0, length);
    SendMessageW(editor_, EM_SETSEL, at, at);
    InvalidateRect(editor_, nullptr, TRUE);
    return;
  }
  editorOpen_ = true;
  // A new edit starts with all its text selected, so typing replaces it.
  ShowWindow(editor_, SW_SHOW);
  ::SetFocus(editor_);
  SendMessageW(editor_, EM_SETSEL, 0, -1);
}

// Hides without reporting, so no OnEditorClosed is sent. Because editorOpen_ becomes false, the
// next ShowEditor drops this control and makes a new one.
void Win32Window::HideEditor() {
  if (!editor_) return;
  editorOpen_ = false;
  if (GetFocus() == editor_) ::SetFocus(hwnd_);
  ShowWindow(editor_, SW_HIDE);
}

void Win32Window::FinishEditor(bool cancelled) {
  if (!editorOpen_ || !editor_) return;
  editorOpen_ = false;  // before moving the focus: that sends EN_KILLFOCUS back here
  // The text is read before the focus moves and the control hides, then reported together with
  // whether Escape ended the edit.
  const std::wstring text = TextOf(editor_);
  if (GetFocus() == editor_) ::SetFocus(hwnd_);
  ShowWindow(editor_, SW_HIDE);
  events_.OnEditorClosed(text, cancelled);
}

void Win32Window::EditorChanged() {
  // Ignores changes while no edit is open, as well as those made by this code itself.
  if (!editorOpen_ || editorSetting_ || !editor_) return;
  std::wstring text = TextOf(editor_);
  if (editorRequest_.numberOnly) {
    // ES_NUMBER only filters typed characters; pasted text is filtered here.
    std::wstring digits;
    for (wchar_t c : text)
      if (c >= L'0' && c <= L'9') digits.push_back(c);
    if (digits != text) {
      DWORD start = 0, end = 0;
      SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      const DWORD removed = static_cast<DWORD>(text.size() - digits.size());
      editorSetting_ = true;
      SetWindowTextW(editor_, digits.c_str());
      editorSetting_ = false;
      // Counts the removed characters as lying before the caret: "12a3" with the caret at 4
      // becomes "123" with the caret at 3.
      const DWORD caret = end > removed ? end - removed : 0;
      SendMessageW(editor_, EM_SETSEL, caret, caret);
      text = digits;
    }
  }
  events_.OnEditorTextChanged(text);
}

LRESULT Win32Window::EditorMessage(HWND edit, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks for every key, so that Enter, Escape and Tab reach the WM_KEYDOWN case below instead
      // of being taken by dialog navigation.
      return DLGC_WANTALLKEYS | DefSubclassProc(edit, msg, w, l);
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_ESCAPE) {
        ++depth_;  // keep this object alive through the core's reaction
        FinishEditor(w == VK_ESCAPE);
        --depth_;
        // The core may destroy the window while it handles the close; the object is then deleted
        // only once depth_ is back to 0, as in Dispatch.
        if (depth_ == 0 && dead_) delete this;
        return 0;
      }
      // Only a plain Tab or Shift+Tab is taken here; Tab with Ctrl or Alt goes to the control's
      // default handling.
      if (w == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        // Tab leaves the editor for the next control, as it does from any other control of the window.
        KeyInput in;
        in.action = KeyAction::kDown;
        in.key = VK_TAB;
        in.modifiers = Modifiers();
        ++depth_;
        events_.OnKey(in);
        --depth_;
        if (depth_ == 0 && dead_) delete this;
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == L'\r' || w == 0x1B || w == L'\t') return 0;  // no beep for Enter, Escape and Tab
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, msg, w, l);
}

// --- tooltip ---------------------------------------------------------------------------------

void Win32Window::ShowTooltip(const std::wstring& text, const Rect& client) {
  if (text.empty()) {
    HideTooltip();
    return;
  }
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // A tracking tool with absolute placement appears only through TTM_TRACKACTIVATE, at the
  // TTM_TRACKPOSITION point, not on hover.
  info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = hwnd_;
  // Each window has one tool, with id 1, and every call updates that same tool.
  info.uId = 1;
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               0, 0, 0, 0, hwnd_, nullptr, backend_.Instance(), nullptr);
    if (!tooltip_) return;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Setting a maximum width makes long text wrap onto several lines.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
  }
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  // Placed 2 pixels below the bottom-left corner of the given client rectangle, in screen
  // coordinates.
  const Point below = ClientToScreen({client.left, client.bottom + 2});
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(below.x, below.y));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void Win32Window::HideTooltip() {
  if (!tooltip_) return;
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = hwnd_;
  info.uId = 1;
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

// --- painting --------------------------------------------------------------------------------

void Win32Window::FreeBuffer() {
  // Restores the original bitmap before deleting the DC, then deletes the bitmap; with nothing
  // allocated it only resets the fields.
  if (bufferDc_) {
    SelectObject(bufferDc_, bufferOld_);
    DeleteDC(bufferDc_);
  }
  if (bufferBitmap_) DeleteObject(bufferBitmap_);
  bufferDc_ = nullptr;
  bufferBitmap_ = nullptr;
  bufferOld_ = nullptr;
  bufferWidth_ = bufferHeight_ = 0;
}

bool Win32Window::EnsureBuffer(int width, int height) {
  // The buffer only grows. For example, 800x600 followed by 640x480 reuses it, while 1024x600
  // recreates it at exactly 1024x600.
  if (bufferDc_ && width <= bufferWidth_ && height <= bufferHeight_) return true;
  FreeBuffer();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes a top-down bitmap, so buffer coordinates equal client coordinates.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // A memory DC compatible with the screen.
  bufferDc_ = CreateCompatibleDC(nullptr);
  bufferBitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bufferDc_ || !bufferBitmap_) {
    FreeBuffer();
    return false;
  }
  bufferOld_ = SelectObject(bufferDc_, bufferBitmap_);
  bufferWidth_ = width;
  bufferHeight_ = height;
  return true;
}

// Paints the dirty part into the back buffer, then copies it to the target in one go (no flicker).
void Win32Window::Paint(HDC target, const RECT& dirty) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT area{};
  // No overlap with the client area means there is nothing to paint.
  if (!IntersectRect(&area, &dirty, &client)) return;
  // The buffer is sized to the whole client area so that buffer and client coordinates match.
  if (!EnsureBuffer(client.right, client.bottom)) return;
  const int w = area.right - area.left, h = area.bottom - area.top;
  // The dirty part starts white before the core draws on it.
  PatBlt(bufferDc_, area.left, area.top, w, h, WHITENESS);
  {
    // The canvas lives in its own scope, so it is finished with the buffer DC before the pixels
    // are flushed and copied.
    GdipCanvas canvas(bufferDc_, backend_.Fonts(), backend_.Images());
    if (canvas.Ready()) {
      const Rect r{area.left, area.top, area.right, area.bottom};
      // Clipping to the dirty rectangle keeps drawing outside it from changing the buffer.
      canvas.PushClip(r);
      events_.OnPaint(canvas, r);
      canvas.PopClip();
    }
  }
  GdiFlush();
  // Only the dirty part is copied to the target.
  BitBlt(target, area.left, area.top, w, h, bufferDc_, area.left, area.top, SRCCOPY);
}

// --- messages --------------------------------------------------------------------------------

void Win32Window::Mouse(MouseAction action, MouseButton button, LPARAM l) {
  // Client coordinates are read as signed values from lParam, so points left of or above the
  // client area, as under capture, stay negative.
  MouseInput in;
  in.action = action;
  in.button = button;
  in.pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  in.modifiers = Modifiers();
  events_.OnMouse(in);
}

LRESULT Win32Window::Dispatch(UINT msg, WPARAM w, LPARAM l) {
  // Handling a message can cause further messages to this window, WM_NCDESTROY among them. Only
  // the outermost Dispatch deletes the object, and only once dead_ is set.
  ++depth_;
  const LRESULT result = Handle(msg, w, l);
  if (--depth_ == 0 && dead_) delete this;
  return result;
}

LRESULT Win32Window::Handle(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CREATE) {
    // Returning -1 makes CreateWindowExW fail and destroy the window. Until acceptance, every
    // message other than WM_NCDESTROY goes to DefWindowProcW.
    if (!events_.OnNativeCreated(*this)) return -1;
    created_ = true;
  }
  // A top-level kit window draws its own caption and frame (the skin's caption band and the
  // sizing edges come from the hit test below): the client area is the whole window, and the
  // system draws no frame of its own.
  if (kind_ == WindowKind::kOverlapped && !IsIconic(hwnd_)) {
    // Returning 0 without adjusting the rectangle makes the client area the whole window
    // rectangle; a minimized window keeps the default handling.
    if (msg == WM_NCCALCSIZE) return 0;
    if (msg == WM_NCPAINT) return 0;
    // TRUE lets activation change without the system repainting a frame.
    if (msg == WM_NCACTIVATE) return TRUE;
  }
  if (msg == WM_NCDESTROY) {
    // The pointer is cleared first so that WindowProc routes no later message to this object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // The object leaves the pop-up list before it can be deleted.
    backend_.SetPopupVisible(this, false);
    const LRESULT r = DefWindowProcW(hwnd_, msg, w, l);
    dead_ = true;
    // Child windows are destroyed before their parent's WM_NCDESTROY, so these handles are stale
    // by now.
    editor_ = nullptr;
    tooltip_ = nullptr;
    // Only an accepted window reports its destruction.
    if (created_) events_.OnNativeDestroyed();
    return r;
  }
  if (!created_ || dead_) return DefWindowProcW(hwnd_, msg, w, l);

  std::intptr_t raw = 0;
  // The core may answer any message first, and its result is returned as it is.
  if (events_.OnRawMessage(msg, w, static_cast<std::intptr_t>(l), raw)) return static_cast<LRESULT>(raw);
  // Handling the raw message may have destroyed the window.
  if (dead_) return 0;

  switch (msg) {
    case WM_ERASEBKGND:
      // Nonzero claims the background has been erased; Paint fills it anyway, and erasing would
      // only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      if (dc) Paint(dc, ps.rcPaint);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(hwnd_, &client);
      // Paints the whole client area into the DC passed in wParam; CapturePrint relies on this.
      Paint(reinterpret_cast<HDC>(w), client);
      return 0;
    }
    case WM_SIZE:
      // lParam carries the new client width in its low word and the height in its high word.
      events_.OnResize({LOWORD(l), HIWORD(l)});
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const bool visible = IsWindowVisible(hwnd_) != 0;
      // Only transient pop-ups are tracked, and a change of visibility adds or removes this one.
      // The break lets DefWindowProcW go on to send WM_SIZE and WM_MOVE.
      if (transient_ && visible != shown_) backend_.SetPopupVisible(this, visible);
      shown_ = visible;
      break;
    }
    case WM_MOUSEMOVE:
      if (!tracking_) {
        // Asks for one WM_MOUSELEAVE. The system ends the request once it sends that message, so
        // tracking is armed again after a leave.
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&t) != 0;
      }
      Mouse(MouseAction::kMove, MouseButton::kNone, l);
      return 0;
    case WM_MOUSELEAVE: {
      tracking_ = false;
      MouseInput in;
      in.action = MouseAction::kLeave;
      POINT p{};
      // WM_MOUSELEAVE carries no position, so the current pointer position is taken and converted.
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      in.pt = {p.x, p.y};
      in.modifiers = Modifiers();
      events_.OnMouse(in);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A press anywhere else in the window ends the editor (it reports its text as it closes).
      if (editorOpen_ && editor_ && GetFocus() == editor_) ::SetFocus(hwnd_);
      // Moving the focus finished the editor, and the core's reaction may have destroyed the
      // window.
      if (dead_) return 0;
      Mouse(MouseAction::kDown,
            msg == WM_LBUTTONDOWN ? MouseButton::kLeft : msg == WM_RBUTTONDOWN ? MouseButton::kRight : MouseButton::kMiddle, l);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Mouse(MouseAction::kUp,
            msg == WM_LBUTTONUP ? MouseButton::kLeft : msg == WM_RBUTTONUP ? MouseButton::kRight : MouseButton::kMiddle, l);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // Double-click messages arrive only because the class is registered with CS_DBLCLKS.
      Mouse(MouseAction::kDoubleClick, msg == WM_LBUTTONDBLCLK ? MouseButton::kLeft : MouseButton::kRight, l);
      return 0;
    case WM_MOUSEWHEEL: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};  // screen coordinates for this message
      ScreenToClient(hwnd_, &p);
      MouseInput in;
      in.action = MouseAction::kWheel;
      in.pt = {p.x, p.y};
      // Signed, in multiples of 120 per notch; positive values mean rotation away from the user.
      in.wheelDelta = GET_WHEEL_DELTA_WPARAM(w);
      in.modifiers = Modifiers();
      events_.OnMouse(in);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      KeyInput in;
      in.action = (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ? KeyAction::kDown : KeyAction::kUp;
      // The key is the virtual-key code, whereas WM_CHAR below passes the UTF-16 code unit.
      in.key = static_cast<std::uint32_t>(w);
      in.modifiers = Modifiers();
      events_.OnKey(in);
      if (dead_) return 0;
      if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) break;  // Alt+F4 and the system menu keep working
      return 0;
    }
    case WM_CHAR: {
      KeyInput in;
      in.action = KeyAction::kChar;
      in.key = static_cast<std::uint32_t>(w);
      in.modifiers = Modifiers();
      events_.OnKey(in);
      return 0;
    }
    case WM_SETFOCUS:
      if (w && IsChild(hwnd_, reinterpret_cast<HWND>(w))) return 0;  // back from our own editor
      events_.OnFocus(true);
      return 0;
    case WM_KILLFOCUS:
      if (w && IsChild(hwnd_, reinterpret_cast<HWND>(w))) return 0;  // into our own editor
      events_.OnFocus(false);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture; a capture taken by this same window is not a
      // loss.
      if (reinterpret_cast<HWND>(l) != hwnd_) events_.OnCaptureLost();
      return 0;
    case WM_TIMER:
      events_.OnTimer(static_cast<std::uint32_t>(w));
      return 0;
    case WM_NCHITTEST: {
      // The default answer comes first: borders and other non-client parts keep it, and only
      // client points go to the core.
      const LRESULT hit = DefWindowProcW(hwnd_, msg, w, l);
      if (hit != HTCLIENT) return hit;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ScreenToClient(hwnd_, &p);
      switch (events_.OnHitTest({p.x, p.y})) {
        case HitArea::kClient: return HTCLIENT;
        case HitArea::kCaption: return HTCAPTION;
        case HitArea::kLeft: return HTLEFT;
        case HitArea::kRight: return HTRIGHT;
        case HitArea::kTop: return HTTOP;
        case HitArea::kBottom: return HTBOTTOM;
        case HitArea::kTopLeft: return HTTOPLEFT;
        case HitArea::kTopRight: return HTTOPRIGHT;
        case HitArea::kBottomLeft: return HTBOTTOMLEFT;
        case HitArea::kBottomRight: return HTBOTTOMRIGHT;
      }
      // Reached for any area the switch does not list.
      return HTCLIENT;
    }
    case WM_SETCURSOR:
      // Only for this window's own client area; other hit areas keep the sizing cursors from
      // DefWindowProcW.
      if (LOWORD(l) == HTCLIENT && reinterpret_cast<HWND>(w) == hwnd_) {
        const wchar_t* id = IDC_ARROW;
        switch (cursor_) {
          case Cursor::kArrow: id = IDC_ARROW; break;
          case Cursor::kHand: id = IDC_HAND; break;
          case Cursor::kIBeam: id = IDC_IBEAM; break;
          case Cursor::kSizeWE: id = IDC_SIZEWE; break;
          case Cursor::kSizeNS: id = IDC_SIZENS; break;
        }
        ::SetCursor(LoadCursorW(nullptr, id));
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      // A click on a transient pop-up does not activate it, so the owner keeps the focus.
      if (transient_) return MA_NOACTIVATE;
      break;
    case WM_ACTIVATEAPP:
      // A wParam of FALSE means the application is losing activation to another one.
      if (!w) backend_.ClosePopups(kCloseReasonOutside);
      break;
    case WM_CLOSE:
      // The core decides about closing. WM_CLOSE never reaches DefWindowProcW, which would destroy
      // the window.
      events_.OnCloseRequest();
      return 0;
    case WM_GETOBJECT: {
      LRESULT answer = 0;
      // Returns AnswerGetObject's answer when it returns true; otherwise default handling follows.
      if (AnswerGetObject(hwnd_, w, l, answer)) return answer;
      break;
    }
    case kPopupCloseMessage:
      // Only a transient pop-up that is still visible asks to close, so a stale or duplicate post
      // is ignored.
      if (transient_ && IsWindowVisible(hwnd_)) events_.OnCloseRequest();
      return 0;
    case WM_COMMAND:
      if (editor_ && reinterpret_cast<HWND>(l) == editor_) {
        // Only notifications from the current editor count, matched by handle; EN_KILLFOCUS ends
        // the edit as accepted.
        if (HIWORD(w) == EN_CHANGE) EditorChanged();
        if (HIWORD(w) == EN_KILLFOCUS) FinishEditor(false);
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // Read-only edit controls ask with WM_CTLCOLORSTATIC, so both messages get the requested
      // colours and brush.
      if (editor_ && reinterpret_cast<HWND>(l) == editor_ && editorBrush_) {
        HDC dc = reinterpret_cast<HDC>(w);
        SetTextColor(dc, ToColorRef(editorRequest_.textColor));
        SetBkColor(dc, ToColorRef(editorRequest_.backColor));
        return reinterpret_cast<LRESULT>(editorBrush_);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, w, l);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  Win32Window* self = nullptr;
  // WM_NCCREATE is the first message that carries lpCreateParams. Earlier messages such as
  // WM_GETMINMAXINFO find no pointer and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->AttachHandle(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, w, l);
  return self->Dispatch(msg, w, l);
}

LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
  // The subclass is removed as the control is destroyed, so no later message calls back into the
  // Win32Window.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, EditorProc, kEditorSubclassId);
    return DefSubclassProc(hwnd, msg, w, l);
  }
  return reinterpret_cast<Win32Window*>(ref)->EditorMessage(hwnd, msg, w, l);
}

}  // namespace

Window* KitWindowOf(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  // Only windows whose procedure is WindowProc hold a Win32Window in GWLP_USERDATA, so any other
  // window is rejected before the cast.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) != WindowProc) return nullptr;
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->KitWindow() : nullptr;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The backend.

LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Wake messages are ignored until Win32() has stored the backend.
  if (msg == kWakeMessage && g_backend) {
    g_backend->RunTasks();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

Win32BackendImpl::Win32BackendImpl() {
  // The kit scales its windows itself: the system must neither stretch them nor report 96 dots per inch
  // to them. System-aware (the scale of the main display), where the call exists.
  using SetContext = BOOL(WINAPI*)(HANDLE);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  auto setContext = user ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext"))) : nullptr;
  // When the call is missing or is refused, SetProcessDPIAware is used instead.
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2)))) SetProcessDPIAware();
  INITCOMMONCONTROLSEX cc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  // Registers the common control classes, including the tooltip class that ShowTooltip uses.
  InitCommonControlsEx(&cc);
  EnsureGdiplus();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = MessageWindowProc;
  wc.hInstance = instance_;
  wc.lpszClassName = kMessageClass;
  RegisterClassExW(&wc);
  // A message-only window is never shown and only receives messages sent or posted to it, here the
  // wake message of PostTask.
  messageWindow_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
  InstallAnnouncer();
}

int Win32BackendImpl::SystemScalePercent() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // A missing or invalid reading counts as 96 dpi, which is 100%.
  if (dpi <= 0) dpi = 96;
  // To the nearest quarter step: 96 -> 100, 120 -> 125, 144 -> 150, 192 -> 200.
  int percent = (dpi * 100 + 48) / 96;
  // For example, 108 dpi gives (10800+48)/96 = 113, and then (113+12)/25*25 = 125; the result is
  // kept within 100..400.
  percent = (percent + 12) / 25 * 25;
  return std::clamp(percent, 100, 400);
}

bool Win32BackendImpl::RegisterClassOnce(const std::wstring& name) {
  std::wstring key = name;
  // Window class names are compared without regard to case, so the set keys are lower-cased.
  for (auto& c : key) c = static_cast<wchar_t>(towlower(c));
  if (registered_.count(key)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // CS_DBLCLKS is what makes the double-click messages arrive.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Uses icon resource 1 of the executable, if it has one.
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.lpszClassName = name.c_str();
  // A class already registered under this name counts as success.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered_.insert(key);
  return true;
}

NativeWindow* Win32BackendImpl::CreateNativeWindow(const WindowParams& params, WindowEvents& events) {
  const std::wstring className = params.className.empty() ? kDefaultClass : params.className;
  if (!RegisterClassOnce(className)) return nullptr;
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  switch (params.kind) {
    case WindowKind::kOverlapped:
      style |= WS_OVERLAPPEDWINDOW;
      // An application's own top-level window: a task-bar button and the thin sunken edge.
      if (!params.owner && !params.toolWindow) ex |= WS_EX_APPWINDOW | WS_EX_STATICEDGE;
      break;
    case WindowKind::kPopup: style |= WS_POPUP; break;
    case WindowKind::kChild: style |= WS_CHILD; break;
  }
  if (params.toolWindow) ex |= WS_EX_TOOLWINDOW;
  if (params.topmost) ex |= WS_EX_TOPMOST;
  if (params.noActivate) ex |= WS_EX_NOACTIVATE;
  // A child needs its parent, which is passed as params.owner.
  if (params.kind == WindowKind::kChild && !params.owner) return nullptr;

  int x = params.rect.left, y = params.rect.top, cx = params.rect.Width(), cy = params.rect.Height();
  if (params.rect.Empty()) {
    if (params.kind == WindowKind::kOverlapped) {
      // An empty rectangle lets the system place and size a top-level window; other kinds start at
      // 0, 0 with no size.
      x = y = cx = cy = CW_USEDEFAULT;
    } else {
      x = y = cx = cy = 0;
    }
  } else if (params.kind == WindowKind::kChild) {
    POINT p{x, y};
    // Child coordinates are given in screen terms and converted to the parent's client area.
    ScreenToClient(static_cast<HWND>(params.owner), &p);
    x = p.x;
    y = p.y;
  }

  // Only pop-ups that must not activate become transient and take part in the pop-up handling.
  const bool transient = params.kind == WindowKind::kPopup && params.noActivate;
  auto* window = new Win32Window(*this, events, params.kind, transient);
  bool deleted = false;
  window->deletedSignal_ = &deleted;
  HWND hwnd = CreateWindowExW(ex, className.c_str(), params.title.c_str(), style, x, y, cx, cy,
                              static_cast<HWND>(params.owner), nullptr, instance_, window);
  if (deleted) return nullptr;  // creation refused: the window went through WM_NCDESTROY already
  window->deletedSignal_ = nullptr;
  // Any other failure happened before the object was attached or deleted, so it is freed here.
  if (!hwnd) {
    delete window;
    return nullptr;
  }
  // The window is shown only after creation has succeeded.
  if (params.visible) window->Show(params.noActivate ? ShowMode::kShowNoActivate : ShowMode::kShow);
  return window;
}

bool Win32BackendImpl::PostWindowMessage(NativeHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  HWND h = static_cast<HWND>(window);
  if (!h || !IsWindow(h)) return false;
  return PostMessageW(h, msg, wParam, static_cast<LPARAM>(lParam)) != 0;
}

void Win32BackendImpl::PostTask(std::function<void()> task) {
  if (!task) return;
  {
    std::lock_guard<std::mutex> lock(taskMutex_);
    // Queued under the lock, since callers may be on any thread.
    tasks_.push_back(std::move(task));
  }
  // One wake message at a time; if it cannot be posted (full queue), the next post tries again.
  if (!wakePending_.exchange(true) && !PostMessageW(messageWindow_, kWakeMessage, 0, 0))
    wakePending_ = false;
}

void Win32BackendImpl::RunTasks() {
  // Cleared before the tasks run, so a task posted while they run causes a new wake message.
  wakePending_ = false;
  // One at a time, so that a task that runs a nested loop leaves the rest in order for that loop.
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(taskMutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs outside the lock so that a task can post further tasks.
    task();
  }
}

int Win32BackendImpl::RunMessageLoop() {
  MSG m{};
  BOOL r;
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // GetMessageW returns -1 on error, which is reported as -1; otherwise the result is the WM_QUIT
  // exit code.
  return r < 0 ? -1 : static_cast<int>(m.wParam);
}

void Win32BackendImpl::PostQuit(int exitCode) {
  // PostQuitMessage affects only the calling thread, so another thread posts WM_QUIT to the UI
  // thread's queue instead.
  if (GetCurrentThreadId() == uiThread_)
    PostQuitMessage(exitCode);
  else
    PostThreadMessageW(uiThread_, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// Loops until `done` returns true, the modal window disappears, or a quit arrives; returns whether
// `done` became true.
bool Win32BackendImpl::RunModalLoop(NativeWindow& modal, const std::function<bool()>& done) {
  auto& window = static_cast<Win32Window&>(modal);
  HWND h = static_cast<HWND>(window.Handle());
  HWND owner = GetWindow(h, GW_OWNER);
  // The owner is disabled here unless someone already did (nested dialogs, the core itself).
  HWND disabled = nullptr;
  if (owner && IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabled = owner;
  }
  // Either way the dialog enables its owner again just before it is destroyed: a disabled owner
  // cannot take the activation back, which would leave no active window (and no keyboard).
  if (owner) window.SetModalOwner(owner);
  bool finished = done();
  MSG m{};
  while (!finished) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0) {
      PostQuitMessage(static_cast<int>(m.wParam));  // the outer loop must see the quit too
      break;
    }
    if (r < 0) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    finished = done();
    if (!finished && !IsWindow(h)) break;  // gone without finishing: nothing can end the loop
  }
  // Clears the owner only if the HWND still belongs to this same object; otherwise Destroy has
  // already enabled and cleared it.
  if (IsWindow(h) && reinterpret_cast<Win32Window*>(GetWindowLongPtrW(h, GWLP_USERDATA)) == &window)
    window.SetModalOwner(nullptr);
  if (disabled && IsWindow(disabled)) {
    ::EnableWindow(disabled, TRUE);
    // With the modal window gone or hidden, activation is handed back to the owner explicitly.
    if (!IsWindow(h) || !IsWindowVisible(h)) SetActiveWindow(disabled);
  }
  return finished;
}

bool Win32BackendImpl::EnableWindow(NativeHandle window, bool enable) {
  HWND h = static_cast<HWND>(window);
  // Returns true whenever the window exists, whatever its earlier enabled state was.
  if (!h || !IsWindow(h)) return false;
  ::EnableWindow(h, enable ? TRUE : FALSE);
  return true;
}

bool Win32BackendImpl::GetWindowRect(NativeHandle window, Rect& screen) {
  RECT r{};
  if (!window || !::GetWindowRect(static_cast<HWND>(window), &r)) return false;
  screen = {r.left, r.top, r.right, r.bottom};
  return true;
}

Rect Win32BackendImpl::WorkArea() {
  RECT r{};
  // Without a work area, the primary screen's size is used.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
    r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {r.left, r.top, r.right, r.bottom};
}

Size Win32BackendImpl::MeasureText(const std::wstring& text, const FontSpec& font, int maxWidth,
                                   std::uint32_t format) {
  return win32::MeasureText(fonts_, text, font, maxWidth, format);
}

ImageInfo Win32BackendImpl::QueryImage(const std::wstring& path) {
  ImageInfo info;
  Image* image = images_.Get(path);
  // A missing or undecodable image leaves info.ok false.
  if (!image) return info;
  info.ok = true;
  info.size = {image->Width(), image->Height()};
  info.frameDelaysMs = image->FrameDelaysMs();
  return info;
}

// --- transient pop-ups -----------------------------------------------------------------------

LRESULT CALLBACK PopupMouseHook(int code, WPARAM w, LPARAM l) {
  // Returning 1 discards the mouse message; every other message goes on to the next hook.
  if (code == HC_ACTION && g_backend && g_backend->MouseHook(w, *reinterpret_cast<MOUSEHOOKSTRUCT*>(l)))
    return 1;
  return CallNextHookEx(nullptr, code, w, l);
}

LRESULT CALLBACK PopupKeyHook(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && g_backend && g_backend->KeyHook(w, l)) return 1;
  return CallNextHookEx(nullptr, code, w, l);
}

void Win32BackendImpl::SetPopupVisible(Win32Window* popup, bool visible) {
  // Removing first and appending only when shown keeps each pop-up in the list at most once, with
  // the most recently shown one last.
  popups_.erase(std::remove(popups_.begin(), popups_.end(), popup), popups_.end());
  if (visible && popup->Transient()) popups_.push_back(popup);
  // The hooks stay once set: the release of the press that closed the last pop-up still has to
  // be dropped after the pop-up is gone. With no pop-up open they let everything pass.
  if (!popups_.empty() && !mouseHook_) {
    const DWORD thread = GetCurrentThreadId();
    // Thread hooks on the calling thread, installed when the first pop-up becomes visible.
    mouseHook_ = SetWindowsHookExW(WH_MOUSE, PopupMouseHook, nullptr, thread);
    keyHook_ = SetWindowsHookExW(WH_KEYBOARD, PopupKeyHook, nullptr, thread);
  }
}

// Close requests are posted, not sent, so each pop-up closes after the current hook or message has
// returned.
void Win32BackendImpl::ClosePopups(WPARAM reason) {
  // Newest first, so that a sub-menu goes before its menu.
  for (auto it = popups_.rbegin(); it != popups_.rend(); ++it)
    PostMessageW(static_cast<HWND>((*it)->Handle()), kPopupCloseMessage, reason, 0);
}

bool Win32BackendImpl::InsidePopup(POINT screen) const {
  for (Win32Window* popup : popups_) {
    RECT r{};
    // Uses window rectangles, so a point on a pop-up's border counts as inside.
    if (::GetWindowRect(static_cast<HWND>(popup->Handle()), &r) && PtInRect(&r, screen)) return true;
  }
  return false;
}

HWND Win32BackendImpl::NewestPopup() const {
  // The pop-up that was shown most recently.
  return popups_.empty() ? nullptr : static_cast<HWND>(popups_.back()->Handle());
}

bool Win32BackendImpl::MouseHook(WPARAM msg, const MOUSEHOOKSTRUCT& info) {
  UINT up = 0;
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
      // A non-client press is matched by the non-client release: for example, WM_NCLBUTTONDOWN
      // expects WM_NCLBUTTONUP.
      up = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK ? WM_NCLBUTTONUP : WM_LBUTTONUP;
      break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      up = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK ? WM_NCRBUTTONUP : WM_RBUTTONUP;
      break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      up = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK ? WM_NCMBUTTONUP : WM_MBUTTONUP;
      break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
    case WM_NCLBUTTONUP: case WM_NCRBUTTONUP: case WM_NCMBUTTONUP:
      // Drops the release of the press that closed the pop-ups; every other release passes.
      if (swallowUntilUp_ == msg) {
        swallowUntilUp_ = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
  swallowUntilUp_ = 0;  // a new press: an earlier release that never came is forgotten
  // With no pop-up open, or with a press inside one, the press goes through untouched.
  if (popups_.empty() || InsidePopup(info.pt)) return false;
  // A press outside every open pop-up closes them all and goes no further (it would otherwise
  // reopen the list it just closed when it lands on the combo box).
  ClosePopups(kCloseReasonOutside);
  swallowUntilUp_ = up;
  return true;
}

bool Win32BackendImpl::KeyHook(WPARAM vk, LPARAM flags) {
  HWND target = NewestPopup();
  if (!target) return false;
  // Bit 31 of the keyboard hook's lParam is the transition state, set on release, and bit 29 is
  // the context code, set while Alt is held.
  const bool up = (flags & 0x80000000) != 0;
  const bool alt = (flags & 0x20000000) != 0;
  if (alt) {
    if (!up) ClosePopups(kCloseReasonOutside);
    return false;  // Alt combinations keep their usual meaning
  }
  if (vk == VK_ESCAPE) {
    // Escape closes only the newest pop-up, such as a sub-menu but not its menu, and is swallowed
    // on both press and release.
    if (!up) PostMessageW(target, kPopupCloseMessage, 0, 0);
    return true;
  }
  // The owner has the focus; the open pop-up gets the keys (arrows, Enter, letters).
  PostMessageW(target, up ? WM_KEYUP : WM_KEYDOWN, vk, flags);
  return true;
}

}  // namespace

// Reports the face actually used for font.face, and lists once each printable character of `text`
// for which that font has no glyph.
FontReport DescribeFont(const std::wstring& text, const FontSpec& font) {
  auto& backend = static_cast<Win32BackendImpl&>(Win32());
  FontReport report;
  report.face = backend.Fonts().ResolvedFace(font.face);
  HFONT hfont = backend.Fonts().GdiFont(font);
  HDC dc = CreateCompatibleDC(nullptr);
  // Empty text, or a missing DC or font, returns the face alone.
  if (!dc || !hfont || text.empty()) {
    if (dc) DeleteDC(dc);
    return report;
  }
  HGDIOBJ old = SelectObject(dc, hfont);
  std::vector<WORD> glyphs(text.size());
  // With GGI_MARK_NONEXISTING_GLYPHS, characters that have no glyph get the index 0xFFFF.
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      // Line breaks and other control characters are not drawn as glyphs.
      if (glyphs[i] == 0xFFFF && c >= 0x20 && report.missing.find(c) == std::wstring::npos) report.missing += c;
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return report;
}

Backend& Win32() {
  // Built on the first call; concurrent first calls wait for a single construction, and the object
  // is never deleted.
  static Win32BackendImpl* backend = [] {
    g_backend = new Win32BackendImpl();  // lives as long as the process
    return g_backend;
  }();
  return *backend;
}

}  // namespace kit::win32
