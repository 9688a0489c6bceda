/*
 * Implements the modal message box, the progress box of device jobs and the queue that holds
 * worker messages back until the UI can show them. Every open progress box is counted in a
 * UI-thread counter. While that count is above zero, or a handed-over message is on screen,
 * ShowPending returns without showing anything. When a progress box goes, or a handover finishes
 * its loop, WakeAll reschedules each registered handover that still has messages. Bind registers a
 * handover in a process-wide set and the destructor removes it. Posted tasks hold only a weak
 * pointer to alive_, so they do nothing once their handover is destroyed.
 */
#include "app/MessageBoxes.h"

#include <algorithm>
#include <set>

#include "device/Notifications.h"

namespace app {

namespace {

// UI thread only.
int g_openProgressBoxes = 0;
// Set while ShowPending's loop has a box up, so any ShowPending reached meanwhile returns at once;
// this keeps one handed-over box on screen at a time.
bool g_showingHandedOver = false;
// The handovers that Bind registered and that have not been destroyed; WakeAll walks this set.
std::set<MessageHandover*>& Handovers() {
  static std::set<MessageHandover*> all;
  return all;
}

}  // namespace

WarrningMessage::WarrningMessage(kit::Window* owner, std::wstring text) : owner_(owner), text_(std::move(text)) {}

void WarrningMessage::InitWindow() {
  // The layout gives the size; the box is centred on its owner's window rectangle.
  CenterWindow();
  if (kit::Control* label = FindControl(L"label_display")) label->SetText(text_);
}

void WarrningMessage::Notify(kit::Notification& msg) {
  if (!msg.Is(kit::notify::kClick)) return;
  if (msg.From(L"btn_ok")) {
    Close(kit::msg::kIdOk);
  } else if (msg.From(L"btn_cancel") || msg.From(L"btn_colse")) {
    Close(kit::msg::kIdCancel);
  }
}

bool WarrningMessage::ShowModal() { return RunSelfDeletingPopup(owner_); }

bool WarrningMessage::Show(kit::Window* owner, const std::wstring& text) {
  return (new WarrningMessage(owner, text))->ShowModal();
}

void ReadProgress::InitWindow() { CenterWindow(); }

// Decrements only when open_ is still set: OnFinalMessage clears it first, so the count drops once
// per opened box, and a box that was never opened never touches it.
ReadProgress::~ReadProgress() {
  if (open_) --g_openProgressBoxes;
}

void ReadProgress::OnFinalMessage() {
  if (open_) {
    open_ = false;
    --g_openProgressBoxes;
  }
  // WakeAll is static and reads no member, so it can run after the delete; the count has already
  // dropped, so AnyOpen no longer sees this box.
  delete this;
  // Messages that waited for the box come now.
  MessageHandover::WakeAll();
}

bool ReadProgress::AnyOpen() { return g_openProgressBoxes > 0; }

bool ReadProgress::Open() {
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  // On failure the object is deleted here, so the caller must not touch the pointer after a false
  // result.
  if (Create(owner, text_, kit::WindowKind::kPopup, false, kit::Rect{0, 0, kWidth, kHeight}, true) == nullptr) {
    delete this;
    return false;
  }
  open_ = true;
  // Counted only after creation succeeds, which matches the open_ test in the destructor.
  ++g_openProgressBoxes;
  // Layout units: as large as the rest of the window at the window's scale.
  ResizeClient(GetPaintManager().Scale(kWidth), GetPaintManager().Scale(kHeight));
  CenterWindow();
  ShowWindow(true, false);
  return true;
}

std::intptr_t ReadProgress::HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                          bool& handled) {
  (void)wParam;
  (void)lParam;
  // Any other message is left unhandled (handled = false) for the default processing.
  if (msg == halvren::device::UM_JOB_END) {
    // A second job end while closing changes nothing (Close ignores it).
    Close(kit::msg::kIdOk);
    handled = true;
    return 0;
  }
  handled = false;
  return 0;
}

// Only one digit is read after '%'. For "%1 of %2" with {"3","5"} the result is "3 of 5". "%10"
// becomes values[0] followed by "0". "%3" with two values, and "%0", are copied unchanged.
std::wstring FillValues(std::wstring_view text, const std::vector<std::wstring>& values) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - L'1');
      if (n < values.size()) {
        out += values[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Only the ownership of alive_ matters: the weak copies in posted tasks and in ShowPending expire
// when this object is destroyed.
MessageHandover::MessageHandover() : alive_(std::make_shared<int>(0)) {}

MessageHandover::~MessageHandover() { Handovers().erase(this); }

// Schedule posts through poster_, so Post relies on a Bind having set it first; registering here
// lets WakeAll find the handover.
void MessageHandover::Bind(kit::Window* owner, kit::UiPoster poster) {
  owner_ = owner;
  poster_ = std::move(poster);
  Handovers().insert(this);
}

// The lock is released before Schedule runs. Each Post schedules its own UI task: the first task
// drains the whole queue, and later tasks find it empty.
void MessageHandover::Post(std::wstring text, std::vector<std::wstring> values, std::function<void(bool)> answered) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back({std::move(text), std::move(values), std::move(answered)});
  }
  Schedule();
}

void MessageHandover::Schedule() {
  std::weak_ptr<int> alive = alive_;
  MessageHandover* self = this;
  poster_.Post([alive, self] {
    if (alive.lock()) self->ShowPending();
  });
}

std::size_t MessageHandover::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size();
}

void MessageHandover::ShowPending() {
  // Woken again when the progress box or the other message goes.
  if (g_showingHandedOver || ReadProgress::AnyOpen()) return;
  g_showingHandedOver = true;
  // The loop cannot test a member after its own destruction, so it keeps this weak copy to detect
  // that the handover died while a box was up.
  std::weak_ptr<int> alive = alive_;
  for (;;) {
    Message next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waiting_.empty()) break;
      // Popped under the lock but shown outside it, so workers can Post while a box is up; those
      // messages are shown by this same loop.
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    const std::wstring text = FillValues(kit::TextTable::Global().Translate(next.text), next.values);
    const bool ok = WarrningMessage::Show(owner_ != nullptr && owner_->IsAlive() ? owner_ : nullptr, text);
    // The page may have gone with its window while the box was up.
    if (alive.expired()) break;
    if (next.answered) next.answered(ok);
    if (alive.expired()) break;
  }
  g_showingHandedOver = false;
  // Runs after the flag is cleared, so handovers held back by this box can now show theirs.
  WakeAll();
}

// Schedule only posts tasks and never changes the set, so the iteration is not disturbed.
void MessageHandover::WakeAll() {
  for (MessageHandover* handover : Handovers()) {
    if (handover->Pending() > 0) handover->Schedule();
  }
}

}  // namespace app
