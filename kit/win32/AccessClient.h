// A client of Microsoft Active Accessibility, as a screen reader or an automation tool is one: reads
// the accessible tree of a window (of this process or another) through AccessibleObjectFromWindow
// and AccessibleChildren, and performs an element's default action found by a path of names. The
// dist tool (halvren-a11y) and the Win32 tests use it. No Win32 types here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/Types.h"

namespace kit::win32::access_client {

using WindowHandle = void*;  // an HWND

// COM for the calling thread while it lives (apartment-threaded, as MSAA clients are).
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  bool initialised_ = false;  // COM was started here (and is ended here)
};

// One element as a client sees it.
struct Element {
  long role = 0;  // ROLE_SYSTEM_*
  std::wstring name;
  std::wstring value;
  std::wstring description;
  std::wstring defaultAction;
  std::uint32_t state = 0;  // STATE_SYSTEM_*
  Rect location;            // screen pixels
  std::vector<Element> children;
};

// The tree of the window's client area. False with `error` naming the call that failed and its
// result (for example "AccessibleObjectFromWindow: 0x80004005").
bool ReadTree(WindowHandle window, Element& root, std::wstring& error);

// Performs the default action of the element a path of names leads to: each name (without case) is
// looked for among the descendants of the element the previous one found, depth first in layout
// order; the first name among the client element and its descendants. An element that has the
// name but not the rest of the path below it is passed over (a label named like the combo beside
// it). False with `error` when no element is found ("no element named "A" "B"") or a call fails.
bool DoDefaultAction(WindowHandle window, const std::vector<std::wstring>& path, std::wstring& error);

// The same search on a tree already read (nullptr when a name is not found).
const Element* Find(const Element& root, const std::vector<std::wstring>& path);

// Words for roles and states ("push button", "checked focusable"), as the tool prints them.
std::wstring RoleWord(long role);
std::wstring StateWords(std::uint32_t state);
// One line per element, indented two spaces per level:
//   slider "DPI stage 1" = "8" [focusable] (612,190 270x22)
std::wstring Format(const Element& root);

// The visible top-level windows of the process that owns a window of class `className`, in
// z-order (topmost first); empty when there is no such window.
std::vector<WindowHandle> ProgramWindows(const std::wstring& className);
std::wstring WindowTitle(WindowHandle window);
std::wstring WindowClass(WindowHandle window);

// The program's command line as wide strings (argv[0] first).
std::vector<std::wstring> CommandLine();

// WinEvents of this process while it lives (focus, selection, state, name and value changes): what
// a screen reader hears. The hook is out of context: events arrive while the thread pumps messages.
class EventLog {
 public:
  struct Heard {
    std::uint32_t event = 0;
    WindowHandle window = nullptr;
    long objectId = 0;
    long childId = 0;
  };
  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  bool Active() const { return hook_ != nullptr; }
  const std::vector<Heard>& Events() const;
  void Clear();
  // The element an event names, read as a client would (false when it cannot be had).
  static bool ElementOf(const Heard& heard, Element& element, std::wstring& error);

 private:
  void* hook_ = nullptr;
};

}  // namespace kit::win32::access_client
