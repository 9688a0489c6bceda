// The shell under test: a headless backend, a program folder with the skin and the default
// images, a fresh state folder of the emulated devices, and the main window with the program's
// pages (each counting its reads and commands).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "device/DLLFunctionManager.h"
#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"

namespace shelltest {

using halvren::device::Family;

// Counts of one page's device work (pages write them from the worker).
struct PageCounts {
  std::atomic<int> reads{0};
  std::atomic<int> commands{0};
  std::atomic<int> lastCommand{-1};
  // Worker side, at the start of every device read of the page (before it opens the device).
  std::function<void()> onRead;
  // Worker side, when a device read of the page has its answer, before it is handed to the UI thread.
  std::function<void()> afterRead;
  // Reads and commands of the page under way now, and how often one began while another was.
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
};

// The notifications the main window's listeners saw, as type names (recorded last).
class NotificationLog : public kit::INotifyUI {
 public:
  void Notify(kit::Notification& msg) override { types.push_back(msg.type); }
  // Position of the first `type` at or after `from`, or -1.
  int IndexOf(const std::wstring& type, std::size_t from = 0) const;
  int Count(const std::wstring& type) const;
  std::vector<std::wstring> types;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Only these devices are plugged.
  void PlugOnly(std::initializer_list<Family> plugged);
  void SetPlugged(Family family, bool plugged);
  // Creates the main window; connect-all starts with its "windowinit".
  bool OpenFrame();
  // Pumps until the running job (if any) has ended and its "Update_Profile" was delivered.
  bool SettleJobs(std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Arrival or removal of a HID device interface, as the system reports it.
  std::intptr_t DeviceChange(std::uintptr_t event, std::uint32_t deviceType = 5);

  app::DevicePage* Page(Family family) const { return frame->GetPage(family); }
  bool PageEnabled(Family family) const;
  PageCounts& Counts(Family family) { return counts[static_cast<int>(family)]; }
  static std::wstring EnglishText(const std::wstring& id);

  std::unique_ptr<kit::headless::HeadlessBackend> backend;
  app::MainFrame* frame = nullptr;  // deletes itself when its window goes
  NotificationLog log;
  std::filesystem::path root;        // per test
  std::filesystem::path stateDir;    // emulated devices
  std::filesystem::path programDir;  // res/Skin and the default images
  PageCounts counts[6];
  std::atomic<int> pointerReads{0};
  bool arrivalsSuspended = false;
  std::uint32_t restartLimitMs = 15000;
  std::function<bool(Family, int)> onCommand;  // worker side; returns "awaiting restart"
};

// The manager of the emulated libraries beside the tests (loaded once per process).
halvren::device::DLLFunctionManager& EmulatedDevices();

}  // namespace shelltest
