// The shared message box and the progress box of device jobs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/Kit.h"

namespace app {

// A skinned modal message box. Construct it with new; ShowModal runs it, deletes it and returns
// true only when the user pressed "btn_ok".
class WarrningMessage : public kit::Window {
 public:
  // `owner`: the window it is centred on and disables while it runs (may be null).
  WarrningMessage(kit::Window* owner, std::wstring text);

  std::wstring GetWindowClassName() const override { return L"MessageBox"; }
  std::wstring GetSkinFile() override { return L"XML\\MessageBox.xml"; }
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;
  void OnFinalMessage() override { delete this; }

  bool ShowModal();

  // new WarrningMessage(owner, text) and ShowModal in one.
  static bool Show(kit::Window* owner, const std::wstring& text);

 private:
  kit::Window* owner_;
  std::wstring text_;
};

// The progress box: a topmost pop-up over the main window while a device job runs. It closes
// itself when it receives the job end (1002) and deletes itself afterwards.
class ReadProgress : public kit::Window {
 public:
  static constexpr int kWidth = 544;
  static constexpr int kHeight = 394;

  explicit ReadProgress(kit::Window* owner) : owner_(owner) {}
  ~ReadProgress() override;

  std::wstring GetWindowClassName() const override { return L"ReadProgress"; }
  std::wstring GetSkinFile() override { return L"XML\\ProgressBox.xml"; }
  void InitWindow() override;
  std::intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool& handled) override;
  void OnFinalMessage() override;

  // Creates the visible topmost pop-up, 544 x 394, centred over the owner. False (and the object
  // deleted) when the window cannot be created.
  bool Open();

  // UI thread: whether any progress box is on the screen.
  static bool AnyOpen();

 private:
  kit::Window* owner_;
  std::wstring text_;  // always empty
  bool open_ = false;
};

// "%1", "%2", ... in `text` replaced by values[0], values[1], ...; other parts stay as they are.
std::wstring FillValues(std::wstring_view text, const std::vector<std::wstring>& values);

// Messages for the user that a device worker (or a library callback) produces, handed over to the
// UI thread and shown there in the message box: one box at a time, and only once no progress box
// is open (the job's box goes first). A page holds one.
class MessageHandover {
 public:
  MessageHandover();
  ~MessageHandover();
  MessageHandover(const MessageHandover&) = delete;
  MessageHandover& operator=(const MessageHandover&) = delete;

  // UI thread: the window the boxes are centred on and how the UI thread is reached.
  void Bind(kit::Window* owner, kit::UiPoster poster);
  // Any thread. `text`: a text id ("*770") or a text, translated when it is shown; `values` fill
  // its "%1", "%2" parts. `answered` (when given) runs on the UI thread once the box is closed,
  // with true for OK, and only while the handover (its page) still exists: a question.
  void Post(std::wstring text, std::vector<std::wstring> values = {}, std::function<void(bool ok)> answered = {});
  // UI thread: shows what is waiting, unless a progress box or another message is up (then it is
  // shown after them).
  void ShowPending();
  std::size_t Pending() const;

  // UI thread: every handover with something waiting tries again (a box went away).
  static void WakeAll();

 private:
  struct Message {
    std::wstring text;
    std::vector<std::wstring> values;
    std::function<void(bool)> answered;
  };
  void Schedule();

  mutable std::mutex mutex_;
  std::deque<Message> waiting_;
  kit::Window* owner_ = nullptr;
  kit::UiPoster poster_;
  std::shared_ptr<int> alive_;
};

}  // namespace app
