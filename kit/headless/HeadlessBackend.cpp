/*
 * Provides a backend with no screen for tests. RecordingCanvas logs each drawing call as a DrawOp
 * together with the clip in force, HeadlessWindow keeps window state in fields and passes injected
 * input to its WindowEvents, and HeadlessBackend owns the windows, a queue of messages and tasks,
 * timers on a virtual clock, and scripts for modal runs. Posted work runs only when a test pumps,
 * through Pump, PumpUntil, AdvanceTime, RunMessageLoop or RunModalLoop. The queue and live_ are
 * guarded by mutex_, so other threads may post. Destroyed windows are parked in graveyard_ rather
 * than freed at once, because one may still be running a handler.
 */
#include "kit/headless/HeadlessBackend.h"

#include <algorithm>

#include "kit/ImageDesc.h"
#include "kit/Messages.h"
#include "kit/Strings.h"
#include "kit/Window.h"

namespace kit::headless {

// ---------------------------------------------------------------- RecordingCanvas

Rect RecordingCanvas::Clip() const { return clips_.empty() ? Rect{-100000, -100000, 100000, 100000} : clips_.back(); }

namespace {
// Fills in the fields every op shares. Callers add the fields that belong to one kind.
DrawOp MakeOp(DrawOp::Kind kind, const Rect& rc, Color color, const Rect& clip) {
  DrawOp op;
  op.kind = kind;
  op.rect = rc;
  op.color = color;
  op.clip = clip;
  return op;
}
}  // namespace

void RecordingCanvas::FillRect(const Rect& rc, Color color) { ops.push_back(MakeOp(DrawOp::kFill, rc, color, Clip())); }

void RecordingCanvas::FillGradient(const Rect& rc, Color from, Color to, bool) {
  (void)to;
  // A gradient is recorded with its start colour only. The end colour and direction are dropped.
  ops.push_back(MakeOp(DrawOp::kGradient, rc, from, Clip()));
}

void RecordingCanvas::DrawBorder(const Rect& rc, Color color, int, Size) {
  // Border width and corner size are not recorded.
  ops.push_back(MakeOp(DrawOp::kBorder, rc, color, Clip()));
}

void RecordingCanvas::DrawLine(Point from, Point to, Color color, int) {
  // The line is stored in the rect fields: left and top hold `from`, right and bottom hold `to`.
  // The rect may therefore be unordered or Empty().
  ops.push_back(MakeOp(DrawOp::kLine, {from.x, from.y, to.x, to.y}, color, Clip()));
}

void RecordingCanvas::DrawImage(const Rect& dest, const ImageDraw& image) {
  // Only the path (in text), the frame and the fade are kept. Source, corners, mask and tiling are
  // not.
  DrawOp op = MakeOp(DrawOp::kImage, dest, 0, Clip());
  op.text = image.path;
  op.frame = image.frame;
  op.fade = image.fade;
  ops.push_back(std::move(op));
}

void RecordingCanvas::DrawText(const Rect& rc, const std::wstring& text, const FontSpec& font, Color color,
                               std::uint32_t) {
  DrawOp op = MakeOp(DrawOp::kText, rc, color, Clip());
  op.text = text;
  op.font = font;
  ops.push_back(std::move(op));
}

void RecordingCanvas::PushClip(const Rect& rc) {
  // Each pushed clip is intersected with the one below it, so a pop restores the outer clip.
  // maxDepth_ records the deepest nesting reached.
  clips_.push_back(clips_.empty() ? rc : clips_.back().Intersect(rc));
  maxDepth_ = std::max(maxDepth_, clips_.size());
}
void RecordingCanvas::PopClip() {
  // Popping an empty stack does nothing, and Clip then falls back to its wide default rectangle.
  if (!clips_.empty()) clips_.pop_back();
}

// ---------------------------------------------------------------- HeadlessWindow

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, const WindowParams& params, WindowEvents& events,
                               NativeHandle handle)
    : backend_(backend), params_(params), events_(events), handle_(handle), title_(params.title) {
  // An empty requested rectangle becomes 800x600 at the origin.
  rect_ = params.rect.Empty() ? Rect{0, 0, 800, 600} : params.rect;
  visible_ = params.visible;
}

Window* HeadlessWindow::KitWindow() { return dynamic_cast<Window*>(&events_); }

void HeadlessWindow::Show(ShowMode mode) {
  switch (mode) {
    case ShowMode::kHide: visible_ = false; break;
    case ShowMode::kMinimize: visible_ = true; minimized_ = true; break;
    case ShowMode::kRestore: minimized_ = false; visible_ = true; break;
    // Every other mode shows the window and clears minimized_. Activation is not modelled.
    default: visible_ = true; minimized_ = false; break;
  }
}

// Destroy goes through the backend, so owned windows, timers and the lookup maps are cleaned up
// together.
void HeadlessWindow::Destroy() { backend_.DestroyWindow(this); }

void HeadlessWindow::SetWindowRect(const Rect& screen) {
  Size old = ClientSize();
  rect_ = screen;
  // OnResize is sent only when the client size actually changes, and never to a destroyed window.
  if (ClientSize() != old && !destroyed_) events_.OnResize(ClientSize());
}

void HeadlessWindow::Invalidate(const Rect& client) {
  (void)client;
  // Only the count is kept; the invalidated rectangle is ignored.
  ++invalidations_;
}

void HeadlessWindow::SetTimer(std::uint32_t id, std::uint32_t ms) {
  KillTimer(id);
  // Setting an existing id replaces that timer. A 0 ms interval becomes 1, because `due +=
  // interval` in AdvanceTime would otherwise never move past the target. The first firing is due
  // at now_ + ms.
  if (ms == 0) ms = 1;
  backend_.timers_.push_back({handle_, id, ms, backend_.now_ + ms});
}

void HeadlessWindow::KillTimer(std::uint32_t id) {
  auto& t = backend_.timers_;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const auto& e) { return e.window == handle_ && e.id == id; }), t.end());
}

void HeadlessWindow::ShowEditor(const EditorRequest& request) {
  editorActive_ = true;
  // The request is stored so that TypeInEditor and SetEditorText can enforce its limits.
  editor_ = request;
  editorText_ = request.text;
}

void HeadlessWindow::HideEditor() { editorActive_ = false; }

void HeadlessWindow::ShowTooltip(const std::wstring& text, const Rect& client) {
  (void)client;
  tooltip_ = text;
}

std::intptr_t HeadlessWindow::SendRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  std::intptr_t result = 0;
  // destroyed_ is checked before and after the hook, because the hook itself may destroy the
  // window.
  if (destroyed_) return 0;
  if (events_.OnRawMessage(msg, wParam, lParam, result)) return result;
  if (destroyed_) return 0;
  // The system's default handling of the few messages that mean something here.
  if (msg == msg::kClose) {
    events_.OnCloseRequest();
  } else if (msg == msg::kSysCommand) {
    // As the system does, the low four bits of the command are masked off before comparing.
    if ((wParam & 0xFFF0) == msg::kScMinimize) Show(ShowMode::kMinimize);
    else if ((wParam & 0xFFF0) == msg::kScRestore) Show(ShowMode::kRestore);
    else if ((wParam & 0xFFF0) == msg::kScClose) events_.OnCloseRequest();
  }
  return 0;
}

void HeadlessWindow::ConfineCursor(const Rect* client) {
  if (client) confine_ = *client;
  else confine_.reset();
}

void HeadlessWindow::InjectMouse(const MouseInput& input) {
  // A disabled window, such as the owner during ShowModal, gets no input.
  if (destroyed_ || !enabled_) return;
  MouseInput in = input;
  if (confine_ && !confine_->Empty()) {
    // The point is clamped to the last pixel inside the half-open rectangle. For example, with
    // confine {10,10,110,60}, the point (200,5) becomes (109,10). An empty rectangle confines
    // nothing.
    in.pt.x = std::clamp(in.pt.x, confine_->left, confine_->right - 1);
    in.pt.y = std::clamp(in.pt.y, confine_->top, confine_->bottom - 1);
  }
  // Leave events carry no position, so they do not move cursorPos_.
  if (in.action != MouseAction::kLeave) cursorPos_ = in.pt;
  events_.OnMouse(in);
}

void HeadlessWindow::InjectKey(const KeyInput& input) {
  if (!destroyed_ && enabled_) events_.OnKey(input);
}

bool HeadlessWindow::TypeInEditor(std::wstring_view chars) {
  // With no editor, or a read-only one, the whole string is refused and the result is false.
  if (!editorActive_ || editor_.readOnly) return false;
  for (wchar_t c : chars) {
    // Checked for each character, because OnEditorTextChanged may hide the editor.
    if (!editorActive_) return false;  // a handler may have moved the focus
    if (editor_.numberOnly && (c < L'0' || c > L'9')) continue;  // the edit box refuses it
    // Refused characters are skipped, not stopped at. For example, with maxLength 3 and text "ab",
    // typing "cde" gives "abc" and one change event.
    if (editor_.maxLength > 0 && static_cast<int>(editorText_.size()) >= editor_.maxLength) continue;
    editorText_.push_back(c);
    // The handler gets a copy, so the argument stays stable if the handler calls SetEditorText.
    std::wstring now = editorText_;
    events_.OnEditorTextChanged(now);
  }
  return true;
}

bool HeadlessWindow::SetEditorText(std::wstring_view text) {
  if (!editorActive_ || editor_.readOnly) return false;
  editorText_ = text;
  std::wstring now = editorText_;
  events_.OnEditorTextChanged(now);
  return true;
}

bool HeadlessWindow::CloseEditor(bool cancelled) {
  if (!editorActive_) return false;
  // The editor is marked inactive before the event, so the handler may open a new one.
  editorActive_ = false;
  std::wstring text = editorText_;
  events_.OnEditorClosed(text, cancelled);
  return true;
}

RecordingCanvas HeadlessWindow::Paint() {
  RecordingCanvas canvas;
  // The dirty area covers the width and height of rect_, starting at the origin.
  if (!destroyed_) events_.OnPaint(canvas, {0, 0, rect_.Width(), rect_.Height()});
  return canvas;
}

// ---------------------------------------------------------------- HeadlessBackend

HeadlessBackend::HeadlessBackend() { InstallBackend(this); }

HeadlessBackend::~HeadlessBackend() {
  // Windows left open go down in reverse creation order, as at process end.
  while (!order_.empty()) {
    auto it = windows_.find(order_.back());
    // Handles with no window left are dropped. DestroyWindow removes each handle it destroys from
    // order_, so the loop always moves on.
    if (it == windows_.end()) {
      order_.pop_back();
      continue;
    }
    DestroyWindow(it->second.get());
  }
  graveyard_.clear();
  // The backend is uninstalled only if it is still the current one.
  if (CurrentBackend() == this) InstallBackend(nullptr);
}

NativeWindow* HeadlessBackend::CreateNativeWindow(const WindowParams& params, WindowEvents& events) {
  // Handles are counter values cast to pointers and used only as keys.
  NativeHandle h = reinterpret_cast<NativeHandle>(nextHandle_);
  nextHandle_ += 4;
  auto w = std::make_unique<HeadlessWindow>(*this, params, events, h);
  HeadlessWindow* raw = w.get();
  windows_[h] = std::move(w);
  order_.push_back(h);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle goes into live_ before OnNativeCreated, so messages posted during creation are
    // accepted.
    live_.push_back(h);
  }
  if (!events.OnNativeCreated(*raw)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      live_.erase(std::remove(live_.begin(), live_.end(), h), live_.end());
    }
    // The window may already have been destroyed during OnNativeCreated. Otherwise it is removed
    // here without OnNativeDestroyed, because the window object has already reset itself.
    if (!raw->destroyed_) {
      raw->destroyed_ = true;
      timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.window == h; }),
                    timers_.end());
      order_.erase(std::remove(order_.begin(), order_.end(), h), order_.end());
      auto it = windows_.find(h);
      if (it != windows_.end()) {
        graveyard_.push_back(std::move(it->second));
        windows_.erase(it);
      }
    }
    return nullptr;
  }
  return raw;
}

void HeadlessBackend::DestroyWindow(HeadlessWindow* w) {
  if (!w || w->destroyed_) return;
  // destroyed_ is set first, so recursive calls and handlers see the window as gone.
  w->destroyed_ = true;
  NativeHandle h = w->handle_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(std::remove(live_.begin(), live_.end(), h), live_.end());
  }
  // Owned windows go first, as the system does.
  std::vector<NativeHandle> owned;
  // Owned windows are collected first and then destroyed newest first. The recursion also takes
  // their own owned windows down.
  for (NativeHandle o : order_) {
    auto it = windows_.find(o);
    if (it != windows_.end() && it->second->params_.owner == h) owned.push_back(o);
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    auto f = windows_.find(*it);
    if (f != windows_.end()) DestroyWindow(f->second.get());
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.window == h; }),
                timers_.end());
  order_.erase(std::remove(order_.begin(), order_.end(), h), order_.end());
  auto it = windows_.find(h);
  std::unique_ptr<HeadlessWindow> keep;
  if (it != windows_.end()) {
    keep = std::move(it->second);
    windows_.erase(it);
  }
  // The window is removed from every map before OnNativeDestroyed, so Find and PostWindowMessage
  // already treat it as gone during the final message.
  w->events_.OnNativeDestroyed();
  // The object may still be on the call stack (Destroy called from its own handler): free it later.
  if (keep) graveyard_.push_back(std::move(keep));
}

bool HeadlessBackend::PostWindowMessage(NativeHandle window, std::uint32_t msg, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A window that is gone takes no more messages (checked again at delivery).
    if (std::find(live_.begin(), live_.end(), window) == live_.end()) return false;
    Item item;
    item.window = window;
    item.msg = msg;
    item.wParam = wParam;
    item.lParam = lParam;
    queue_.push_back(std::move(item));
  }
  // Wakes a PumpUntil that is waiting for the queue.
  cv_.notify_all();
  return true;
}

void HeadlessBackend::PostTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Item item;
    // A task has no window, so it runs whatever windows exist.
    item.task = std::move(task);
    queue_.push_back(std::move(item));
  }
  cv_.notify_all();
}

void HeadlessBackend::Deliver(HeadlessWindow* w, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  w->SendRawMessage(msg, wParam, lParam);
}

bool HeadlessBackend::PumpOne() {
  Item item;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    // The item is taken under the lock but run outside it, so handlers can post without
    // deadlocking.
    item = std::move(queue_.front());
    queue_.pop_front();
  }
  if (item.task) {
    item.task();
  } else if (auto it = windows_.find(item.window); it != windows_.end() && !it->second->destroyed_) {
    Deliver(it->second.get(), item.msg, item.wParam, item.lParam);
  }
  return true;
}

std::size_t HeadlessBackend::Pump(std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && PumpOne()) ++n;
  return n;
}

bool HeadlessBackend::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    Pump();
    // done is checked only after pumping. Each post wakes the wait and starts another round.
    if (done()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait ends early only when something is queued. At the deadline, whatever is queued is
    // pumped once more before done() gives the answer.
    if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
      lock.unlock();
      Pump();
      return done();
    }
  }
}

void HeadlessBackend::AdvanceTime(std::uint64_t ms) {
  std::uint64_t target = now_ + ms;
  while (true) {
    // Timers fire in order of due time; among equal due times, the first in timers_ fires first.
    // For example, a 30 ms timer set at 0 followed by AdvanceTime(100) fires at 30, 60 and 90,
    // leaving now_ at 100 and the next firing due at 120.
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    if (next == timers_.end() || next->due > target) break;
    // The clock moves to the firing time, so timers set by the handler are scheduled from that
    // moment.
    now_ = std::max(now_, next->due);
    next->due += next->interval;
    NativeHandle h = next->window;
    std::uint32_t id = next->id;
    if (auto it = windows_.find(h); it != windows_.end() && !it->second->destroyed_) it->second->events_.OnTimer(id);
    // Work posted by the timer handler runs before the next firing.
    Pump();
  }
  now_ = target;
}

int HeadlessBackend::RunMessageLoop() {
  while (!quit_) {
    if (!PumpOne()) return -1;  // nothing left to do and no quit: a test would otherwise hang here
  }
  // quit_ is reset so the next run loop starts fresh, and the code given to PostQuit is returned.
  quit_ = false;
  return quitCode_;
}

void HeadlessBackend::PostQuit(int exitCode) {
  quit_ = true;
  quitCode_ = exitCode;
}

void HeadlessBackend::SetModalScript(const std::wstring& className, ModalScript script) {
  // Keys are lower-cased, so class names match without case.
  scripts_[ToLower(className)] = std::move(script);
}

int HeadlessBackend::ModalRuns(const std::wstring& className) const {
  auto it = runs_.find(ToLower(className));
  return it == runs_.end() ? 0 : it->second;
}

bool HeadlessBackend::RunModalLoop(NativeWindow& modal, const std::function<bool()>& done) {
  auto* w = dynamic_cast<HeadlessWindow*>(&modal);
  if (!w) return false;
  std::wstring cls = ToLower(w->ClassName());
  // Let the window settle first ("windowinit" and whatever its start-up queued).
  while (!done() && PumpOne()) {
  }
  if (done()) return true;
  auto it = scripts_.find(cls);
  // With no script, the class is recorded in unscripted_ and false is returned. ShowModal then
  // destroys the window with kIdCancel.
  if (it == scripts_.end()) {
    unscripted_.push_back(w->ClassName());
    return false;
  }
  // Each scripted run is counted, even if the events object is not a kit Window and the script is
  // skipped.
  ++runs_[cls];
  ModalScript script = it->second;  // a copy: the script may replace itself
  if (Window* kw = w->KitWindow()) script(*kw);
  // After the script, pumping goes on until the window is done or the queue is empty. A script
  // that never closes the window gives false.
  while (!done() && PumpOne()) {
  }
  return done();
}

bool HeadlessBackend::EnableWindow(NativeHandle window, bool enable) {
  HeadlessWindow* w = Find(window);
  if (!w) return false;
  // ShowModal uses this to disable the owner, and InjectMouse and InjectKey then ignore that
  // window.
  w->enabled_ = enable;
  return true;
}

bool HeadlessBackend::GetWindowRect(NativeHandle window, Rect& screen) {
  HeadlessWindow* w = Find(window);
  if (!w) return false;
  screen = w->rect_;
  return true;
}

Size HeadlessBackend::MeasureText(const std::wstring& text, const FontSpec& font, int maxWidth, std::uint32_t format) {
  // A fixed advance of 0.6 em per character and 1.2 em per line.
  int adv = std::max(1, font.size * 6 / 10);
  int lineH = std::max(1, font.size * 12 / 10);
  int width = static_cast<int>(text.size()) * adv;
  // Text wraps only with a positive maxWidth, kWordBreak set and an overflow. Word boundaries are
  // ignored.
  if (maxWidth > 0 && (format & text::kWordBreak) && width > maxWidth) {
    int perLine = std::max(1, maxWidth / adv);
    int lines = (static_cast<int>(text.size()) + perLine - 1) / perLine;
    return {perLine * adv, lines * lineH};
  }
  return {width, lineH};
}

ImageInfo HeadlessBackend::QueryImage(const std::wstring& path) { return ReadImageInfo(path); }

std::vector<HeadlessWindow*> HeadlessBackend::Windows() const {
  std::vector<HeadlessWindow*> out;
  // Windows are listed in creation order, skipping handles with no window left.
  for (NativeHandle h : order_) {
    if (auto it = windows_.find(h); it != windows_.end()) out.push_back(it->second.get());
  }
  return out;
}

HeadlessWindow* HeadlessBackend::Find(NativeHandle handle) const {
  auto it = windows_.find(handle);
  // Destroyed windows count as absent.
  return it == windows_.end() || it->second->destroyed_ ? nullptr : it->second.get();
}

HeadlessWindow* HeadlessBackend::FindByClass(const std::wstring& className) const {
  // Searches newest first, so the most recently created window of the class is returned. Class
  // names match without case.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    auto f = windows_.find(*it);
    if (f != windows_.end() && !f->second->destroyed_ && EqualsNoCase(f->second->ClassName(), className))
      return f->second.get();
  }
  return nullptr;
}

}  // namespace kit::headless
