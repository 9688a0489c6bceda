/*
 * Wires up the shipped program. It maps each Family to its page class and fills MainFrameOptions
 * with the pointer-settings reader and the Velk-restart test. It also wraps a system
 * StartupServices so that the window, loop and UI resources come from the kit while
 * operating-system calls are forwarded unchanged.
 */
#include "app/program/Program.h"

#include "keyboard/CDialogKeySetting.h"
#include "mouse/PointerSettings.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/CDialogMouseBrisaDriverSetting.h"
#include "mouse/pages/CDialogMouseBrisaSetting.h"
#include "mouse/pages/CDialogMouseDornSetting.h"
#include "mouse/pages/CDialogMouseQuillSetting.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"
#include "platform/PointerSystem.h"

namespace app {

// The six families each get their page class; any other value yields null.
DevicePage* CreateProgramPage(Family family, MainFrame* frame) {
  switch (family) {
    case Family::Tarn: return new CDialogKeySetting(frame);
    case Family::Brisa: return new CDialogMouseBrisaSetting(frame);
    case Family::Brisa_Driver: return new CDialogMouseBrisaDriverSetting(frame);
    case Family::Velk: return new CDialogMouseVelkSetting(frame);
    case Family::Dorn: return new CDialogMouseDornSetting(frame);
    case Family::Quill: return new CDialogMouseQuillSetting(frame);
  }
  return nullptr;
}

MainFrameOptions ProgramFrameOptions() {
  MainFrameOptions options;
  options.pages = &CreateProgramPage;
  options.readPointerSettings = [] {
    halvren::mouse::ReadPointerSettings(halvren::mouse::ProcessPointerSettings(), platform::SystemPointer());
  };
  // Arrivals are suspended only while VelkResetPending holds exactly 1; any other value lets them
  // through.
  options.arrivalsSuspended = [] { return halvren::mouse::VelkResetPending().load() == 1; };
  return options;
}

namespace {

class KitStartupServices final : public platform::StartupServices {
 public:
  KitStartupServices(platform::StartupServices& system, kit::Backend& backend) : system_(system), backend_(backend) {}

  bool TopLevelWindowExists(const std::wstring& className) override { return system_.TopLevelWindowExists(className); }
  void InstallCrashHandler(unsigned flags) override { system_.InstallCrashHandler(flags); }
  std::wstring ProgramFolder() override { return system_.ProgramFolder(); }
  // Installs backend_ before setting the paths; the instance path comes from system_ again, while
  // only the resource path comes from `folder`.
  void SetUiResourceFolder(const std::wstring& folder) override {
    kit::InstallBackend(&backend_);
    kit::PaintManager::SetInstancePath(system_.ProgramFolder());
    kit::PaintManager::SetResourcePath(folder);
  }
  void LoadRichEdit() override { system_.LoadRichEdit(); }
  void FreeRichEdit() override { system_.FreeRichEdit(); }
  bool ComInitialize() override { return system_.ComInitialize(); }
  bool OleInitialize() override { return system_.OleInitialize(); }
  void ComModuleInit() override { system_.ComModuleInit(); }
  void ComModuleTerm() override { system_.ComModuleTerm(); }
  void OleUninitialize() override { system_.OleUninitialize(); }
  void ComUninitialize() override { system_.ComUninitialize(); }

  bool CreateMainWindow(const platform::MainWindowPlacement& placement) override {
    // The library manager is made here, on the UI thread, before any device worker exists.
    auto& devices = halvren::device::DLLFunctionManager::GetInstance();
    MainFrameOptions options = ProgramFrameOptions();
    // Shared with the frame's options; the frame sets it to true when it deletes itself.
    auto deleted = std::make_shared<bool>(false);
    options.deleted = deleted;
    auto* frame = new MainFrame(devices, std::move(options));
    // Rect takes left, top, right and bottom: a placement at (0,0) with size 1310 x 749 gives {0,
    // 0, 1310, 749}.
    const kit::Rect rect{placement.x, placement.y, placement.x + placement.width, placement.y + placement.height};
    const bool created = frame->Create(nullptr, placement.title, kit::WindowKind::kOverlapped, false, rect) != nullptr;
    // A creation that failed after the native window existed has deleted the object already.
    if (!created && !*deleted) delete frame;
    return created;
  }

  void RunMessageLoop() override { backend_.RunMessageLoop(); }
  void ReleaseUiResources() override { kit::PaintManager::ClearSharedResources(); }

 private:
  platform::StartupServices& system_;
  kit::Backend& backend_;
};

}  // namespace

// The returned object keeps `system` and `backend` by reference, so both must outlive it.
std::unique_ptr<platform::StartupServices> CreateKitStartupServices(platform::StartupServices& system,
                                                                  kit::Backend& backend) {
  return std::make_unique<KitStartupServices>(system, backend);
}

}  // namespace app
