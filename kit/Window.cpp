/*
 * Ties a window object to the native window a backend creates and to its paint manager. Create
 * asks the installed backend for a native window, and the backend calls back OnNativeCreated,
 * which sets up pm_, builds the control tree from the skin file or CreateRoot, attaches it and
 * calls InitWindow. Native events such as paint, mouse, keys, timers and the editor are passed on
 * to pm_. Closing takes two steps: Close stores the result and posts kKitCloseMessage,
 * OnRawMessage destroys the window when that message arrives, and OnNativeDestroyed gives
 * closeResult_ to a waiting ShowModal before OnFinalMessage, which may delete the object.
 */
#include "kit/Window.h"

#include "kit/Controls.h"
#include "kit/Strings.h"

namespace kit {

// The paint manager keeps a pointer back to the window that owns it.
Window::Window() { pm_.window_ = this; }

Window::~Window() {
  if (native_) {
    // Deleted while the native window lives: take it down without calling back into this object.
    NativeWindow* n = native_;
    // native_ and modal_ are cleared and the paint manager is emptied before Destroy, so nothing
    // reached from Destroy finds a live native window or a modal frame to fill in.
    native_ = nullptr;
    modal_ = nullptr;
    pm_.ReleaseRoot();
    pm_.Init(nullptr);
    n->Destroy();
  }
}

NativeHandle Window::Create(NativeHandle owner, const std::wstring& title, WindowKind kind, bool toolWindow, Rect rect,
                            bool topmost) {
  // Without an installed backend nothing can be created, so the error is stored in lastError_ and
  // also reported.
  Backend* backend = CurrentBackend();
  if (!backend) {
    lastError_ = L"no kit backend installed";
    ReportError(lastError_);
    return nullptr;
  }
  // A second Create on a live window returns the existing handle and leaves owner_ and title_
  // unchanged.
  if (native_) return native_->Handle();
  owner_ = owner;
  title_ = title;
  WindowParams p;
  p.className = GetWindowClassName();
  p.title = title;
  p.kind = kind;
  p.toolWindow = toolWindow;
  p.topmost = topmost;
  p.owner = owner;
  p.rect = rect;
  // The backend calls OnNativeCreated during this call. When creation fails, an error that
  // OnNativeCreated already stored is kept, and only an empty lastError_ gets the generic text.
  NativeWindow* w = backend->CreateNativeWindow(p, *this);
  if (!w) {
    native_ = nullptr;
    if (lastError_.empty()) lastError_ = L"the window could not be created";
    return nullptr;
  }
  return w->Handle();
}

bool Window::OnNativeCreated(NativeWindow& window) {
  native_ = &window;
  pm_.Init(native_);
  // The client size is passed on before any tree exists, so the root is laid out against the real
  // size when it is attached.
  pm_.OnResize(window.ClientSize());
  std::wstring folder = GetSkinFolder();
  // Only a non-empty skin folder changes the resource path, and the new path is used for resolving
  // this window's skin file.
  if (!folder.empty()) PaintManager::SetResourcePath(JoinPath(PaintManager::GetInstancePath(), folder));
  // The window registers as a notifier of its own paint manager.
  pm_.AddNotifier(this);
  Control* root = nullptr;
  std::wstring skin = GetSkinFile();
  if (!skin.empty()) {
    DialogBuilder builder;
    root = builder.Create(skin, this, &pm_);
    // On a broken layout the builder's error becomes lastError_, pm_ and native_ are reset, and
    // false tells the backend to drop the native window.
    if (!root) {
      lastError_ = builder.GetError();
      ReportError(lastError_);
      pm_.Init(nullptr);
      native_ = nullptr;
      return false;
    }
  } else {
    root = CreateRoot();
  }
  // A null root from CreateRoot leaves the manager without a tree, but creation still succeeds.
  if (root) pm_.AttachDialog(root);
  Size init = pm_.GetInitSize();
  // The layout's initial size is scaled and applied as the client size only when both sides are
  // positive, so a layout that gives only a width causes no resize.
  if (init.cx > 0 && init.cy > 0) ResizeClient(pm_.Scale(init.cx), pm_.Scale(init.cy));
  InitWindow();
  // InitWindow may already have destroyed the window, which clears native_ in OnNativeDestroyed,
  // and creation then reports failure.
  return native_ != nullptr;
}

void Window::ShowWindow(bool show, bool takeFocus) {
  if (!native_) return;
  native_->Show(show ? (takeFocus ? ShowMode::kShow : ShowMode::kShowNoActivate) : ShowMode::kHide);
  // windowInitSent_ makes "windowinit" go out once per object, even if the window is hidden and
  // shown again.
  if (show && !windowInitSent_) {
    windowInitSent_ = true;
    // "windowinit" once the window has been laid out and shown, from the message loop.
    pm_.Post([this] {
      // The layout is brought up to date first so that controls have positions when they handle
      // the notification.
      pm_.LayoutIfNeeded();
      pm_.SendNotify(pm_.GetRoot(), notify::kWindowInit, 0, 0, false);
    });
  }
}

bool Window::RunSelfDeletingPopup(Window* owner) {
  if (Create(owner != nullptr ? owner->GetHWND() : nullptr, L"", WindowKind::kPopup, true) == nullptr) {
    // A creation failure means no final message will delete the object, so it is deleted here.
    delete this;
    return false;
  }
  // The object may already be gone when ShowModal returns, so only the returned value is used.
  return ShowModal() == msg::kIdOk;
}

int Window::ShowModal() {
  Backend* backend = CurrentBackend();
  // -1 means the window could not run at all, which is kept apart from a close result.
  if (!native_ || !backend) return -1;
  // The frame lives on this stack frame, so the result survives even if the object deletes itself.
  // OnNativeDestroyed writes to the frame through modal_.
  ModalFrame frame;
  modal_ = &frame;
  // The owner is copied to a local so it can be re-enabled after the object may have been deleted.
  NativeHandle owner = owner_;
  if (owner) backend->EnableWindow(owner, false);
  ShowWindow(true, true);
  NativeWindow* native = native_;
  bool ended = backend->RunModalLoop(*native, [&frame] { return frame.done; });
  if (!ended && !frame.done) {
    // Nothing can end the loop any more (quit, or no input): close as the window's own close command would.
    closeResult_ = msg::kIdCancel;
    // If frame.done is still false, OnNativeDestroyed has not run and the object still exists.
    // Destroying it now fills the frame with kIdCancel.
    DestroyNow();
  }
  if (owner) backend->EnableWindow(owner, true);
  return frame.result;
}

void Window::Close(int result) {
  // closing_ makes repeated calls do nothing, so the result of the first Close wins.
  if (!native_ || closing_) return;
  Backend* backend = CurrentBackend();
  closeResult_ = result;
  closing_ = true;
  // If the message cannot be posted, the window is destroyed at once, inside the caller's handler,
  // so the close still takes place.
  if (!backend || !backend->PostWindowMessage(native_->Handle(), kKitCloseMessage, static_cast<std::uintptr_t>(result), 0)) {
    DestroyNow();
  }
}

void Window::DestroyNow() {
  if (native_) native_->Destroy();
}

void Window::OnCloseRequest() {
  if (closing_) return;
  // A close from the system maps to kIdCancel, unless a Close is already on its way.
  Close(msg::kIdCancel);
}

void Window::OnNativeDestroyed() {
  // The tree is released before native_ is cleared, the modal frame gets its result and done flag
  // so that ShowModal's loop ends, and OnFinalMessage comes last because it may delete this
  // object.
  pm_.ReleaseRoot();
  pm_.Init(nullptr);
  native_ = nullptr;
  if (modal_) {
    modal_->result = closeResult_;
    modal_->done = true;
    modal_ = nullptr;
  }
  OnFinalMessage();  // may delete this
}

bool Window::OnRawMessage(std::uint32_t m, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result) {
  bool handled = false;
  // The hook sees every message first. A hook that handles kKitCloseMessage stops the close.
  result = HandleMessage(m, wParam, lParam, handled);
  if (handled) return true;
  if (m == kKitCloseMessage) {
    // The result arrives in wParam and overwrites closeResult_ with the same value Close stored.
    closeResult_ = static_cast<int>(wParam);
    DestroyNow();
    result = 0;
    return true;
  }
  return false;
}

std::intptr_t Window::HandleMessage(std::uint32_t, std::uintptr_t, std::intptr_t, bool& handled) {
  handled = false;
  return 0;
}

void Window::OnPaint(Canvas& canvas, const Rect& dirty) { pm_.Paint(canvas, dirty); }
void Window::OnResize(Size client) { pm_.OnResize(client); }
void Window::OnMouse(const MouseInput& input) { pm_.OnMouse(input); }
void Window::OnKey(const KeyInput& input) {
  // The weak copy expires if the paint manager that holds alive_ is destroyed during OnKey, and
  // then OnDialogKey is not called on a deleted window.
  std::weak_ptr<int> alive = pm_.alive_;
  if (pm_.OnKey(input) || alive.expired()) return;  // a control's handler may have closed the window
  OnDialogKey(input);
}

bool Window::OnDialogKey(const KeyInput& input) {
  // Dialog keys apply only to key-down events with no modifiers, and only in a modal window.
  if (input.action != KeyAction::kDown || !IsModal() || input.modifiers != 0) return false;
  auto press = [this](const std::wstring& name) {
    // An empty name, or a control that is not a Button, counts as not pressed.
    auto* button = name.empty() ? nullptr : dynamic_cast<Button*>(FindControl(name));
    return button && button->Activate();
  };
  // Escape is always used up: it presses the cancel button if there is one, and otherwise closes
  // the window with kIdCancel.
  if (input.key == key::kEscape) {
    if (press(pm_.GetCancelButton())) return true;
    OnCloseRequest();
    return true;
  }
  // Enter is used up only when the default button actually activates.
  if (input.key == key::kReturn) return press(pm_.GetDefaultButton());
  return false;
}
void Window::OnFocus(bool gained) { pm_.OnFocus(gained); }
void Window::OnCaptureLost() { pm_.OnCaptureLost(); }
void Window::OnTimer(std::uint32_t id) { pm_.OnTimer(id); }
HitArea Window::OnHitTest(Point client) { return pm_.HitTest(client); }
void Window::OnEditorTextChanged(const std::wstring& text) { pm_.OnEditorTextChanged(text); }
void Window::OnEditorClosed(const std::wstring& text, bool cancelled) { pm_.OnEditorClosed(text, cancelled); }

void Window::CenterWindow() {
  Backend* backend = CurrentBackend();
  if (!native_ || !backend) return;
  Rect me = native_->WindowRect();
  Rect around;
  // The window is centred on the owner when the backend can report the owner's rectangle, and
  // otherwise on the work area. For example, an 800x600 window on a work area of {0,0,1920,1080}
  // gets left 560 and top 240.
  if (!owner_ || !backend->GetWindowRect(owner_, around)) around = backend->WorkArea();
  int w = me.Width(), h = me.Height();
  int left = around.left + (around.Width() - w) / 2;
  int top = around.top + (around.Height() - h) / 2;
  native_->SetWindowRect({left, top, left + w, top + h});
}

void Window::ResizeClient(int width, int height) {
  if (!native_) return;
  Rect wr = native_->WindowRect();
  Size c = native_->ClientSize();
  // The frame size is the window size minus the client size. For example, with a window 816 wide
  // and a client 800 wide, ncx is 16, so ResizeClient(400, 300) makes the window 416 wide. The
  // top-left corner stays where it is.
  int ncx = wr.Width() - c.cx, ncy = wr.Height() - c.cy;
  native_->SetWindowRect({wr.left, wr.top, wr.left + width + ncx, wr.top + height + ncy});
}

Rect Window::GetWindowRect() const { return native_ ? native_->WindowRect() : Rect{}; }

void Window::MoveWindow(const Rect& rc) {
  if (native_) native_->SetWindowRect(rc);
}

void Window::SetWindowText(const std::wstring& title) {
  // title_ is updated even without a native window, so GetWindowText always returns the last title
  // set.
  title_ = title;
  if (native_) native_->SetTitle(title);
}

bool Window::PostMessage(std::uint32_t m, std::uintptr_t wParam, std::intptr_t lParam) {
  Backend* backend = CurrentBackend();
  NativeHandle h = GetHWND();
  // Returns false when there is no backend or no native window.
  return backend && h && backend->PostWindowMessage(h, m, wParam, lParam);
}

std::intptr_t Window::SendMessage(std::uint32_t m, std::uintptr_t wParam, std::intptr_t lParam) {
  // Returns 0 when there is no native window, the same value a message that nobody handles gives.
  return native_ ? native_->SendRawMessage(m, wParam, lParam) : 0;
}

int Window::GetScreenWidth() {
  Backend* backend = CurrentBackend();
  return backend ? backend->ScreenWidth() : 0;
}

}  // namespace kit
