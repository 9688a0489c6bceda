// The window base: a native window with a paint manager and a layout from the skin, notifications,
// a message hook, modal runs and self-deletion after the final message.
#pragma once

#include <cstdint>
#include <string>

#include "kit/Backend.h"
#include "kit/Builder.h"
#include "kit/Messages.h"
#include "kit/Notify.h"
#include "kit/PaintManager.h"

namespace kit {

class Window : public WindowEvents, public INotifyUI, public IDialogBuilderCallback {
 public:
  Window();
  ~Window() override;

  // --- what a window says about itself
  virtual std::wstring GetWindowClassName() const = 0;
  // Layout file relative to the resource path ("XML\main_frame.xml"); empty: CreateRoot builds the tree.
  virtual std::wstring GetSkinFile() { return {}; }
  // Folder of the skin relative to the instance path ("res\Skin\"); empty keeps the current resource path.
  virtual std::wstring GetSkinFolder() { return {}; }
  // Called after the layout is attached, before the window is shown.
  virtual void InitWindow() {}
  // Notifications of this window (the window listens to itself first).
  void Notify(Notification& msg) override { (void)msg; }
  // Element names the builder does not know.
  Control* CreateControl(std::wstring_view className) override { (void)className; return nullptr; }
  // Message hook: every message comes here first. Set `handled` to keep it from the kit and the system.
  virtual std::intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
  // Keys that no control of the window took (see PaintManager::OnKey). The default gives a modal window
  // the keys of a dialog: Escape presses the layout's cancel button, or closes the window as its own close
  // command does; Enter presses the layout's default button. Return true when the key was used.
  virtual bool OnDialogKey(const KeyInput& input);
  // After the native window is gone. A window made with new may `delete this` here (nothing touches it after).
  virtual void OnFinalMessage() {}
  // For windows without a skin file.
  virtual Control* CreateRoot() { return nullptr; }

  // --- creation and life
  // Creates the native window and builds the layout. Returns nullptr on failure (a broken layout is
  // reported with file and line through kit::ReportError; see also GetLastError).
  NativeHandle Create(NativeHandle owner, const std::wstring& title, WindowKind kind, bool toolWindow = false,
                      Rect rect = {}, bool topmost = false);
  NativeHandle GetHWND() const { return native_ ? native_->Handle() : nullptr; }
  NativeWindow* GetNative() const { return native_; }
  NativeHandle GetOwner() const { return owner_; }
  bool IsAlive() const { return native_ != nullptr; }
  const std::wstring& GetLastError() const { return lastError_; }

  void ShowWindow(bool show = true, bool takeFocus = true);
  // Runs the window modally: the owner is disabled, a nested loop runs until the window closes; returns the
  // close result. The object may delete itself on its final message; nothing here touches it after that.
  int ShowModal();
  // For a window made with new that deletes itself on its final message: creates it as a modal
  // popup over `owner` and runs it; true when it closed with OK. A window that cannot be created
  // is deleted here and the answer is false. Nothing touches the object afterwards.
  bool RunSelfDeletingPopup(Window* owner);
  // Closes the window with `result` (default OK): the close happens from the message loop after the
  // current handler returns. A window closed by its own close command returns kIdCancel.
  void Close(int result = msg::kIdOk);
  // Destroys the window now (no result change).
  void DestroyNow();
  bool IsModal() const { return modal_ != nullptr; }

  // Centres on the owner's window rectangle, or on the work area without an owner.
  void CenterWindow();
  void ResizeClient(int width, int height);
  Rect GetWindowRect() const;
  // A client point (a notification's ptMouse) in screen coordinates.
  Point ClientToScreen(Point client) const { return native_ ? native_->ClientToScreen(client) : client; }
  void MoveWindow(const Rect& rc);
  void SetWindowText(const std::wstring& title);
  const std::wstring& GetWindowText() const { return title_; }
  // Thread-safe: queues a message for this window (false when it no longer exists).
  bool PostMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  // UI thread: delivers a message now (hook first, then the kit, then the backend's default).
  std::intptr_t SendMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

  PaintManager& GetPaintManager() { return pm_; }
  Control* FindControl(std::wstring_view name) const { return pm_.FindControl(name); }

  // Screen width the scale rule compares with (full-screen client width of the primary display).
  static int GetScreenWidth();

  // --- WindowEvents (called by the backend)
  bool OnNativeCreated(NativeWindow& window) override;
  bool OnRawMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result) override;
  void OnPaint(Canvas& canvas, const Rect& dirty) override;
  void OnResize(Size client) override;
  void OnMouse(const MouseInput& input) override;
  void OnKey(const KeyInput& input) override;
  void OnFocus(bool gained) override;
  void OnCaptureLost() override;
  void OnTimer(std::uint32_t id) override;
  HitArea OnHitTest(Point client) override;
  void OnCloseRequest() override;
  void OnEditorTextChanged(const std::wstring& text) override;
  void OnEditorClosed(const std::wstring& text, bool cancelled) override;
  void OnNativeDestroyed() override;

  // The kit's own close message (wParam: result).
  static constexpr std::uint32_t kKitCloseMessage = 0xBFF0;

 protected:
  PaintManager pm_;

 private:
  struct ModalFrame {
    bool done = false;
    int result = msg::kIdCancel;
  };
  NativeWindow* native_ = nullptr;
  NativeHandle owner_ = nullptr;
  std::wstring title_;
  std::wstring lastError_;
  int closeResult_ = msg::kIdCancel;
  bool windowInitSent_ = false;
  bool closing_ = false;
  ModalFrame* modal_ = nullptr;
};

// The name windows of the program derive from.
using WindowImplBase = Window;

}  // namespace kit
