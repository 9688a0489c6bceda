// Shared set-up of the kit tests: a headless backend, the fixture skin folder, a window built from a layout
// with a factory, and a listener that records notifications.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "tests/support/TestPaths.h"

namespace kittest {

// The fixture folder as a kit path (a drive path under Wine).
inline std::wstring FixtureDir() {
  std::wstring dir = kit::FromUtf8(HALVREN_SOURCE_DIR) + L"/tests/kit/fixtures/";
#ifdef _WIN32
  if (!dir.empty() && dir[0] == L'/') dir = L"Z:" + dir;
  for (auto& c : dir) {
    if (c == L'/') c = L'\\';
  }
#endif
  return dir;
}

inline std::wstring SkinDir() { return kit::JoinPath(FixtureDir(), L"skin\\"); }

// One notification as a listener saw it.
struct Seen {
  std::wstring listener;
  std::wstring type;
  std::wstring sender;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

class Recorder : public kit::INotifyUI {
 public:
  Recorder(std::wstring name, std::vector<Seen>& log) : name_(std::move(name)), log_(log) {}
  void Notify(kit::Notification& msg) override {
    log_.push_back({name_, msg.type, msg.SenderName(), msg.wParam, msg.lParam});
    if (onNotify) onNotify(msg);
  }
  std::function<void(kit::Notification&)> onNotify;

 private:
  std::wstring name_;
  std::vector<Seen>& log_;
};

// A window for tests: the layout is a file of the fixture skin, the factory a map of element names.
class TestWindow : public kit::Window {
 public:
  TestWindow(std::wstring className, std::wstring skin) : className_(std::move(className)), skin_(std::move(skin)) {}
  std::wstring GetWindowClassName() const override { return className_; }
  std::wstring GetSkinFile() override { return skin_; }
  kit::Control* CreateControl(std::wstring_view name) override {
    asked.emplace_back(name);
    for (auto& [key, make] : factory) {
      if (kit::EqualsNoCase(key, name)) return make();
    }
    return nullptr;
  }
  void Notify(kit::Notification& msg) override {
    seen.push_back({L"window", msg.type, msg.SenderName(), msg.wParam, msg.lParam});
    if (onNotify) onNotify(msg);
  }
  void InitWindow() override {
    ++initCount;
    if (onInit) onInit();
  }
  void OnFinalMessage() override {
    ++finalCount;
    if (onFinal) onFinal();
  }
  std::intptr_t HandleMessage(std::uint32_t m, std::uintptr_t w, std::intptr_t l, bool& handled) override {
    if (onMessage) return onMessage(m, w, l, handled);
    handled = false;
    return 0;
  }

  std::map<std::wstring, std::function<kit::Control*()>> factory;
  std::vector<std::wstring> asked;
  std::vector<Seen> seen;
  std::function<void(kit::Notification&)> onNotify;
  std::function<void()> onInit;
  std::function<void()> onFinal;
  std::function<std::intptr_t(std::uint32_t, std::uintptr_t, std::intptr_t, bool&)> onMessage;
  int initCount = 0;
  int finalCount = 0;

 private:
  std::wstring className_;
  std::wstring skin_;
};

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_unique<kit::headless::HeadlessBackend>();
    kit::PaintManager::SetInstancePath(FixtureDir());
    kit::PaintManager::SetResourcePath(SkinDir());
    kit::PaintManager::SetAllScale(100);
    kit::PaintManager::ClearSharedResources();
    kit::TextTable::Global().Clear();
    kit::ClearLastError();
    kit::SetErrorHandler([this](const std::wstring& m) { errors.push_back(m); });
  }
  void TearDown() override {
    backend.reset();
    kit::SetErrorHandler(nullptr);
    kit::TextTable::Global().Clear();
    kit::PaintManager::SetAllScale(100);
    kit::PaintManager::SetLanguageFace(L"");
  }
  // Creates, shows and settles a window (its "windowinit" delivered).
  std::unique_ptr<TestWindow> Open(const std::wstring& skin, std::map<std::wstring, std::function<kit::Control*()>> factory = {}) {
    auto w = std::make_unique<TestWindow>(L"TestWindow", skin);
    w->factory = std::move(factory);
    if (!w->Create(nullptr, L"test", kit::WindowKind::kOverlapped, false, {0, 0, 640, 480})) return nullptr;
    w->ShowWindow();
    backend->Pump();
    w->GetPaintManager().LayoutIfNeeded();
    return w;
  }
  template <typename T>
  static T* Find(kit::Window& w, std::wstring_view name) {
    return dynamic_cast<T*>(w.FindControl(name));
  }
  // Only the notifications of these types, in order, as "type:sender".
  static std::vector<std::wstring> Types(const std::vector<Seen>& seen, std::vector<std::wstring> keep) {
    std::vector<std::wstring> out;
    for (const auto& s : seen) {
      for (const auto& k : keep) {
        if (kit::EqualsNoCase(s.type, k)) out.push_back(s.type + L":" + s.sender);
      }
    }
    return out;
  }

  std::unique_ptr<kit::headless::HeadlessBackend> backend;
  std::vector<std::wstring> errors;
};

}  // namespace kittest
