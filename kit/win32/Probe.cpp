/*
 * Drives and inspects this thread's windows as a user would. Mouse and keyboard events go through
 * SendInput into the system input queue, and short pumps of the thread's message queue give them
 * time to arrive. Pointer positions start in client coordinates, become screen coordinates, and
 * are then scaled to the 0..65535 absolute range that SendInput takes. Captures copy client-area
 * pixels into a 32-bit top-down DIB, either from the window's DC or by asking the window to paint
 * itself with WM_PRINTCLIENT. The remaining helpers wrap window queries and lookups.
 */
#include "kit/win32/Probe.h"

#include <windows.h>

#include <cstring>
#include <cwctype>

namespace kit::win32::probe {
namespace {

// Handles travel as void* so that callers need no Win32 header; this turns one back into an HWND.
HWND H(WindowHandle w) { return static_cast<HWND>(w); }

// Drains whatever is queued for the calling thread right now, without waiting for more.
void PumpOnce() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Draining stops at once here, because the re-posted quit would otherwise be picked up again
    // by the next PeekMessageW.
    if (msg.message == WM_QUIT) {
      // Leave the quit for the loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool SendMouse(DWORD flags, int screenX, int screenY, int data = 0) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // A screen one pixel wide or less would make the divisor below zero.
  if (w <= 1 || h <= 1) return false;
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Maps a pixel to absolute units, rounding to nearest. On a 1920-pixel screen, x 0 gives
  // 959/1919 = 0 and x 1919 gives (1919*65535+959)/1919 = 65535, so both edges can be reached.
  in.mi.dx = static_cast<LONG>((static_cast<long long>(screenX) * 65535 + (w - 1) / 2) / (w - 1));
  in.mi.dy = static_cast<LONG>((static_cast<long long>(screenY) * 65535 + (h - 1) / 2) / (h - 1));
  in.mi.mouseData = static_cast<DWORD>(data);
  // MOUSEEVENTF_MOVE is always added, so every event, presses included, first puts the pointer at
  // the point.
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return SendInput(1, &in, sizeof(INPUT)) == 1;
}

bool ToScreen(WindowHandle window, int& x, int& y) {
  POINT p{x, y};
  if (!ClientToScreen(H(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

// Fails without sending or pumping when the point cannot be converted; otherwise it pumps for 30
// ms whether or not SendInput succeeded.
bool MouseAt(WindowHandle window, int x, int y, DWORD flags, int data = 0) {
  if (!ToScreen(window, x, y)) return false;
  const bool ok = SendMouse(flags, x, y, data);
  PumpUntil([] { return false; }, 30);  // let the event travel through the input queue
  return ok;
}

bool Key(WORD vk, WORD scan, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = scan;
  in.ki.dwFlags = flags;
  return SendInput(1, &in, sizeof(INPUT)) == 1;
}

// Copies width x height pixels from `source` or, with `print`, has `window` paint into the memory
// DC; bad sizes or any failure give an empty capture.
Capture FromDc(HDC source, int width, int height, bool print, HWND window) {
  Capture capture;
  if (width <= 0 || height <= 0) return capture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(source);
  // A 32-bit BI_RGB DIB stores each pixel as blue, green, red and an unused byte, which reads as
  // 0x00RRGGBB in a little-endian uint32.
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // On the print path only a result of -1 counts as failure; BitBlt reports failure as 0.
    bool ok = print ? SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                                   PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND) != -1
                    : BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
    // GDI may batch its drawing, so the DIB memory is flushed before it is read.
    GdiFlush();
    if (ok) {
      capture.width = width;
      capture.height = height;
      const auto* p = static_cast<const std::uint32_t*>(bits);
      capture.pixels.assign(p, p + static_cast<size_t>(width) * height);
      // GDI leaves no alpha in the fourth byte, so it is forced to 0xFF and pixels compare as
      // 0xFFRRGGBB.
      for (auto& px : capture.pixels) px |= 0xFF000000u;
    }
    // The original bitmap goes back into the DC before either is deleted, because a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  return capture;
}

}  // namespace

// Wine is recognised by the wine_get_version export of its ntdll; on Windows the function returns
// at once.
void PreferUnmanagedWineWindows() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;  // not Wine
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that fills the whole buffer may be truncated, so nothing is written in that case.
  if (n == 0 || n >= MAX_PATH) return;
  std::wstring exe(path, n);
  // Keeps only the file name. With no separator, find_last_of gives npos, and npos + 1 wraps to 0,
  // so the whole string is kept.
  exe = exe.substr(exe.find_last_of(L"\\/") + 1);
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + exe + L"\\X11 Driver";
  // Stores Managed = "N" under the current user's per-executable X11 Driver key; the byte count
  // covers "N" and its terminator.
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", REG_SZ, L"N", 2 * sizeof(wchar_t));
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  // A limit of zero or less still pumps once and asks `done` once.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limitMs > 0 ? limitMs : 0);
  for (;;) {
    PumpOnce();
    if (done()) return true;
    // `done` is asked one last time at the deadline, so a condition met during the final pump
    // still counts.
    if (GetTickCount64() >= end) return done();
    // Sleeps for up to 10 ms, but wakes at once when any message or input arrives for this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool WaitShown(WindowHandle window, int limitMs) {
  return PumpUntil(
      [&] {
        HWND h = H(window);
        if (!IsWindow(h) || !IsWindowVisible(h)) return false;
        RECT r{};
        // Painted once: nothing left in the update region.
        return GetClientRect(h, &r) && r.right > 0 && !GetUpdateRect(h, nullptr, FALSE);
      },
      limitMs);
}

void Activate(WindowHandle window) {
  HWND h = H(window);
  // All three calls are made because the system may refuse any of them; the pump then waits up to
  // 3 s for the window to become either foreground or active.
  SetForegroundWindow(h);
  SetActiveWindow(h);
  SetFocus(h);
  PumpUntil([h] { return GetForegroundWindow() == h || GetActiveWindow() == h; }, 3000);
}

bool MoveToClient(WindowHandle window, int x, int y) { return MouseAt(window, x, y, 0); }

bool PressClient(WindowHandle window, int x, int y) {
  return MouseAt(window, x, y, MOUSEEVENTF_LEFTDOWN);
}

bool ReleaseClient(WindowHandle window, int x, int y) {
  return MouseAt(window, x, y, MOUSEEVENTF_LEFTUP);
}

bool ClickClient(WindowHandle window, int x, int y, Button button) {
  // Any button other than Left is sent as the right button.
  const DWORD down = button == Button::Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  const DWORD up = button == Button::Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  // The point is fixed before the press: the window may be gone by the release.
  if (!ToScreen(window, x, y)) return false;
  bool ok = true;
  // Sends a move, a press and a release, each followed by a 30 ms pump. A failed event does not
  // stop the later ones, so a press is still followed by its release.
  for (DWORD flags : {DWORD{0}, down, up}) {
    ok = SendMouse(flags, x, y) && ok;
    PumpUntil([] { return false; }, 30);
  }
  return ok;
}

bool WheelClient(WindowHandle window, int x, int y, int delta) {
  // The wheel goes to the focused window; the pointer is put over the point first.
  if (!MouseAt(window, x, y, 0)) return false;
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.mouseData = static_cast<DWORD>(delta);
  // No ABSOLUTE or MOVE flag is set, so the wheel event leaves the pointer where MouseAt put it;
  // `delta` is in wheel units of 120 per notch.
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  const bool ok = SendInput(1, &in, sizeof(INPUT)) == 1;
  PumpUntil([] { return false; }, 30);
  return ok;
}

bool TypeText(const std::wstring& text) {
  bool ok = true;
  for (wchar_t c : text) {
    // VkKeyScanW returns the virtual key in the low byte and the shift state in the high byte, or
    // -1 when no key on the current layout produces the character.
    const SHORT scan = VkKeyScanW(c);
    // Only ASCII characters that have a layout key go as real keystrokes; any other character,
    // such as 'é', goes as a KEYEVENTF_UNICODE packet carrying the character itself.
    if (scan != -1 && c < 0x80) {
      const WORD vk = LOBYTE(scan);
      // Only the Shift bit of the shift state is acted on.
      const bool shift = (HIBYTE(scan) & 1) != 0;
      if (shift) ok = Key(VK_SHIFT, 0, 0) && ok;
      ok = Key(vk, 0, 0) && Key(vk, 0, KEYEVENTF_KEYUP) && ok;
      if (shift) ok = Key(VK_SHIFT, 0, KEYEVENTF_KEYUP) && ok;
    } else {
      ok = Key(0, c, KEYEVENTF_UNICODE) && Key(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP) && ok;
    }
    // Pumps for 20 ms after each character so that each stroke is dispatched before the next one.
    PumpUntil([] { return false; }, 20);
  }
  return ok;
}

bool PasteText(WindowHandle edit, const std::wstring& text) {
  // The clipboard is opened for `edit`'s window, and emptying it makes that window the clipboard
  // owner.
  if (!OpenClipboard(H(edit))) return false;
  EmptyClipboard();
  // Includes the terminating null: "ab" needs 3 wide characters, which is 6 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (memory) {
    if (void* p = GlobalLock(memory)) {
      memcpy(p, text.c_str(), bytes);
      GlobalUnlock(memory);
      // After a successful SetClipboardData the system owns the memory, so it is freed here only
      // when the handover failed.
      ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  // WM_PASTE is sent only after the clipboard has been closed, because the edit control has to
  // open the clipboard itself to read it.
  if (ok) SendMessageW(H(edit), WM_PASTE, 0, 0);
  return ok;
}

bool PressKey(unsigned virtualKey) { return PressKeyWith(0, virtualKey); }

bool PressKeyWith(unsigned modifierKey, unsigned virtualKey) {
  const WORD vk = static_cast<WORD>(virtualKey);
  const WORD held = static_cast<WORD>(modifierKey);
  bool ok = true;
  // If the modifier press fails, the key itself is skipped, but releasing the modifier is still
  // attempted.
  if (held) ok = Key(held, 0, 0);
  ok = ok && Key(vk, 0, 0) && Key(vk, 0, KEYEVENTF_KEYUP);
  if (held) ok = Key(held, 0, KEYEVENTF_KEYUP) && ok;
  PumpUntil([] { return false; }, 30);
  return ok;
}

bool CursorInClient(WindowHandle window, int& x, int& y) {
  POINT p{};
  if (!GetCursorPos(&p) || !ScreenToClient(H(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

bool CursorClipInClient(WindowHandle window, int& left, int& top, int& right, int& bottom) {
  RECT clip{};
  // An unconfined cursor still reports a clip rectangle, namely the whole virtual screen, and that
  // case is treated as not confined.
  if (!GetClipCursor(&clip)) return false;
  const RECT all{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  if (EqualRect(&clip, &all)) return false;
  POINT tl{clip.left, clip.top}, br{clip.right, clip.bottom};
  // Each corner is converted separately; the results may lie outside the client area or be
  // negative.
  ScreenToClient(H(window), &tl);
  ScreenToClient(H(window), &br);
  left = tl.x;
  top = tl.y;
  right = br.x;
  bottom = br.y;
  return true;
}

Capture CaptureScreen(WindowHandle window) {
  HWND h = H(window);
  RECT r{};
  if (!GetClientRect(h, &r)) return {};
  HDC dc = GetDC(h);
  if (!dc) return {};
  // Reads what the screen shows, so covered or off-screen parts give whatever is displayed there
  // instead.
  Capture c = FromDc(dc, r.right, r.bottom, false, h);
  ReleaseDC(h, dc);
  return c;
}

Capture CapturePrint(WindowHandle window) {
  HWND h = H(window);
  RECT r{};
  if (!GetClientRect(h, &r)) return {};
  // The screen DC serves only as the format reference for the memory bitmap; the pixels come from
  // the window's own WM_PRINTCLIENT painting.
  HDC screen = GetDC(nullptr);
  Capture c = FromDc(screen, r.right, r.bottom, true, h);
  ReleaseDC(nullptr, screen);
  return c;
}

std::wstring ClassName(WindowHandle window) {
  wchar_t name[256] = {};
  // Names longer than 255 characters are cut off, and the buffer stays null-terminated.
  GetClassNameW(H(window), name, 256);
  return name;
}

std::wstring WindowText(WindowHandle window) {
  const int n = GetWindowTextLengthW(H(window));
  // Holds one extra slot for the terminator that GetWindowTextW writes; the resize removes it.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(H(window), text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

bool IsVisible(WindowHandle window) { return IsWindowVisible(H(window)) != 0; }
bool IsEnabled(WindowHandle window) { return IsWindowEnabled(H(window)) != 0; }
bool IsWindowAlive(WindowHandle window) { return IsWindow(H(window)) != 0; }
WindowHandle Focused() { return GetFocus(); }
WindowHandle ActiveWindow() { return GetActiveWindow(); }
WindowHandle Owner(WindowHandle window) { return GetWindow(H(window), GW_OWNER); }

std::vector<WindowHandle> VisibleThreadWindows() {
  std::vector<WindowHandle> found;
  // Visits only the calling thread's top-level windows. The captureless lambda converts to the
  // callback pointer and appends each visible window to the vector passed as LPARAM.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        if (IsWindowVisible(h)) reinterpret_cast<std::vector<WindowHandle>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<WindowHandle> ChildrenOfClass(WindowHandle parent, const std::wstring& className) {
  // Bundles the wanted name and the results so that one LPARAM can carry both into the callback.
  struct Search {
    std::wstring name;
    std::vector<WindowHandle> found;
  } search{className, {}};
  // EnumChildWindows visits descendants at every depth, not only direct children.
  EnumChildWindows(
      H(parent),
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[256] = {};
        GetClassNameW(h, name, 256);
        if (lstrcmpiW(name, s->name.c_str()) == 0) s->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void ClientOrigin(WindowHandle window, int& x, int& y) {
  x = 0;
  y = 0;
  // If the conversion fails, the outputs stay at 0, 0.
  ToScreen(window, x, y);
}

// The message is posted, not sent, so the close is handled only once the thread pumps again, for
// example in PumpUntil.
void RequestClose(WindowHandle window) { PostMessageW(H(window), WM_CLOSE, 0, 0); }


}  // namespace kit::win32::probe
