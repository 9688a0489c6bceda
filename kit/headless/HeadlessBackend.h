// A backend without a screen, for tests: windows are records, the message queue is pumped by the test,
// time is a virtual clock the test advances, and a modal window runs a script the test registered for its
// class name. Plain C++: builds natively and in the windows build.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/Backend.h"

namespace kit {
class Window;
}

namespace kit::headless {

// One recorded drawing call.
struct DrawOp {
  enum Kind { kFill, kGradient, kBorder, kLine, kImage, kText } kind = kFill;
  Rect rect;
  Color color = 0;
  std::wstring text;   // kText: the text drawn; kImage: the image path
  FontSpec font;       // kText
  int frame = 0;       // kImage
  std::uint8_t fade = 255;  // kImage: opacity the picture is drawn with
  Rect clip;           // the clip in force
};

class RecordingCanvas : public Canvas {
 public:
  void FillRect(const Rect& rc, Color color) override;
  void FillGradient(const Rect& rc, Color from, Color to, bool vertical) override;
  void DrawBorder(const Rect& rc, Color color, int width, Size roundCorner) override;
  void DrawLine(Point from, Point to, Color color, int width) override;
  void DrawImage(const Rect& dest, const ImageDraw& image) override;
  void DrawText(const Rect& rc, const std::wstring& text, const FontSpec& font, Color color,
                std::uint32_t format) override;
  void PushClip(const Rect& rc) override;
  void PopClip() override;
  std::vector<DrawOp> ops;
  std::size_t MaxClipDepth() const { return maxDepth_; }

 private:
  Rect Clip() const;
  std::vector<Rect> clips_;
  std::size_t maxDepth_ = 0;
};

class HeadlessBackend;

class HeadlessWindow : public NativeWindow {
 public:
  HeadlessWindow(HeadlessBackend& backend, const WindowParams& params, WindowEvents& events, NativeHandle handle);

  // NativeWindow
  NativeHandle Handle() const override { return handle_; }
  void Show(ShowMode mode) override;
  bool IsVisible() const override { return visible_; }
  bool IsMinimized() const override { return minimized_; }
  void Destroy() override;
  void SetTitle(const std::wstring& title) override { title_ = title; }
  Rect WindowRect() const override { return rect_; }
  void SetWindowRect(const Rect& screen) override;
  Size ClientSize() const override { return {rect_.Width(), rect_.Height()}; }
  Point ClientToScreen(Point client) const override { return {client.x + rect_.left, client.y + rect_.top}; }
  void Invalidate(const Rect& client) override;
  void SetTimer(std::uint32_t id, std::uint32_t ms) override;
  void KillTimer(std::uint32_t id) override;
  void SetCapture(bool capture) override { captured_ = capture; }
  void ConfineCursor(const Rect* client) override;
  void SetCursorPos(Point client) override { cursorPos_ = client; }
  void SetCursor(Cursor cursor) override { cursor_ = cursor; }
  void SetFocus() override {}
  void ShowEditor(const EditorRequest& request) override;
  void HideEditor() override;
  void ShowTooltip(const std::wstring& text, const Rect& client) override;
  void HideTooltip() override { tooltip_.clear(); }
  std::intptr_t SendRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

  // --- for tests
  WindowEvents& Events() { return events_; }
  // The kit window behind this native window (every kit window is one), or nullptr.
  Window* KitWindow();
  const WindowParams& Params() const { return params_; }
  const std::wstring& ClassName() const { return params_.className; }
  const std::wstring& Title() const { return title_; }
  bool IsEnabled() const override { return enabled_; }
  bool IsDestroyed() const { return destroyed_; }
  bool HasCapture() const { return captured_; }
  // The rectangle the cursor is held in (client coordinates), if any, and where the program put it last.
  const std::optional<Rect>& CursorConfinement() const { return confine_; }
  Point CursorPos() const { return cursorPos_; }
  Cursor CurrentCursor() const { return cursor_; }
  const std::wstring& Tooltip() const { return tooltip_; }
  std::size_t InvalidateCount() const { return invalidations_; }
  // Input, as the backend would deliver it. While the cursor is confined, mouse positions are kept inside
  // the rectangle as the system keeps the real cursor there.
  void InjectMouse(const MouseInput& input);
  void InjectKey(const KeyInput& input);
  // The native editor: types characters one by one like an edit box (digits only for a number edit, up to
  // its maximum length); each accepted character reports the new text. False when no editor is open.
  bool EditorActive() const { return editorActive_; }
  const EditorRequest& Editor() const { return editor_; }
  const std::wstring& EditorText() const { return editorText_; }
  bool TypeInEditor(std::wstring_view chars);
  // Replaces the editor's whole text at once (a paste), reported as one change.
  bool SetEditorText(std::wstring_view text);
  bool CloseEditor(bool cancelled = false);
  // Paints the whole client area into a recording canvas.
  RecordingCanvas Paint();

 private:
  friend class HeadlessBackend;
  HeadlessBackend& backend_;
  WindowParams params_;
  WindowEvents& events_;
  NativeHandle handle_;
  std::wstring title_;
  Rect rect_;
  bool visible_ = false;
  bool minimized_ = false;
  bool enabled_ = true;
  bool destroyed_ = false;
  bool captured_ = false;
  std::optional<Rect> confine_;
  Point cursorPos_{-1, -1};
  Cursor cursor_ = Cursor::kArrow;
  std::wstring tooltip_;
  std::size_t invalidations_ = 0;
  bool editorActive_ = false;
  EditorRequest editor_;
  std::wstring editorText_;
};

class HeadlessBackend : public Backend {
 public:
  // Installs itself as the kit's backend; the destructor uninstalls it and destroys what is left.
  HeadlessBackend();
  ~HeadlessBackend() override;

  // Backend
  NativeWindow* CreateNativeWindow(const WindowParams& params, WindowEvents& events) override;
  bool PostWindowMessage(NativeHandle window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  void PostTask(std::function<void()> task) override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;
  bool RunModalLoop(NativeWindow& modal, const std::function<bool()>& done) override;
  bool EnableWindow(NativeHandle window, bool enable) override;
  bool GetWindowRect(NativeHandle window, Rect& screen) override;
  int ScreenWidth() override { return screenWidth_; }
  Rect WorkArea() override { return {0, 0, screenWidth_, screenHeight_ - 40}; }
  Size MeasureText(const std::wstring& text, const FontSpec& font, int maxWidth, std::uint32_t format) override;
  ImageInfo QueryImage(const std::wstring& path) override;
  std::uint64_t TickMs() override { return now_; }
  int SystemScalePercent() override { return systemScale_; }

  // --- the test's controls
  // Delivers queued messages and tasks (also those queued meanwhile) until none is left or `limit` ran.
  // Returns how many ran.
  std::size_t Pump(std::size_t limit = 1000000);
  // Pumps, waiting for posts from other threads, until done() or the wall-clock limit passes.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Moves the virtual clock on, firing due timers in time order (pumping after each).
  void AdvanceTime(std::uint64_t ms);
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  // The display scale the backend reports (100 unless a test sets another); applied when it is installed.
  void SetSystemScale(int percent) { systemScale_ = percent; }
  bool QuitPosted() const { return quit_; }
  int QuitCode() const { return quitCode_; }
  void ResetQuit() { quit_ = false; }

  // What a modal window of a class does when it runs: the script gets the window (after its "windowinit")
  // and acts on it, usually ending with a click that closes it. A modal window without a script closes as
  // by its own close command.
  using ModalScript = std::function<void(Window&)>;
  void SetModalScript(const std::wstring& className, ModalScript script);
  void ClearModalScripts() { scripts_.clear(); }
  int ModalRuns(const std::wstring& className) const;
  const std::vector<std::wstring>& UnscriptedModals() const { return unscripted_; }

  // Live windows in creation order.
  std::vector<HeadlessWindow*> Windows() const;
  HeadlessWindow* Find(NativeHandle handle) const;
  // The most recently created live window of a class (without case), or nullptr.
  HeadlessWindow* FindByClass(const std::wstring& className) const;

 private:
  friend class HeadlessWindow;
  struct Item {
    NativeHandle window = nullptr;  // null: a task
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::function<void()> task;
  };
  struct TimerEntry {
    NativeHandle window;
    std::uint32_t id;
    std::uint32_t interval;
    std::uint64_t due;
  };
  bool PumpOne();
  void DestroyWindow(HeadlessWindow* w);
  void Deliver(HeadlessWindow* w, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Item> queue_;
  std::map<NativeHandle, std::unique_ptr<HeadlessWindow>> windows_;
  std::vector<NativeHandle> live_;  // guarded by mutex_: handles other threads may post to
  std::vector<NativeHandle> order_;
  std::vector<std::unique_ptr<HeadlessWindow>> graveyard_;
  std::uintptr_t nextHandle_ = 0x100;
  std::vector<TimerEntry> timers_;
  std::uint64_t now_ = 0;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  int systemScale_ = 100;
  bool quit_ = false;
  int quitCode_ = 0;
  std::map<std::wstring, ModalScript> scripts_;
  std::map<std::wstring, int> runs_;
  std::vector<std::wstring> unscripted_;
};

}  // namespace kit::headless
