// What every device page shares: the connected flag, listening to the main window, the read,
// connection-error, "Update_Profile" and "Change_Language_Profile" notifications, enabling and
// disabling the layout's root, and the shape of ConnectDevice and RunDeviceCommand.
//
// A family's page derives from DevicePage and fills in the hooks; everything else is done here
// once for all six families:
//
//   ConnectDevice (device worker, or the UI thread on an arrival)
//     OpenDevice                   InitMCUDevice with the family's ids    -> not 0: not connected
//     ClearModel                   empty the lists the read fills
//     ReadAll                      the family's read-all call
//       0x8000FFFF -> RecoverWithDefaults, return false (flag and view unchanged)
//     ReadSettings                 the family's read sequence into its model
//     connected = 1, RegisterCallbacks (change callback -> OnDeviceChanged on the UI thread)
//     the view is refreshed on the UI thread (the family's read message; RefreshAll)
//
//   RunDeviceCommand (device worker): root disabled, RunCommand(code), root enabled again unless
//   RunCommand says the device restarts.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/FamilyDevice.h"
#include "device/Families.h"
#include "kit/Kit.h"

namespace app {

class MainFrame;

class DevicePage : public kit::Container, public kit::INotifyUI, public kit::IDialogBuilderCallback {
 public:
  // `rootName`: the root control of the page's layout ("device_Mouse_Velk_page").
  DevicePage(MainFrame* frame, Family family, std::wstring rootName);
  ~DevicePage() override;

  std::wstring_view GetClass() const override;
  Family GetFamily() const { return family_; }
  bool IsMousePage() const;
  MainFrame* GetMainFrame() const { return frame_; }
  // 1 after a successful connect, 0 otherwise.
  int GetConnected() const { return connected_.load(); }
  // The root control of the page's layout, or nullptr when the layout did not load.
  kit::Control* GetRoot() const { return root_; }

  // Joins the window: registers as a listener, builds the family's layout, then OnPageBuilt.
  void DoInit() final;
  void Notify(kit::Notification& msg) final;
  // Sub-pages of the layout; the family's page answers its own element names.
  kit::Control* CreateControl(std::wstring_view className) override;

  // --- device worker (or the UI thread for arrivals); no control is touched here
  bool ConnectDevice();
  void RunDeviceCommand(int code);
  // InitMCUDevice again with the arguments of the last connect (removal check); 0 = still there.
  std::int32_t ProbeDevice();

  // --- UI thread
  // Disabled root while not connected; otherwise enabled, then ShowModel.
  void RefreshAll();
  // A long device operation run here on the UI thread: the layout's "loading_gif" is shown and
  // started before it and stopped and hidden after it. Returns the operation's result.
  bool WithLoadingAnimation(const std::function<bool()>& operation);
  // UI thread: asks the main window to run command `code` of this page on a device worker (the
  // family's write notification, sent asynchronously with the code as second parameter). Dropped
  // while another job runs.
  void RequestCommand(int code);


 protected:
  // --- hooks of the family (defaults do the shared part)
  // Before the layout is built (the page is already a listener), and after it.
  virtual void OnPageCreating() {}
  virtual void OnPageBuilt() {}
  // The arguments of InitMCUDevice. Default: the fire-macro flag from the visibility of
  // "fire_macro_Settings" + suffix as the layout had it, zero LED bytes.
  virtual OpenArgs GetOpenArgs() const;
  virtual std::int32_t OpenDevice();
  virtual void ClearModel() {}
  virtual std::int32_t ReadAll();
  // The device holds no usable settings. Default: default image 1 written with mode 1.
  virtual void RecoverWithDefaults();
  // The family's read sequence; false when a read failed (the page still counts as connected).
  virtual bool ReadSettings() { return true; }
  // Default: the family's change callback (where it has one) with this page as context.
  virtual void RegisterCallbacks();
  // UI thread: the user changed profile or DPI stage on the device itself.
  virtual void OnDeviceChanged(std::int32_t profile, std::int32_t stage) {
    (void)profile;
    (void)stage;
  }
  // Device worker: performs command `code`; true when the device restarts and the page stays
  // disabled until it is back.
  virtual bool RunCommand(int code) {
    (void)code;
    return false;
  }
  // UI thread: redraws every section from the model (the root is already enabled).
  virtual void ShowModel() {}
  // UI thread, connected mouse pages only: after a job ("Update_Profile") and after a language
  // chosen by option ("Change_Language_Profile").
  virtual void OnUpdateProfile();
  virtual void OnLanguageChanged() {}
  // Every notification the shared part does not consume.
  virtual void OnPageNotify(kit::Notification& msg) { (void)msg; }

  // --- helpers
  const halvren::device::DLLFunctionManager& Devices() const;
  std::filesystem::path ProgramFolder() const;
  // Thread-safe: runs `task` on the UI thread while the window exists.
  bool PostToUi(std::function<void()> task) const;
  // Thread-safe: the root enabled or disabled on the UI thread.
  void SetRootEnabledLater(bool enabled) const;
  kit::Control* Find(std::wstring_view name) const;

  std::atomic<int> connected_{0};

 private:
  static void HALVREN_DEVICE_CALL ChangeTrampoline(std::int32_t* profile, std::int32_t* stage, void* context);

  MainFrame* frame_;
  Family family_;
  std::wstring rootName_;
  kit::Control* root_ = nullptr;
  kit::UiPoster poster_;
  kit::NativeHandle frameHandle_ = nullptr;
  bool fireMacroFlag_ = false;
  OpenArgs lastOpen_{};
  std::atomic<bool> callbackRegistered_{false};
};

}  // namespace app
