// What the kit tells screen readers and automation tools about a window: a tree of accessible
// elements over the control tree, with role, name, state, value, location, layout-order navigation
// and a default action, and the announcements of focus, name, value and state changes.
//
// This part is plain C++ and is the whole of the behaviour; kit/win32 serves it as IAccessible
// objects (WM_GETOBJECT) and turns announcements into NotifyWinEvent calls. The role, state and
// event numbers are those of Microsoft Active Accessibility, so a backend may pass them on.
//
// Which controls become elements (in layout order, hidden ones and their children never):
//   - controls a user works with: buttons, options, check boxes, edits, combos, sliders, lists and
//     their rows, trees and their nodes, menu items;
//   - texts, pictures and plain controls only when they have a name (a label with text, a picture
//     spot with a tooltip or an accessible name);
//   - containers only when the skin names them (accname or tooltip): they become a grouping;
//     nameless layouts are see-through and their children belong to the nearest element above.
// A combo has one child of its own, its list (invisible while closed), whose children are the
// combo's items. Each window is the root of its own tree (dialog when it runs modally, menu for a
// pop-up menu, client area otherwise).
//
// Names: the layout's `accname` when it sets one, else the shown text after the language look-up,
// else the tooltip (looked up as well). Both may be ids ("*890") or hold "%{*890}" parts.
// `accrole` in a layout picks another role for a control ("pagetab" for a button that switches a
// tab, "graphic", "statictext", "grouping", "pushbutton").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/Types.h"

namespace kit {

class Control;
class Window;

namespace access {

// Roles (the values of ROLE_SYSTEM_*).
enum class Role : std::uint32_t {
  kNone = 0,
  kWindow = 0x09,
  kClient = 0x0A,
  kMenuPopup = 0x0B,
  kMenuItem = 0x0C,
  kDialog = 0x12,
  kGrouping = 0x14,
  kList = 0x21,
  kListItem = 0x22,
  kOutline = 0x23,
  kOutlineItem = 0x24,
  kPageTab = 0x25,
  kGraphic = 0x28,
  kStaticText = 0x29,
  kText = 0x2A,
  kPushButton = 0x2B,
  kCheckButton = 0x2C,
  kRadioButton = 0x2D,
  kComboBox = 0x2E,
  kSlider = 0x33,
  kAnimation = 0x36,
};

// State flags (the values of STATE_SYSTEM_*).
namespace state {
constexpr std::uint32_t kUnavailable = 0x1;
constexpr std::uint32_t kSelected = 0x2;
constexpr std::uint32_t kFocused = 0x4;
constexpr std::uint32_t kChecked = 0x10;
constexpr std::uint32_t kReadOnly = 0x40;
constexpr std::uint32_t kExpanded = 0x200;
constexpr std::uint32_t kCollapsed = 0x400;
constexpr std::uint32_t kInvisible = 0x8000;
constexpr std::uint32_t kOffscreen = 0x10000;
constexpr std::uint32_t kFocusable = 0x100000;
constexpr std::uint32_t kSelectable = 0x200000;
constexpr std::uint32_t kHasPopup = 0x40000000;
}  // namespace state

// Announcements (the values of EVENT_OBJECT_*).
enum class Event : std::uint32_t {
  kFocus = 0x8005,
  kSelection = 0x8006,
  kStateChange = 0x800A,
  kNameChange = 0x800C,
  kValueChange = 0x800E,
};

// One element: a control of a window, the window itself (control null), or a combo's list.
enum class Part { kControl, kWindow, kDropList };

struct Node {
  Window* window = nullptr;
  Control* control = nullptr;
  Part part = Part::kControl;

  bool Valid() const { return window != nullptr; }
  friend bool operator==(const Node&, const Node&) = default;
};

// Directions of Navigate (the values of NAVDIR_*).
enum class Direction { kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kNext = 5, kPrevious = 6, kFirstChild = 7, kLastChild = 8 };

// --- the tree
Node WindowNode(Window& window);
// The element of a control: the control's own when it is one, else invalid.
Node NodeOf(Control* control);
// Whether the control is an element of its window's tree (see the list above).
bool IsElement(Control* control);
std::vector<Node> Children(const Node& node);
// The element above (the window node for a top-level element; invalid for the window node).
Node Parent(const Node& node);
Node Navigate(const Node& node, Direction direction);
// The deepest element at a screen point (the window node when no element is there; invalid outside).
Node HitTest(Window& window, Point screen);
// The element that has the keyboard focus (invalid when no element of the window has it).
Node Focused(Window& window);
// The selected elements among a list's or combo's rows, or of an option group's options.
std::vector<Node> Selection(const Node& node);

// --- what an element says
Role RoleOf(const Node& node);
std::wstring NameOf(const Node& node);
// The tooltip, when it is not already the name.
std::wstring DescriptionOf(const Node& node);
std::uint32_t StateOf(const Node& node);
// Slider position, edit text, the combo's shown text, a tree node's level; nothing for the rest.
std::optional<std::wstring> ValueOf(const Node& node);
// Screen pixels; empty for an element that is not on the screen (a closed combo's list and items).
Rect ScreenRect(const Node& node);
// The verb of the default action ("Press", "Check", "Select", "Open", ...; translated), or empty.
std::wstring DefaultActionOf(const Node& node);
// Performs the default action now, through the path a click takes (Button::Activate and its
// kin), so the notifications are those of a real click. False when there is none or it is refused.
bool DoDefaultAction(const Node& node);
// The same, from the window's message loop after the caller returns (a client waiting on the
// call must not be held by a dialog the action opens). False when there is no action.
bool RequestDefaultAction(const Node& node);
// Moves the keyboard focus to the element's control; false when it cannot take it.
bool TakeFocus(const Node& node);

// --- numbers for announcements: an element is named to clients by its window and a child number
// that stays the same while the control lives (always at least kFirstChildId).
constexpr long kFirstChildId = 0x10000;
long ChildIdOf(const Node& node);
// The element of a child number in this window (invalid when it is gone or elsewhere).
Node NodeOfChildId(Window& window, long childId);

// --- announcements
// The receiver of announcements (the Win32 backend installs one; tests record them). Null stops them.
// Returns the one it replaces, so that a test can put it back.
using Announcer = std::function<void(const Node& node, Event event)>;
Announcer SetAnnouncer(Announcer announcer);
// Called by the kit where things change; does nothing without an announcer, or when the control is
// not an element of a window.
void Announce(Control* control, Event event);
// A control's text changed: a name change, or a value change for an edit.
void AnnounceText(Control* control);

}  // namespace access
}  // namespace kit
