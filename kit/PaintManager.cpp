/*
 * Holds one window's UI state and routes input, focus, timers and notifications to its control
 * tree, beside process-wide state that all managers share: paths, the global scale, shared fonts,
 * styles and default attributes, the language face and error reporting. The backend feeds
 * OnResize, OnMouse, OnKey, OnTimer, OnFocus and Paint into a manager. These lay out the tree
 * lazily, pick a target control and call its Event. Controls report back through SendNotify, which
 * delivers to listeners at once or queues for a posted flush. A shared token, alive_, lets posted
 * tasks and re-entrant handlers find out whether the manager was destroyed meanwhile.
 */
#include "kit/PaintManager.h"

#include "kit/Accessible.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "kit/Controls.h"
#include "kit/Strings.h"
#include "kit/TextTable.h"

namespace kit {

namespace {
std::wstring g_instancePath;
std::wstring g_resourcePath;
// Scale in percent. Each new manager starts at it, and SetAllScale changes it.
int g_scale = 100;
// Every live manager registers here, so SetAllScale and SetLanguageFace reach each window.
std::set<PaintManager*> g_managers;
std::map<int, FontSpec> g_sharedFonts;
std::optional<FontSpec> g_sharedDefaultFont;
std::unordered_map<std::wstring, std::wstring> g_sharedDefaults;
std::unordered_map<std::wstring, std::wstring> g_sharedStyles;
std::wstring g_languageFace;

// Guards the error handler and the last error message, which other threads may report into.
std::mutex g_errorMutex;
std::function<void(const std::wstring&)> g_errorHandler;
std::wstring g_lastError;
}  // namespace

void SetErrorHandler(std::function<void(const std::wstring&)> handler) {
  std::lock_guard<std::mutex> lock(g_errorMutex);
  g_errorHandler = std::move(handler);
}

// The handler is copied under the lock but called outside it, so a handler that calls
// SetErrorHandler or LastError does not deadlock on the non-recursive mutex. Without a handler,
// the message goes to stderr as UTF-8.
void ReportError(const std::wstring& message) {
  std::function<void(const std::wstring&)> handler;
  {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = message;
    handler = g_errorHandler;
  }
  if (handler) handler(message);
  else std::fprintf(stderr, "kit: %s\n", ToUtf8(message).c_str());
}

std::wstring LastError() {
  std::lock_guard<std::mutex> lock(g_errorMutex);
  return g_lastError;
}

void ClearLastError() {
  std::lock_guard<std::mutex> lock(g_errorMutex);
  g_lastError.clear();
}

bool Notification::Is(std::wstring_view name) const { return EqualsNoCase(type, name); }

const std::wstring& Notification::SenderName() const {
  // A static empty string, so that a reference can still be returned when there is no sender.
  static const std::wstring empty;
  return sender ? sender->GetName() : empty;
}

bool Notification::From(std::wstring_view controlName) const {
  return sender && EqualsNoCase(sender->GetName(), controlName);
}

// Fails when there is no backend or the manager is already gone. The posted task checks the weak
// token again when it runs, so a manager destroyed in between never sees its task run.
bool UiPoster::Post(std::function<void()> task) const {
  if (!backend_ || alive_.expired()) return false;
  std::weak_ptr<int> alive = alive_;
  backend_->PostTask([alive, task = std::move(task)] {
    if (alive.lock()) task();
  });
  return true;
}

// The shared int only serves as a lifetime token that weak pointers watch; it dies with the
// manager.
PaintManager::PaintManager() : alive_(std::make_shared<int>(0)), scale_(g_scale) { g_managers.insert(this); }

PaintManager::~PaintManager() {
  // Destroys the tree while the manager is still whole and registered, so controls being reaped
  // still find the state they clear.
  ReleaseRoot();
  g_managers.erase(this);
}

void PaintManager::SetInstancePath(const std::wstring& path) { g_instancePath = path; }
const std::wstring& PaintManager::GetInstancePath() { return g_instancePath; }
void PaintManager::SetResourcePath(const std::wstring& path) { g_resourcePath = path; }
const std::wstring& PaintManager::GetResourcePath() { return g_resourcePath; }

void PaintManager::SetAllScale(int percent) {
  // Values outside 50..400 are ignored. The rest becomes the global scale and is applied to every
  // manager.
  if (percent < 50 || percent > 400) return;
  g_scale = percent;
  for (PaintManager* m : g_managers) m->SetScale(percent);
}

int PaintManager::GetGlobalScale() { return g_scale; }

void PaintManager::SetScale(int percent) {
  if (percent < 50 || percent > 400 || percent == scale_) return;
  // The window keeps its size in layout units.
  if (native_) {
    Size c = native_->ClientSize();
    Rect wr = native_->WindowRect();
    int ncx = wr.Width() - c.cx, ncy = wr.Height() - c.cy;
    // The new client size is computed before scale_ changes, because it divides by the old scale.
    // An 800×600 client at 100 becomes 1200×900 at 150, and the frame sizes ncx/ncy are added back
    // unscaled.
    int w = c.cx * percent / scale_, h = c.cy * percent / scale_;
    scale_ = percent;
    native_->SetWindowRect({wr.left, wr.top, wr.left + w + ncx, wr.top + h + ncy});
  } else {
    scale_ = percent;
  }
  NeedUpdate();
  Invalidate();
}

void PaintManager::Init(NativeWindow* native) { native_ = native; }

// Takes ownership of root and replaces, and destroys, any previous tree. Layout waits until the
// next LayoutIfNeeded.
bool PaintManager::AttachDialog(Control* root) {
  if (!root) return false;
  ReleaseRoot();
  root_.reset(root);
  root->SetManager(this, nullptr, true);
  NeedUpdate();
  return true;
}

void PaintManager::ReleaseRoot() {
  if (!root_) return;
  // root_ is already empty, and the name map cleared, while the old tree is destroyed. Every
  // pointer into that tree is then reset, and the timer list is dropped.
  std::unique_ptr<Control> old = std::move(root_);
  names_.clear();
  namesDirty_ = false;
  old.reset();
  if (cursorConfined_) ReleaseCursor();
  focus_ = hot_ = capture_ = pushed_ = editorOwner_ = tabAnchor_ = nullptr;
  captureConfined_ = false;
  timers_.clear();
}

void PaintManager::OnControlAttached(Control* control) {
  if (control->GetName().empty()) return;
  // Names are stored lower-cased, so FindControl matches without case.
  names_.emplace(ToLower(control->GetName()), control);
}

void PaintManager::OnControlRenamed(Control* control, const std::wstring& oldName) {
  // The old entry is removed only when it still points at this control. namesDirty_ makes the next
  // miss rebuild, in case another control carries the old name.
  if (!oldName.empty()) {
    auto it = names_.find(ToLower(oldName));
    if (it != names_.end() && it->second == control) {
      names_.erase(it);
      namesDirty_ = true;
    }
  }
  OnControlAttached(control);
}

void PaintManager::RebuildNames() const {
  // Called from const FindControl, so it updates the cached map. Only controls attached to this
  // manager are listed.
  namesDirty_ = false;
  names_.clear();
  if (!root_) return;
  root_->Visit([this](Control* c) {
    if (c->GetManager() == this && !c->GetName().empty()) names_.emplace(ToLower(c->GetName()), c);
    return true;
  });
}

Control* PaintManager::FindControl(std::wstring_view name) const {
  // A hit returns at once. A miss rebuilds the map only when it is dirty, so a clean miss costs a
  // single lookup.
  std::wstring key = ToLower(name);
  auto it = names_.find(key);
  if (it != names_.end()) return it->second;
  if (!namesDirty_) return nullptr;
  RebuildNames();
  it = names_.find(key);
  return it == names_.end() ? nullptr : it->second;
}

Control* PaintManager::FindSubControlByName(Control* parent, std::wstring_view name) const {
  return parent ? parent->FindSubControl(name) : nullptr;
}

Control* PaintManager::FindControlAt(Point pt) const {
  if (!root_) return nullptr;
  return root_->FindControlAt(pt);
}

// Clears every pointer the manager holds to a control that is leaving. Capture goes through
// SetCapture so the native capture and any cursor confinement are released too; the editor is
// hidden and the control's timers are killed.
void PaintManager::ReapControl(Control* control) {
  if (!control->GetName().empty()) {
    auto it = names_.find(ToLower(control->GetName()));
    if (it != names_.end() && it->second == control) {
      // Another control of the same name may still be attached: the map is rebuilt on the next miss.
      names_.erase(it);
      namesDirty_ = true;
    }
  }
  if (focus_ == control) {
    InvalidateFocusRing();
    focus_ = nullptr;
  }
  if (tabAnchor_ == control) tabAnchor_ = nullptr;
  if (hot_ == control) hot_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
  if (capture_ == control) SetCapture(nullptr);
  if (editorOwner_ == control) {
    editorOwner_ = nullptr;
    if (native_) native_->HideEditor();
  }
  KillTimers(control);
  // Queued notifications of a control that is gone lose their sender rather than point at freed memory.
  for (auto& n : queue_) {
    if (n.sender == control) n.sender = nullptr;
  }
}

void PaintManager::SetFocus(Control* control) {
  if (control == focus_) return;
  // Refuses a control that cannot take focus or is unreachable. nullptr clears the focus.
  if (control && (!control->IsFocusable() || !control->IsReachable())) return;
  Control* old = focus_;
  // The ring area is invalidated both before and after the change, so the old ring is erased and
  // the new one drawn.
  InvalidateFocusRing();
  focus_ = control;
  // Tab goes on from the control that had the focus last when nothing has it now.
  if (control) tabAnchor_ = nullptr;
  else if (old) tabAnchor_ = old;
  InvalidateFocusRing();
  // Kill-focus goes out first. Its handler may move the focus elsewhere, so set-focus is sent, and
  // the focus announced, only while control still holds it.
  if (old) {
    UiEvent e;
    e.type = UiEvent::kKillFocus;
    old->Event(e);
  }
  if (control && focus_ == control) {
    UiEvent e;
    e.type = UiEvent::kSetFocus;
    control->Event(e);
    if (focus_ == control) access::Announce(control, access::Event::kFocus);
  }
}

void PaintManager::SetCapture(Control* control, bool confine) {
  // Any previous confinement is always released first, so a new capture never inherits the old
  // bounds.
  if (captureConfined_) {
    captureConfined_ = false;
    ReleaseCursor();
  }
  capture_ = control;
  if (native_) native_->SetCapture(control != nullptr);
  if (control && confine) {
    ConfineCursor(control->GetPos());
    captureConfined_ = true;
  }
}

void PaintManager::ConfineCursor(const Rect& client) {
  cursorConfined_ = true;
  if (native_) native_->ConfineCursor(&client);
}

void PaintManager::ReleaseCursor() {
  cursorConfined_ = false;
  if (native_) native_->ConfineCursor(nullptr);
}

void PaintManager::SetCursorPos(Point client) {
  if (native_) native_->SetCursorPos(client);
}

// ---- keyboard

std::vector<Control*> PaintManager::TabOrder() const {
  // A tab stop here must belong to this manager, be a tab stop, have a non-empty position and be
  // reachable; MoveFocus repeats the same test.
  std::vector<Control*> order;
  if (!root_) return order;
  root_->Visit([&](Control* c) {
    if (c->GetManager() == this && c->IsTabStop() && !c->GetPos().Empty() && c->IsReachable()) order.push_back(c);
    return true;
  });
  return order;
}

bool PaintManager::MoveFocus(bool forward) {
  // Lays out first so that positions, and with them the empty-position test, are current.
  LayoutIfNeeded();
  if (!root_) return false;
  // Starts from the focused control or, when nothing is focused, from the tab anchor left by
  // SetFocus.
  Control* from = focus_ ? focus_ : tabAnchor_;
  // The tab stops in layout order, and where `from` stands among them (it may no longer be one itself:
  // hidden or disabled since).
  std::vector<Control*> order;
  int fromPos = -1;
  bool fromIsStop = false;
  root_->Visit([&](Control* c) {
    bool stop = c->GetManager() == this && c->IsTabStop() && !c->GetPos().Empty() && c->IsReachable();
    if (c == from) {
      fromPos = static_cast<int>(order.size());
      fromIsStop = stop;
    }
    if (stop) order.push_back(c);
    return true;
  });
  if (order.empty()) return false;
  const int n = static_cast<int>(order.size());
  int next;
  // fromPos counts the stops before `from`. With stops A, C and a hidden B as `from`, fromPos is
  // 1: forward lands on C, since B is not a stop, and backward on A.
  if (fromPos < 0) next = forward ? 0 : n - 1;
  else if (forward) next = fromIsStop ? fromPos + 1 : fromPos;
  else next = fromPos - 1;
  // Wraps both ways: with n = 3, next = -1 gives (-1 % 3 + 3) % 3 = 2, and next = 3 gives 0.
  next = (next % n + n) % n;
  // Tab navigation shows the ring; a mouse press hides it again in OnMouseInput.
  ShowFocusRing(true);
  SetFocus(order[static_cast<std::size_t>(next)]);
  return focus_ != nullptr;
}

void PaintManager::ShowFocusRing(bool show) {
  if (focusRing_ == show) return;
  InvalidateFocusRing();
  focusRing_ = show;
  InvalidateFocusRing();
}

Rect PaintManager::GetFocusRingRect() const {
  if (!IsFocusRingShown()) return {};
  const Rect& p = focus_->GetPos();
  if (p.Empty()) return {};
  // The ring sits 2 scaled pixels outside the control. No ring while it is hidden or the control
  // has no area.
  int d = Scale(2);
  return {p.left - d, p.top - d, p.right + d, p.bottom + d};
}

void PaintManager::InvalidateFocusRing() {
  Rect r = GetFocusRingRect();
  // One extra pixel on every side, so the edges of the border are repainted.
  if (!r.Empty()) Invalidate({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
}

bool PaintManager::OnKey(const KeyInput& in) {
  // Tab without Ctrl or Alt moves the focus, backwards with Shift. Its release and character are
  // also reported handled, so no control sees them.
  if (in.key == key::kTab && !(in.modifiers & (mod::kControl | mod::kAlt))) {
    if (in.action == KeyAction::kDown) MoveFocus(!(in.modifiers & mod::kShift));
    return true;  // the key, its release and its character
  }
  Control* target = focus_;
  if (!target) return false;
  UiEvent e;
  e.type = in.action == KeyAction::kDown ? UiEvent::kKeyDown : in.action == KeyAction::kUp ? UiEvent::kKeyUp : UiEvent::kChar;
  e.wParam = in.key;
  e.modifiers = in.modifiers;
  target->Event(e);
  // Handled unless the focused control marks the event unhandled. With no focus, keys are not
  // handled at all.
  return !e.unhandled;
}

void PaintManager::AddNotifier(INotifyUI* listener) {
  // Null and duplicate listeners are ignored, so each listener is notified at most once.
  if (!listener) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void PaintManager::RemoveNotifier(INotifyUI* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::uint64_t PaintManager::Now() const {
  Backend* b = CurrentBackend();
  // 0 when there is no backend.
  return b ? b->TickMs() : 0;
}

void PaintManager::SendNotify(Control* sender, std::wstring_view type, std::uintptr_t wParam, std::intptr_t lParam,
                              bool async) {
  Notification n;
  n.type = type;
  n.sender = sender;
  n.wParam = wParam;
  n.lParam = lParam;
  SendNotify(std::move(n), async);
}

void PaintManager::SendNotify(Notification msg, bool async) {
  // The pointer position and time are stamped at send time, so a queued notification carries them
  // from when it was made, not from when it is delivered.
  msg.ptMouse = mouse_;
  msg.timestamp = Now();
  if (async) {
    queue_.push_back(std::move(msg));
    ScheduleFlush();
    return;
  }
  Deliver(msg);
}

void PaintManager::Deliver(Notification& msg) {
  // A listener may add or remove listeners while it runs: work on a copy, skip the ones removed meanwhile.
  std::vector<INotifyUI*> snapshot = listeners_;
  // Lets the loop notice that a listener destroyed the manager, whose members must not be touched
  // after that.
  std::weak_ptr<int> alive = alive_;
  for (INotifyUI* l : snapshot) {
    if (alive.expired()) return;  // a listener destroyed the window
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    l->Notify(msg);
  }
}

void PaintManager::ScheduleFlush() {
  // Only one flush is posted at a time. Without a backend nothing is posted, and the queue waits
  // for a later flush.
  if (flushScheduled_) return;
  Backend* b = CurrentBackend();
  if (!b) return;
  flushScheduled_ = true;
  Poster().Post([this] {
    flushScheduled_ = false;
    FlushQueuedNotifications();
  });
}

void PaintManager::FlushQueuedNotifications() {
  std::weak_ptr<int> alive = alive_;
  // Notifications queued while these are delivered join the end of the queue and go out in the same pass.
  // Each one leaves the queue before it is delivered, so a handler that runs a nested loop (a modal
  // dialog) does not hold the rest back: that loop delivers them, in order, while the dialog is open.
  while (!queue_.empty()) {
    Notification n = std::move(queue_.front());
    queue_.pop_front();
    // Should this one's handler run a nested loop, a flush is waiting there for the ones behind it.
    if (!queue_.empty()) ScheduleFlush();
    Deliver(n);
    if (alive.expired()) return;
  }
}

bool PaintManager::SetTimer(Control* control, std::uint32_t id, std::uint32_t ms) {
  // Needs a native window. The same control and id re-arm the existing native timer with the new
  // interval.
  if (!control || !native_) return false;
  for (auto& t : timers_) {
    if (t.control == control && t.localId == id) {
      native_->SetTimer(t.nativeId, ms);
      return true;
    }
  }
  // Native ids come from one counter per manager, so equal local ids of different controls never
  // collide.
  Timer t{control, id, nextTimerId_++};
  timers_.push_back(t);
  native_->SetTimer(t.nativeId, ms);
  return true;
}

bool PaintManager::KillTimer(Control* control, std::uint32_t id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->control == control && it->localId == id) {
      if (native_) native_->KillTimer(it->nativeId);
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

void PaintManager::KillTimers(Control* control) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->control == control) {
      if (native_) native_->KillTimer(it->nativeId);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintManager::OnTimer(std::uint32_t id) {
  // Maps the native id back to its control and local id, so the control sees its own timer number.
  for (auto& t : timers_) {
    if (t.nativeId == id) {
      UiEvent e;
      e.type = UiEvent::kTimer;
      e.wParam = t.localId;
      t.control->Event(e);
      return;
    }
  }
}

UiPoster PaintManager::Poster() const {
  // The poster holds only a weak token and the current backend, so it can outlive the manager.
  UiPoster p;
  p.alive_ = alive_;
  p.backend_ = CurrentBackend();
  return p;
}

// ---- fonts

void PaintManager::AddFont(int id, const FontSpec& font, bool shared) {
  // Ids outside 0..1000 are ignored. Shared fonts go to the process-wide map, where any manager
  // can find them.
  if (id < 0 || id > 1000) return;
  if (shared) g_sharedFonts[id] = font;
  else fonts_[id] = font;
  Invalidate();
}

std::optional<FontSpec> PaintManager::GetFontInfo(int id) const {
  // A window's own font shadows a shared font of the same id.
  if (auto it = fonts_.find(id); it != fonts_.end()) return it->second;
  if (auto it = g_sharedFonts.find(id); it != g_sharedFonts.end()) return it->second;
  return std::nullopt;
}

int PaintManager::GetCustomFontCount() const {
  // One past the highest id of either map: own ids {0, 3} and shared {7} give 8.
  int n = fonts_.empty() ? 0 : fonts_.rbegin()->first + 1;
  int s = g_sharedFonts.empty() ? 0 : g_sharedFonts.rbegin()->first + 1;
  return std::max(n, s);
}

void PaintManager::SetDefaultFont(const FontSpec& font, bool shared) {
  if (shared) g_sharedDefaultFont = font;
  else defaultFont_ = font;
  Invalidate();
}

bool PaintManager::ReplaceFontFace(int id, const std::wstring& face) {
  auto font = GetFontInfo(id);
  if (!font) return false;
  font->face = face;
  // The edited copy is stored as this window's own font, so a shared font stays unchanged for
  // other windows.
  AddFont(id, *font, false);
  return true;
}

FontSpec PaintManager::GetDefaultFontInfo() const {
  if (defaultFont_) return *defaultFont_;
  if (g_sharedDefaultFont) return *g_sharedDefaultFont;
  return FontSpec{};
}

FontSpec PaintManager::ResolveFont(int id) const {
  FontSpec f = GetFontInfo(id).value_or(GetDefaultFontInfo());
  // Size is scaled to this window. The language face replaces the font's face unless keepOwnFaces_
  // is set.
  f.size = Scale(f.size);
  if (!keepOwnFaces_ && !g_languageFace.empty()) f.face = g_languageFace;
  return f;
}

void PaintManager::SetLanguageFace(const std::wstring& face) {
  if (face == g_languageFace) return;
  g_languageFace = face;
  // A face change alters text metrics, so every window lays out again.
  for (PaintManager* pm : g_managers) pm->NeedUpdate();
}

const std::wstring& PaintManager::GetLanguageFace() { return g_languageFace; }

void PaintManager::ClearSharedResources() {
  // Clears only the shared tables; each manager keeps its own fonts, styles and defaults.
  g_sharedFonts.clear();
  g_sharedDefaultFont.reset();
  g_sharedDefaults.clear();
  g_sharedStyles.clear();
  g_languageFace.clear();
}

void PaintManager::AddDefaultAttributeList(std::wstring_view className, std::wstring_view list, bool shared) {
  (shared ? g_sharedDefaults : defaults_)[ToLower(className)] = std::wstring(list);
}

std::wstring PaintManager::GetDefaultAttributeList(std::wstring_view className) const {
  std::wstring key = ToLower(className);
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  if (auto it = g_sharedDefaults.find(key); it != g_sharedDefaults.end()) return it->second;
  return {};
}

void PaintManager::AddStyle(std::wstring_view name, std::wstring_view value, bool shared) {
  (shared ? g_sharedStyles : styles_)[ToLower(name)] = std::wstring(value);
}

std::wstring PaintManager::GetStyle(std::wstring_view name) const {
  std::wstring key = ToLower(name);
  if (auto it = styles_.find(key); it != styles_.end()) return it->second;
  if (auto it = g_sharedStyles.find(key); it != g_sharedStyles.end()) return it->second;
  return {};
}

// ---- layout and paint

void PaintManager::NeedUpdate() {
  // Layout itself is lazy: LayoutIfNeeded runs it from Paint, OnMouse or MoveFocus. Here the whole
  // client is only marked for repaint.
  needUpdate_ = true;
  if (native_) native_->Invalidate({0, 0, client_.cx, client_.cy});
}

void PaintManager::Invalidate(const Rect& rc) {
  // Empty rectangles are ignored, as is everything before Init gives a native window.
  if (native_ && !rc.Empty()) native_->Invalidate(rc);
}

void PaintManager::Invalidate() { Invalidate({0, 0, client_.cx, client_.cy}); }

void PaintManager::LayoutIfNeeded() {
  if (!root_ || !needUpdate_) return;
  needUpdate_ = false;
  // Containers place their children on every call, changed or not.
  root_->SetPos({0, 0, client_.cx, client_.cy});
  firstLayoutDone_ = true;
}

void PaintManager::Paint(Canvas& canvas, const Rect& dirty) {
  LayoutIfNeeded();
  if (!root_ || !root_->IsVisible()) return;
  // The clip is pushed before painting and popped after the focus ring, keeping the canvas
  // balanced.
  canvas.PushClip(dirty);
  root_->DoPaint(canvas, dirty);
  // The focus ring goes over everything, so that no neighbour hides it.
  if (IsFocusRingShown() && focus_->IsReachable()) {
    Rect ring = GetFocusRingRect();
    // Drawn after the tree, at least 1 pixel wide even at small scales.
    if (!ring.Intersect(dirty).Empty()) canvas.DrawBorder(ring, focusRingColor_, std::max(1, Scale(2)), {});
  }
  canvas.PopClip();
}

void PaintManager::OnResize(Size client) {
  client_ = client;
  NeedUpdate();
}

void PaintManager::SetHotControl(Control* control, Point pt) {
  if (control == hot_) return;
  Control* old = hot_;
  hot_ = control;
  // Leave goes to the old control before enter goes to the new one. The enter event is sent only
  // if the leave handler did not change the hot control.
  if (old) {
    UiEvent e;
    e.type = UiEvent::kMouseLeave;
    e.pt = pt;
    old->Event(e);
  }
  if (control && hot_ == control) {
    UiEvent e;
    e.type = UiEvent::kMouseEnter;
    e.pt = pt;
    control->Event(e);
    // A handler may have removed the control (it is then no longer hot).
    if (native_ && hot_ == control) {
      native_->SetCursor(control->GetCursor());
      const std::wstring tip = control->ShownToolTip();
      if (!tip.empty()) native_->ShowTooltip(tip, control->GetPos());
      else native_->HideTooltip();
    }
  } else if (native_) {
    native_->SetCursor(Cursor::kArrow);
    native_->HideTooltip();
  }
}

void PaintManager::OnMouse(const MouseInput& in) {
  LayoutIfNeeded();
  mouse_ = in.pt;
  std::weak_ptr<int> alive = alive_;
  if (in.action == MouseAction::kLeave) {
    // While a control holds the capture, a pointer leaving the window does not clear the hot
    // control.
    if (!capture_) SetHotControl(nullptr, in.pt);
    return;
  }
  MouseInput clamped = in;
  if (capture_ && captureConfined_) {
    // A confined drag reports the control's edge for a pointer past it (the system may lag behind).
    const Rect& r = capture_->GetPos();
    // A confined drag reports the control's edge: with r = {10, 10, 110, 30}, x = 200 becomes 109.
    // std::max keeps the range valid for an empty rectangle.
    clamped.pt.x = std::clamp(in.pt.x, r.left, std::max(r.left, r.right - 1));
    clamped.pt.y = std::clamp(in.pt.y, r.top, std::max(r.top, r.bottom - 1));
    mouse_ = clamped.pt;
  }
  OnMouseInput(clamped, alive);
}

void PaintManager::OnMouseInput(const MouseInput& in, const std::weak_ptr<int>& alive) {
  Control* target = capture_ ? capture_ : FindControlAt(in.pt);
  // Disabled controls (or inside disabled parents) take no input.
  if (target && !target->IsReachable() && target != capture_) target = nullptr;
  if (in.action == MouseAction::kMove) {
    // While capturing, hover does not move to other controls.
    if (!capture_) SetHotControl(target, in.pt);
    if (target) {
      UiEvent e;
      e.type = UiEvent::kMouseMove;
      e.pt = in.pt;
      e.modifiers = in.modifiers;
      target->Event(e);
    }
    return;
  }
  if (in.action == MouseAction::kDown) ShowFocusRing(false);  // the mouse is in use: no ring until Tab
  if (!target) {
    // A press on nothing takes the focus away.
    if (in.action == MouseAction::kDown && focus_) SetFocus(nullptr);
    return;
  }
  UiEvent e;
  e.pt = in.pt;
  e.modifiers = in.modifiers;
  switch (in.action) {
    case MouseAction::kDown:
      if (in.button == MouseButton::kRight) {
        e.type = UiEvent::kRightButtonDown;
      } else {
        e.type = UiEvent::kButtonDown;
        // A press focuses the control (or the list or combo around the row) that takes the focus.
        Control* focusable = target;
        while (focusable && !focusable->IsFocusable()) focusable = focusable->GetParent();
        if (focus_ != focusable) SetFocus(focusable && focusable->IsReachable() ? focusable : nullptr);
        // A focus handler may have destroyed the window, and pushed_ must not be written then.
        if (!alive.lock()) return;
        pushed_ = target;
      }
      break;
    case MouseAction::kUp:
      e.type = in.button == MouseButton::kRight ? UiEvent::kRightButtonUp : UiEvent::kButtonUp;
      // A left release goes to the control that got the press, even if the pointer has moved off
      // it, unless a capture already chose the target.
      if (in.button != MouseButton::kRight && pushed_ && !capture_) target = pushed_;
      pushed_ = nullptr;
      break;
    case MouseAction::kDoubleClick:
      e.type = UiEvent::kDoubleClick;
      break;
    case MouseAction::kWheel:
      e.type = UiEvent::kWheel;
      e.wheelDelta = in.wheelDelta;
      break;
    default:
      return;
  }
  target->Event(e);
}

void PaintManager::OnFocus(bool gained) {
  if (!gained) {
    // The window lost the focus, so no control stays hot.
    if (hot_) SetHotControl(nullptr, mouse_);
  }
}

void PaintManager::OnCaptureLost() {
  if (capture_) {
    Control* c = capture_;
    // The capture is cleared before the event, so the handler sees no capture. The synthetic
    // button-up lets a drag end cleanly.
    capture_ = nullptr;
    if (captureConfined_) {
      captureConfined_ = false;
      ReleaseCursor();
    }
    UiEvent e;
    e.type = UiEvent::kButtonUp;
    e.pt = mouse_;
    c->Event(e);
  }
}

HitArea PaintManager::HitTest(Point pt) const {
  Size c = client_;
  Rect sb{Scale(sizeBox_.left), Scale(sizeBox_.top), Scale(sizeBox_.right), Scale(sizeBox_.bottom)};
  // The resize borders are scaled sizeBox_ widths. With a 400-wide client and a 4-pixel border, x
  // = 397 is on the right edge, since 397 >= 396.
  bool l = pt.x < sb.left, r = pt.x >= c.cx - sb.right, t = pt.y < sb.top, b = pt.y >= c.cy - sb.bottom;
  // Corners are tested before edges, so a point in both bands resizes diagonally.
  if (t && l) return HitArea::kTopLeft;
  if (t && r) return HitArea::kTopRight;
  if (b && l) return HitArea::kBottomLeft;
  if (b && r) return HitArea::kBottomRight;
  if (l) return HitArea::kLeft;
  if (r) return HitArea::kRight;
  if (t) return HitArea::kTop;
  if (b) return HitArea::kBottom;
  // The caption band: a point there drags the window unless a control that takes input is under it.
  Rect cap{Scale(caption_.left), Scale(caption_.top), c.cx - Scale(caption_.right),
           caption_.bottom ? Scale(caption_.bottom) : 0};
  if (cap.Contains(pt)) {
    Control* hit = FindControlAt(pt);
    // The root never counts as interactive. Any other control counts if it takes the focus or
    // shows a cursor other than the arrow.
    bool interactive = hit && hit != root_.get() && (hit->IsFocusable() || hit->GetCursor() != Cursor::kArrow);
    return interactive ? HitArea::kClient : HitArea::kCaption;
  }
  return HitArea::kClient;
}

void PaintManager::ShowEditor(Control* owner, const EditorRequest& request) {
  // One editor owner at a time. A later call replaces the owner.
  editorOwner_ = owner;
  if (native_) native_->ShowEditor(request);
}

void PaintManager::HideEditor(Control* owner) {
  // Only the current owner can hide the editor, so a stale control cannot close another control's
  // editor.
  if (editorOwner_ != owner) return;
  editorOwner_ = nullptr;
  if (native_) native_->HideEditor();
}

void PaintManager::OnEditorTextChanged(const std::wstring& text) {
  // Editor text is forwarded only when the owner is an Edit; other owners receive nothing.
  if (auto* e = dynamic_cast<Edit*>(editorOwner_)) e->OnEditorText(text);
}

void PaintManager::OnEditorClosed(const std::wstring& text, bool cancelled) {
  if (auto* e = dynamic_cast<Edit*>(editorOwner_)) e->OnEditorClosed(text, cancelled);
}

}  // namespace kit
