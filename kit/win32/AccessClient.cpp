/*
 * Reads and drives another program's window through the MSAA IAccessible interface. ClientObject
 * gets the window's client object; ReadInto walks it into a tree of Elements, which Find searches
 * and Format prints as indented text. DoDefaultAction instead walks the live objects with Search,
 * following a path of names, and invokes the default action of the element found. Both walks share
 * the depth limit and an element budget. ProgramWindows and the window helpers locate the target
 * windows. EventLog hooks the focus-to-value-change WinEvents of the current process into a single
 * static log, which ElementOf turns back into element properties. A Session keeps COM initialised
 * on the calling thread for the duration of these calls.
 */
#include "kit/win32/AccessClient.h"

#include "kit/win32/WinApi.h"

#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cwctype>
#include <memory>

namespace kit::win32::access_client {
namespace {

// IAccessible's interface id. (The one of mingw's import library is a symbol of oleacc.dll's import
// table, not the id itself, in a static link.)
const IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Bounds on the walks: a deeper or larger tree is read or searched only partly, without that
// counting as an error.
constexpr int kMaxDepth = 64;
constexpr int kMaxElements = 20000;

std::wstring Hex(HRESULT hr) {
  wchar_t buf[16];
  // 16 characters are enough for "0x", eight hex digits and the terminator.
  std::swprintf(buf, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return buf;
}

// Deleter for unique_ptr so that an owned COM pointer is Released once when its holder goes away.
struct Releaser {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};
using AccPtr = std::unique_ptr<IAccessible, Releaser>;

// Callers that address a simple child overwrite lVal with the child's id, keeping the VT_I4 type.
VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// Takes ownership of the BSTR and frees it. A null BSTR gives an empty string; the length comes
// from SysStringLen, so embedded nulls are kept.
std::wstring TakeBstr(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  if (b) SysFreeString(b);
  return s;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  // Strings of different length always differ; otherwise characters are compared one by one after
  // towlower.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// Reads the properties of one element (the object itself or a simple child of it).
void ReadProperties(IAccessible* acc, VARIANT child, Element& e) {
  BSTR b = nullptr;
  // Only S_OK counts: S_FALSE and failures leave the field at its default. `b` is reset before
  // each call so a stale pointer is never taken twice.
  if (acc->get_accName(child, &b) == S_OK) e.name = TakeBstr(b);
  b = nullptr;
  if (acc->get_accValue(child, &b) == S_OK) e.value = TakeBstr(b);
  b = nullptr;
  if (acc->get_accDescription(child, &b) == S_OK) e.description = TakeBstr(b);
  b = nullptr;
  if (acc->get_accDefaultAction(child, &b) == S_OK) e.defaultAction = TakeBstr(b);
  VARIANT v;
  VariantInit(&v);
  if (acc->get_accRole(child, &v) == S_OK && v.vt == VT_I4) e.role = v.lVal;
  VariantClear(&v);
  if (acc->get_accState(child, &v) == S_OK && v.vt == VT_I4) e.state = static_cast<std::uint32_t>(v.lVal);
  VariantClear(&v);
  long l = 0, t = 0, w = 0, h = 0;
  // Width and height become right and bottom: l = 10 and w = 50, for example, give left 10 and
  // right 60.
  if (acc->accLocation(&l, &t, &w, &h, child) == S_OK) e.location = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(l + w), static_cast<int>(t + h)};
}

// The children of an object: full objects (owned) or simple children (ids of `acc`).
struct Child {
  AccPtr object;
  long simpleId = 0;
};

HRESULT ChildrenOf(IAccessible* acc, std::vector<Child>& out, std::wstring& error) {
  long count = 0;
  HRESULT hr = acc->get_accChildCount(&count);
  if (FAILED(hr)) {
    error = L"get_accChildCount: " + Hex(hr);
    return hr;
  }
  // No children, or a negative count, is a success with nothing added.
  if (count <= 0) return S_OK;
  std::vector<VARIANT> kids(static_cast<std::size_t>(count));
  for (auto& k : kids) VariantInit(&k);
  long got = 0;
  hr = AccessibleChildren(acc, 0, count, kids.data(), &got);
  if (FAILED(hr)) {
    error = L"AccessibleChildren: " + Hex(hr);
    return hr;
  }
  // AccessibleChildren may return fewer than `count` entries, so only `got` of them are looked at.
  for (long i = 0; i < got; ++i) {
    VARIANT& k = kids[static_cast<std::size_t>(i)];
    Child c;
    if (k.vt == VT_DISPATCH && k.pdispVal) {
      IAccessible* child = nullptr;
      // QueryInterface gives this holder its own reference, so clearing the variant below releases
      // only the variant's reference.
      if (SUCCEEDED(k.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&child))) && child)
        c.object.reset(child);
    } else if (k.vt == VT_I4) {
      c.simpleId = k.lVal;
    }
    VariantClear(&k);
    // Entries that are neither an IAccessible nor a non-zero id are dropped.
    if (c.object || c.simpleId) out.push_back(std::move(c));
  }
  return S_OK;
}

bool ReadInto(IAccessible* acc, Element& e, int depth, int& budget, std::wstring& error) {
  ReadProperties(acc, Self(), e);
  // At the depth limit or with the budget spent, the element keeps its properties but gets no
  // children, and the read still succeeds.
  if (depth >= kMaxDepth || --budget <= 0) return true;
  std::vector<Child> kids;
  if (FAILED(ChildrenOf(acc, kids, error))) return false;
  for (auto& k : kids) {
    Element child;
    if (k.object) {
      if (!ReadInto(k.object.get(), child, depth + 1, budget, error)) return false;
    } else {
      VARIANT id = Self();
      id.lVal = k.simpleId;
      // A simple child is read through its parent object, addressed by its id.
      ReadProperties(acc, id, child);
    }
    e.children.push_back(std::move(child));
  }
  return true;
}

HRESULT ClientObject(WindowHandle window, AccPtr& out, std::wstring& error) {
  IAccessible* acc = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(static_cast<HWND>(window), static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                                reinterpret_cast<void**>(&acc));
  // A success that returns no object is reported as E_NOINTERFACE, so callers only have to check
  // FAILED.
  if (FAILED(hr) || !acc) {
    error = L"AccessibleObjectFromWindow: " + Hex(FAILED(hr) ? hr : E_NOINTERFACE);
    return FAILED(hr) ? hr : E_NOINTERFACE;
  }
  out.reset(acc);
  return S_OK;
}

// Depth-first search for the path of names from `at` on, below (and, when `self` is set, including)
// `acc`: an element named path[at] whose descendants hold the rest of the path, the first such in
// layout order (an element with the name but without the rest is passed over, as a label that
// shares its name with the combo beside it). On success `found` holds the object and `childId` the
// simple child (CHILDID_SELF for a full object).
bool Search(IAccessible* acc, const std::vector<std::wstring>& path, std::size_t at, bool self, AccPtr& found,
            long& childId, int depth, int& budget, std::wstring& error) {
  const bool last = at + 1 == path.size();
  if (self) {
    BSTR b = nullptr;
    if (acc->get_accName(Self(), &b) == S_OK && EqualNoCase(TakeBstr(b), path[at])) {
      if (last) {
        // `found` takes its own reference, because `acc` stays owned by the caller.
        acc->AddRef();
        found.reset(acc);
        childId = CHILDID_SELF;
        return true;
      }
      // With self false, the same element's name is not checked again against the next name: the
      // rest of the path must lie among its descendants.
      if (Search(acc, path, at + 1, false, found, childId, depth, budget, error)) return true;
      // A false result means either no match or a failure; a non-empty error tells a failure apart
      // and stops the search.
      if (!error.empty()) return false;
    }
  }
  // The budget is shared with every other call of this search, so one search examines at most
  // kMaxElements objects in all.
  if (depth >= kMaxDepth || --budget <= 0) return false;
  std::vector<Child> kids;
  if (FAILED(ChildrenOf(acc, kids, error))) return false;
  for (auto& k : kids) {
    if (k.object) {
      if (Search(k.object.get(), path, at, true, found, childId, depth + 1, budget, error)) return true;
      if (!error.empty()) return false;
    } else if (last) {  // a simple child has no descendants: it can only end the path
      VARIANT id = Self();
      id.lVal = k.simpleId;
      BSTR b = nullptr;
      if (acc->get_accName(id, &b) == S_OK && EqualNoCase(TakeBstr(b), path[at])) {
        acc->AddRef();
        found.reset(acc);
        childId = k.simpleId;
        return true;
      }
    }
  }
  return false;
}

// Applies the same path rule as Search to a tree already read, with no depth or budget limit.
const Element* FindIn(const Element& e, const std::vector<std::wstring>& path, std::size_t at, bool self) {
  if (self && EqualNoCase(e.name, path[at])) {
    if (at + 1 == path.size()) return &e;
    if (const Element* f = FindIn(e, path, at + 1, false)) return f;
  }
  for (const auto& c : e.children) {
    if (const Element* f = FindIn(c, path, at, true)) return f;
  }
  return nullptr;
}

void FormatInto(const Element& e, int depth, std::wstring& out) {
  // Two spaces per level, so a child line reads, for example, `  push button "OK" [focusable]
  // (10,20 80x24)`.
  out.append(static_cast<std::size_t>(depth) * 2, L' ');
  out += RoleWord(e.role);
  out += L" \"" + e.name + L"\"";
  if (!e.value.empty()) out += L" = \"" + e.value + L"\"";
  const std::wstring states = StateWords(e.state);
  if (!states.empty()) out += L" [" + states + L"]";
  out += L" (" + std::to_wstring(e.location.left) + L"," + std::to_wstring(e.location.top) + L" " +
         std::to_wstring(e.location.Width()) + L"x" + std::to_wstring(e.location.Height()) + L")";
  if (!e.defaultAction.empty()) out += L" {" + e.defaultAction + L"}";
  out += L"\n";
  for (const auto& c : e.children) FormatInto(c, depth + 1, out);
}

// A function-local static shared by the hook callback and every EventLog; only the constructor,
// destructor and Clear empty it.
std::vector<EventLog::Heard>& Log() {
  static std::vector<EventLog::Heard> log;
  return log;
}

// Out-of-context hooks are called on the thread that set them, while it pumps messages, so the log
// only grows while that thread runs a message loop.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  Log().push_back({static_cast<std::uint32_t>(event), hwnd, idObject, idChild});
}

}  // namespace

// CoInitializeEx also succeeds with S_FALSE when COM is already set up on the thread, and that
// call must be balanced too; a failure leaves nothing to undo.
Session::Session() { initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
Session::~Session() {
  if (initialised_) CoUninitialize();
}

bool ReadTree(WindowHandle window, Element& root, std::wstring& error) {
  AccPtr acc;
  if (FAILED(ClientObject(window, acc, error))) return false;
  // The root is reset first, so nothing from a previous read remains in it.
  root = Element{};
  int budget = kMaxElements;
  return ReadInto(acc.get(), root, 0, budget, error);
}

bool DoDefaultAction(WindowHandle window, const std::vector<std::wstring>& path, std::wstring& error) {
  if (path.empty()) {
    error = L"no names given";
    return false;
  }
  AccPtr root;
  if (FAILED(ClientObject(window, root, error))) return false;
  AccPtr at;
  long childId = CHILDID_SELF;
  int budget = kMaxElements;
  if (!Search(root.get(), path, 0, true, at, childId, 0, budget, error)) {
    // An empty error means the walk simply found no match, which is then reported with the whole
    // path.
    if (error.empty()) {
      error = L"no element named";
      for (const auto& name : path) error += L" \"" + name + L"\"";
    }
    return false;
  }
  VARIANT id = Self();
  id.lVal = childId;
  const HRESULT hr = at->accDoDefaultAction(id);
  if (FAILED(hr)) {
    error = L"accDoDefaultAction: " + Hex(hr);
    return false;
  }
  return true;
}

const Element* Find(const Element& root, const std::vector<std::wstring>& path) {
  return path.empty() ? nullptr : FindIn(root, path, 0, true);
}

std::wstring RoleWord(long role) {
  struct Word {
    long role;
    const wchar_t* word;
  };
  static const Word kWords[] = {
      {ROLE_SYSTEM_WINDOW, L"window"},         {ROLE_SYSTEM_CLIENT, L"client"},
      {ROLE_SYSTEM_MENUPOPUP, L"menu"},        {ROLE_SYSTEM_MENUITEM, L"menu item"},
      {ROLE_SYSTEM_DIALOG, L"dialog"},         {ROLE_SYSTEM_GROUPING, L"grouping"},
      {ROLE_SYSTEM_LIST, L"list"},             {ROLE_SYSTEM_LISTITEM, L"list item"},
      {ROLE_SYSTEM_OUTLINE, L"outline"},       {ROLE_SYSTEM_OUTLINEITEM, L"outline item"},
      {ROLE_SYSTEM_PAGETAB, L"page tab"},      {ROLE_SYSTEM_GRAPHIC, L"graphic"},
      {ROLE_SYSTEM_STATICTEXT, L"text"},       {ROLE_SYSTEM_TEXT, L"editable text"},
      {ROLE_SYSTEM_PUSHBUTTON, L"push button"}, {ROLE_SYSTEM_CHECKBUTTON, L"check box"},
      {ROLE_SYSTEM_RADIOBUTTON, L"radio button"}, {ROLE_SYSTEM_COMBOBOX, L"combo box"},
      {ROLE_SYSTEM_SLIDER, L"slider"},         {ROLE_SYSTEM_ANIMATION, L"animation"},
      {ROLE_SYSTEM_TITLEBAR, L"title bar"},    {ROLE_SYSTEM_SCROLLBAR, L"scroll bar"},
  };
  // Unknown roles are shown as "role " followed by their number, so nothing is hidden.
  for (const auto& w : kWords) {
    if (w.role == role) return w.word;
  }
  return L"role " + std::to_wstring(role);
}

std::wstring StateWords(std::uint32_t state) {
  struct Word {
    std::uint32_t bit;
    const wchar_t* word;
  };
  static const Word kWords[] = {
      {STATE_SYSTEM_UNAVAILABLE, L"unavailable"}, {STATE_SYSTEM_SELECTED, L"selected"},
      {STATE_SYSTEM_FOCUSED, L"focused"},         {STATE_SYSTEM_PRESSED, L"pressed"},
      {STATE_SYSTEM_CHECKED, L"checked"},         {STATE_SYSTEM_READONLY, L"read-only"},
      {STATE_SYSTEM_EXPANDED, L"expanded"},       {STATE_SYSTEM_COLLAPSED, L"collapsed"},
      {STATE_SYSTEM_INVISIBLE, L"invisible"},     {STATE_SYSTEM_OFFSCREEN, L"offscreen"},
      {STATE_SYSTEM_FOCUSABLE, L"focusable"},     {STATE_SYSTEM_SELECTABLE, L"selectable"},
      {STATE_SYSTEM_HASPOPUP, L"has-popup"},
  };
  std::wstring out;
  // Words follow the table's order and are separated by single spaces; a state with none of the
  // bits gives an empty string.
  for (const auto& w : kWords) {
    if (!(state & w.bit)) continue;
    if (!out.empty()) out += L' ';
    out += w.word;
  }
  return out;
}

std::wstring Format(const Element& root) {
  std::wstring out;
  FormatInto(root, 0, out);
  return out;
}

namespace {
struct WindowSearch {
  DWORD pid = 0;
  std::vector<WindowHandle> found;
};
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Every top-level window is visited; only visible ones of the same process are kept.
  if (pid == search->pid && IsWindowVisible(hwnd)) search->found.push_back(hwnd);
  return TRUE;
}
}  // namespace

std::vector<WindowHandle> ProgramWindows(const std::wstring& className) {
  // The first top-level window of the class only serves to learn the process id; an absent class
  // yields an empty list.
  HWND main = FindWindowW(className.c_str(), nullptr);
  if (!main) return {};
  WindowSearch search;
  GetWindowThreadProcessId(main, &search.pid);
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring WindowTitle(WindowHandle window) {
  // Zero-initialised, so a failed call gives an empty string; longer titles are cut to 511
  // characters.
  wchar_t buf[512] = {};
  GetWindowTextW(static_cast<HWND>(window), buf, 512);
  return buf;
}

std::wstring WindowClass(WindowHandle window) {
  wchar_t buf[256] = {};
  GetClassNameW(static_cast<HWND>(window), buf, 256);
  return buf;
}

std::vector<std::wstring> CommandLine() {
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::wstring> out;
  for (int i = 0; argv && i < n; ++i) out.emplace_back(argv[i]);
  // The argument array is one LocalAlloc block and must be freed with LocalFree.
  if (argv) LocalFree(argv);
  return out;
}

EventLog::EventLog() {
  Log().clear();
  // The event range is inclusive, so every object event from focus to value change is heard; a
  // failed hook leaves hook_ null, which the destructor checks.
  hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent, GetCurrentProcessId(), 0,
                          WINEVENT_OUTOFCONTEXT);
}

EventLog::~EventLog() {
  if (hook_) UnhookWinEvent(static_cast<HWINEVENTHOOK>(hook_));
  Log().clear();
}

const std::vector<EventLog::Heard>& EventLog::Events() const { return Log(); }
void EventLog::Clear() { Log().clear(); }

bool EventLog::ElementOf(const Heard& heard, Element& element, std::wstring& error) {
  IAccessible* acc = nullptr;
  VARIANT child;
  VariantInit(&child);
  // The call returns the object together with a child variant that names the element within it.
  const HRESULT hr = AccessibleObjectFromEvent(static_cast<HWND>(heard.window), static_cast<DWORD>(heard.objectId),
                                               static_cast<DWORD>(heard.childId), &acc, &child);
  if (FAILED(hr) || !acc) {
    error = L"AccessibleObjectFromEvent: " + Hex(FAILED(hr) ? hr : E_NOINTERFACE);
    return false;
  }
  // The holder releases the object on every return after this point.
  AccPtr holder(acc);
  element = Element{};
  ReadProperties(acc, child, element);
  VariantClear(&child);
  return true;
}

}  // namespace kit::win32::access_client
