// The program's only top-level window: hosts one page per family, the device and language
// selectors, runs device jobs behind the progress box and turns the workers' messages into the
// notifications the pages receive.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/DeviceJob.h"
#include "app/DevicePage.h"
#include "device/DLLFunctionManager.h"
#include "kit/Kit.h"

namespace app {

class ReadProgress;

// Makes the page of a family for the main layout (the program's six page classes).
using PageFactory = std::function<DevicePage*(Family family, MainFrame* frame)>;

struct MainFrameOptions {
  PageFactory pages;
  // Connect-all step 1: read the Windows pointer settings into the program's record.
  std::function<void()> readPointerSettings;
  // True while device arrivals are to be ignored (a restarting Velk command is outstanding).
  std::function<bool()> arrivalsSuspended;
  // The temporary folder the macro library folder is derived from; the system's when empty.
  std::wstring temporaryFolder;
  // Set to true when the window object deletes itself (a creation that failed half-way may).
  std::shared_ptr<bool> deleted;
  // How long a page waits for a restarting device before it shows it as absent.
  std::uint32_t restartTimeLimitMs = 15000;
  // How a connect waits for a device that needs a pause before it is opened (Dorn); called on
  // the device worker. Sleeps when empty. The benchmarks count the pauses instead of sleeping.
  std::function<void(std::chrono::milliseconds)> settleBeforeOpen;
};

// Process-wide paths set up by the main window's construction, for the file operations of other
// parts of the program.
const std::wstring& MacroLibraryFolder();  // <temp without its last five characters>Norvela_MacroBin
const std::wstring& ProgramFolderPath();   // the program's folder, with a trailing separator

class MainFrame : public kit::Window {
 public:
  MainFrame(halvren::device::DLLFunctionManager& devices, MainFrameOptions options);
  ~MainFrame() override;

  std::wstring GetWindowClassName() const override { return L"Halvren"; }
  std::wstring GetSkinFile() override { return L"XML\\main_frame.xml"; }
  std::wstring GetSkinFolder() override { return L"res\\Skin\\"; }
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;
  kit::Control* CreateControl(std::wstring_view className) override;
  std::intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool& handled) override;
  void OnFinalMessage() override;
  // The window is gone: running workers are waited for before the pages go with the tree.
  void OnNativeDestroyed() override;

  // --- device jobs (UI thread)
  // A job on a device worker: the command of one family's page, or (no family) the connect-all.
  void StartDeviceJob(std::optional<halvren::device::Family> family, JobBody body, int param);
  // Arrival: connects every page that is not connected (unless arrivals are suspended) on a
  // worker; a page whose connect is running remembers the arrival and is connected after it.
  void ReconnectLostDevices();
  // Removal: re-tests every connected page on a worker; a gone device posts its lost message.
  void CheckLostDevices();
  // An arrival ignored while arrivals were suspended is handled now, unless they still are.
  void ResumeArrivals();
  // A job with its progress box runs (connect-all or one command).
  bool JobRunning() const { return progress_ != nullptr || jobToken_ != 0; }
  ReadProgress* GetProgress() const { return progress_; }
  // Connects `pages` one after another on one worker (each page at most once at a time), then
  // ends like an arrival pass ("Update_Profile" without ending anyone's job).
  void ConnectPages(const std::vector<DevicePage*>& pages);
  // Runs `work` on a device worker; the window waits for it before its pages go.
  void RunWorker(std::function<void()> work);
  std::uint32_t RestartTimeLimitMs() const { return options_.restartTimeLimitMs; }
  // Device worker: the pause before opening a device that needs one.
  void SettleBeforeOpen(std::chrono::milliseconds pause) const;

  // --- localisation (UI thread)
  void SetLanguage(const std::wstring& file);
  void SelectLanguageByOption(kit::Option* option);
  void SelectLanguageByList(kit::Combo* combo);
  // Font index -> font of the language options, as the layout defines them.
  const std::map<int, kit::FontSpec>& LanguageFonts() const { return languageFonts_; }

  // --- pages
  DevicePage* GetPage(Family family) const { return pages_[halvren::device::FamilyIndex(family)]; }
  halvren::device::DLLFunctionManager& Devices() const { return devices_; }
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // The device selector's items: each connected device's item carries the "connected" mark.
  void MarkConnectedDevices();

 private:
  // After the start-up connect: when the selected device is not connected but another is, the
  // selector and the page follow the first connected one (in the selector's order), unless the
  // user has chosen a device meanwhile.
  void ShowAConnectedDevice();
  // The family of the selector's item (its user data is the family tag), if any.
  std::optional<Family> FamilyOfDeviceItem(int index) const;
  int LanguageOptionCount() const;
  // UI thread: a removal check found the page's device gone.
  void DeviceFoundLost(DevicePage* page);
  void JoinFinishedWorkers();

  halvren::device::DLLFunctionManager& devices_;
  MainFrameOptions options_;
  ReadProgress* progress_ = nullptr;
  // The running job's token (its end message carries it); 0 when none. Passes end with 0.
  std::uintptr_t jobToken_ = 0;
  std::uintptr_t lastToken_ = 0;
  DevicePage* commandPage_ = nullptr;
  std::uintptr_t startToken_ = 0;  // the start-up connect's job, until its end
  bool deviceChosen_ = false;      // the user chose a device in the selector
  std::vector<std::wstring> deviceItemTexts_;  // the selector's item texts as the layout has them
  void* deviceNotification_ = nullptr;
  bool arrivalDeferred_ = false;  // an arrival came while arrivals were suspended
  std::array<DevicePage*, halvren::device::kFamilyCount> pages_{};
  std::filesystem::path programFolder_;
  std::map<int, kit::FontSpec> languageFonts_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace app
