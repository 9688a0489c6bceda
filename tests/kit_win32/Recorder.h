// A WindowEvents that paints what the test asks and records everything the backend reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/Backend.h"
#include "kit/win32/Probe.h"
#include "kit/win32/Win32Backend.h"
#include "tests/support/TestPaths.h"

namespace kitw32test {

// Virtual-key codes the tests press (the Win32 values).
constexpr unsigned kVkReturn = 0x0D;
constexpr unsigned kVkEscape = 0x1B;
constexpr unsigned kVkDown = 0x28;
constexpr unsigned kVkBack = 0x08;

// A kit path for a file of the source tree, as the Windows side sees it.
inline std::wstring SourcePath(const std::string& relative) {
  // HALVREN_SOURCE_DIR is the source root as the build defines it; the relative path is joined
  // with a forward slash.
  std::string p = std::string(HALVREN_SOURCE_DIR) + "/" + relative;
  // Each char is copied into one wchar_t unchanged.
  std::wstring w(p.begin(), p.end());
  if (!w.empty() && w[0] == L'/') w = L"Z:" + w;  // the Unix root is drive Z: under Wine
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

// Each backend callback bumps a counter, appends to a log vector or calls an optional hook, so a
// test can check afterwards what arrived and in what order.
class Recorder : public kit::WindowEvents {
 public:
  // Optional hooks, each called only when set and after the matching counter or log has been
  // updated.
  std::function<void(kit::Canvas&, const kit::Rect&)> paint;
  std::function<void(const kit::MouseInput&)> onMouse;
  std::function<void()> onClose;

  // Set when the native window is created and cleared when it is destroyed; CloseWindow waits for
  // it to become null.
  kit::NativeWindow* window = nullptr;
  std::vector<kit::MouseInput> mouse;
  std::vector<kit::KeyInput> keys;
  std::vector<std::wstring> editorTexts;
  std::vector<std::pair<std::wstring, bool>> editorClosed;
  std::vector<std::uint32_t> timers;
  int closeRequests = 0;
  int paints = 0;
  int destroyed = 0;
  int focusGained = 0;
  int focusLost = 0;
  // Returned from OnNativeCreated, so a test can make window creation refuse.
  bool acceptCreate = true;

  bool OnNativeCreated(kit::NativeWindow& w) override {
    window = &w;
    return acceptCreate;
  }
  // Returns false for every raw message, leaving all of them to the backend.
  bool OnRawMessage(std::uint32_t, std::uintptr_t, std::intptr_t, std::intptr_t&) override { return false; }
  void OnPaint(kit::Canvas& canvas, const kit::Rect& dirty) override {
    ++paints;
    if (paint) paint(canvas, dirty);
  }
  void OnResize(kit::Size) override {}
  void OnMouse(const kit::MouseInput& in) override {
    mouse.push_back(in);
    if (onMouse) onMouse(in);
  }
  void OnKey(const kit::KeyInput& in) override { keys.push_back(in); }
  void OnFocus(bool gained) override { ++(gained ? focusGained : focusLost); }
  void OnCaptureLost() override {}
  void OnTimer(std::uint32_t id) override { timers.push_back(id); }
  // Every point reports client area, so hit testing never produces a caption or border drag.
  kit::HitArea OnHitTest(kit::Point) override { return kit::HitArea::kClient; }
  void OnCloseRequest() override {
    ++closeRequests;
    if (onClose) onClose();
  }
  void OnEditorTextChanged(const std::wstring& text) override { editorTexts.push_back(text); }
  void OnEditorClosed(const std::wstring& text, bool cancelled) override {
    editorClosed.emplace_back(text, cancelled);
  }
  void OnNativeDestroyed() override {
    ++destroyed;
    window = nullptr;
  }

  // Moves, leaves and wheels count whatever their button; every other action counts only with the
  // given button, left by default.
  int Count(kit::MouseAction action, kit::MouseButton button = kit::MouseButton::kLeft) const {
    int n = 0;
    for (const auto& m : mouse)
      if (m.action == action && (action == kit::MouseAction::kMove || action == kit::MouseAction::kLeave ||
                               action == kit::MouseAction::kWheel || m.button == button))
        ++n;
    return n;
  }
  bool SawKeyDown(unsigned vk) const {
    for (const auto& k : keys)
      if (k.action == kit::KeyAction::kDown && k.key == vk) return true;
    return false;
  }
};

// Creates a window on screen and waits (bounded) until it is shown and painted.
inline kit::NativeWindow* OpenWindow(Recorder& rec, kit::Rect rect, kit::WindowKind kind = kit::WindowKind::kPopup,
                                     kit::NativeHandle owner = nullptr, bool noActivate = false,
                                     const std::wstring& className = L"HalvrenKitTest") {
  // The window is visible at creation, and toolWindow follows noActivate.
  kit::WindowParams p;
  p.className = className;
  p.title = L"kit test";
  p.kind = kind;
  p.owner = owner;
  p.rect = rect;
  p.noActivate = noActivate;
  p.visible = true;
  p.toolWindow = noActivate;
  kit::NativeWindow* w = kit::win32::Win32().CreateNativeWindow(p, rec);
  // Returns nullptr when the window is not shown within WaitShown's bound.
  if (w && !kit::win32::probe::WaitShown(w->Handle())) return nullptr;
  // Child windows and no-activate windows are not activated.
  if (w && !noActivate && kind != kit::WindowKind::kChild) kit::win32::probe::Activate(w->Handle());
  return w;
}

inline void CloseWindow(Recorder& rec) {
  if (rec.window) rec.window->Destroy();
  // Waits up to 5000 ms for OnNativeDestroyed to clear rec.window.
  kit::win32::probe::PumpUntil([&] { return rec.window == nullptr; }, 5000);
}

}  // namespace kitw32test
