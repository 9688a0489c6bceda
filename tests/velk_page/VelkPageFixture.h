// A mouse page under test (Velk unless the test chooses Dorn or Quill): a headless main window
// whose only page is that family's page (with its dialog hooks answered by the test), a program
// folder with the skin and the default images, and a fresh state folder of the emulated devices in
// which only that family's mouse is plugged.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "device/Families.h"
#include "emulator/core/Image.h"
#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "mouse/pages/CDialogMouseBrisaDriverSetting.h"
#include "mouse/pages/CDialogMouseBrisaSetting.h"
#include "mouse/pages/CDialogMouseDornSetting.h"
#include "mouse/pages/CDialogMouseQuillSetting.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"

namespace velktest {

// The answers of the dialogs a mouse page would open.
struct TestHooks {
  std::function<bool(halvren::keys::ButtonAssignment&)> onAssign;
  bool realDialogs = false;  // the button assignment dialog itself opens
  std::function<std::optional<std::uint32_t>(std::uint32_t)> onColour;
};

// A family's page with the test's answers.
template <class Page>
class TestPage : public Page, public TestHooks {
 public:
  using Page::Page;

 protected:
  bool EditAssignment(halvren::keys::ButtonAssignment& entry) override {
    if (realDialogs) return Page::EditAssignment(entry);
    return onAssign ? onAssign(entry) : false;
  }
  std::optional<std::uint32_t> PickColour(std::uint32_t current) override {
    return onColour ? onColour(current) : std::nullopt;
  }
};

using TestVelkPage = TestPage<CDialogMouseVelkSetting>;
using TestDornPage = TestPage<CDialogMouseDornSetting>;
using TestQuillPage = TestPage<CDialogMouseQuillSetting>;
using TestBrisaPage = TestPage<CDialogMouseBrisaSetting>;
using TestBrisaDriverPage = TestPage<CDialogMouseBrisaDriverSetting>;

// The notification types the window's listeners saw, in order.
class NotificationLog : public kit::INotifyUI {
 public:
  void Notify(kit::Notification& msg) override { entries.push_back({msg.type, msg.lParam}); }
  int Count(const std::wstring& type) const;
  // Second parameters of the write requests of `family` (Velk unless told), in order.
  std::vector<std::intptr_t> Writes() const;
  halvren::device::Family family = halvren::device::Family::Velk;
  struct Entry {
    std::wstring type;
    std::intptr_t lParam;
  };
  std::vector<Entry> entries;
};

class VelkPageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the main window and waits until the start-up connect has been shown.
  bool OpenPage();
  // Pumps until the running job (if any) has ended and the page's root is enabled again.
  bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Replaces the family's layout of the program folder by a copy with `patch` applied (before OpenPage).
  void UseVelkLayout(const std::function<void(std::string&)>& patch);

  // Control names of the family under test: N(L"profile2") -> "profile2_Dorn",
  // N(L"profile_key", 3) -> "profile_key_Dorn_3".
  std::wstring N(std::wstring_view base) const;
  std::wstring N(std::wstring_view base, int trailing) const;
  kit::Control* FindN(std::wstring_view base) const { return Find(N(base)); }

  halvren::emu::Image DeviceImage() const;
  void StoreDeviceImage(const halvren::emu::Image& image) const;
  void SetStripVariant(bool strip) const;
  // Names of the settings that differ between two device images ("cpiGear", "stage 3 value",
  // "key 2 5" for profile 2 button 5, "fire 1", ...).
  static std::set<std::string> ChangedSettings(const halvren::emu::Image& before, const halvren::emu::Image& after);

  kit::Control* Find(const std::wstring& name) const;
  template <class T>
  T* FindAs(const std::wstring& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  bool RootEnabled() const;
  // Answers every message box with OK (or Cancel); the texts shown are kept in `questions`. For the
  // question a reset button asks before the device's settings are replaced.
  void AnswerQuestions(bool ok);
  // The question before default profile `n` replaces the mouse's settings, as the language has it.
  static std::wstring RestoreQuestion(int n);
  std::vector<std::wstring> questions;

  std::unique_ptr<kit::headless::HeadlessBackend> backend;
  app::MainFrame* frame = nullptr;
  // The family whose page and device are under test (set before SetUp).
  halvren::device::Family family = halvren::device::Family::Velk;
  TestVelkPage* page = nullptr;                 // the Velk page (Velk only)
  mousepage::MouseSettingPage* mouse = nullptr;  // the page of `family` (Velk, Dorn, Quill)
  mousepage::BrisaSettingPage* brisa = nullptr;  // the page of `family` (Brisa, Brisa_Driver)
  TestHooks* hooks = nullptr;                    // its dialog answers
  NotificationLog log;
  std::filesystem::path root;
  std::filesystem::path stateDir;
  std::filesystem::path programDir;
  int restartMs = 200;
  std::uint32_t restartLimitMs = 15000;
};

// The emulator's number of a family (both list the families in the same order).
inline halvren::emu::Family EmuFamily(halvren::device::Family family) {
  return static_cast<halvren::emu::Family>(static_cast<int>(family));
}

// A family's tag ("Velk", "Brisa_Driver", ...), and as the name of a test run once per family.
inline std::string FamilyTag(halvren::device::Family family) { return std::string(halvren::device::Info(family).tag); }
inline std::string FamilyName(const ::testing::TestParamInfo<halvren::device::Family>& info) {
  return FamilyTag(info.param);
}

// A file's bytes (none when it cannot be read).
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `control` is an option button that is selected.
inline bool Selected(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

}  // namespace velktest
