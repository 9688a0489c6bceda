#include "mouse/pages/CDialogMouseVelkSetting.h"

#include "app/MainFrame.h"
#include "device/Notifications.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/MacroDevicePorts.h"

namespace pm = halvren::mouse;
namespace dev = halvren::device;

namespace {

mousepage::MousePageSpec VelkSpec() {
  mousepage::MousePageSpec pageSpec;
  pageSpec.family = dev::Family::Velk;
  pageSpec.rootName = L"device_Mouse_Velk_page";
  pageSpec.stageColourNotification = dev::kChangeDpiColorVelkData;
  return pageSpec;
}

}  // namespace

CDialogMouseVelkSetting::CDialogMouseVelkSetting(app::MainFrame* frame)
    : mousepage::MouseSettingPage(frame, VelkSpec()) {}

CDialogMouseVelkSetting::~CDialogMouseVelkSetting() {
  // The library must not call back into a page that is gone.
  if (device_ != nullptr) device_->SetResetCallback(nullptr, nullptr);
}

pm::MouseDevice* CDialogMouseVelkSetting::Device() {
  if (device_ == nullptr && GetMainFrame() != nullptr) device_ = pm::LibraryMouseDevice(Devices(), dev::Family::Velk);
  return device_.get();
}

void CDialogMouseVelkSetting::OnPageBuilt() {
  mousepage::MouseSettingPage::OnPageBuilt();
  Device();  // bound on the UI thread, before any worker runs
}

kit::Control* CDialogMouseVelkSetting::CreateControl(std::wstring_view className) {
  auto* page = halvren::macro::pages::CreateMacroPage(className, halvren::macro::MacroFamily::Velk, GetMainFrame());
  if (page == nullptr) return mousepage::MouseSettingPage::CreateControl(className);
  macroPage_ = page;
  page->SetDeviceSide([this] { return MacroDeviceSide(); });
  return page;
}

// What the macro page changes on the device: the device's macro list and the key tables of the
// model, through the Velk macro entry points. Nothing is on the device while it is not connected.
halvren::macro::TransferTarget CDialogMouseVelkSetting::MacroDeviceSide() {
  halvren::macro::TransferTarget target;
  target.family = halvren::macro::MacroFamily::Velk;
  pm::MouseDevice* device = Device();
  if (GetConnected() != 1 || device == nullptr) return target;
  if (macroPort_ == nullptr) macroPort_ = std::make_unique<pm::MouseMacroPort>(*device);
  target.port = macroPort_.get();
  target.deviceMacros = &Model().macros;
  target.keyTables = &Model().keyTables;
  target.profiles = Model().ProfileCount();
  target.library = &halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Velk);
  return target;
}

void CDialogMouseVelkSetting::ShowModel() {
  mousepage::MouseSettingPage::ShowModel();
  if (macroPage_ != nullptr) macroPage_->OnDeviceRead();
}

bool CDialogMouseVelkSetting::HasStripEditor() const { return Model().IsStripVariant(); }

pm::MouseSession CDialogMouseVelkSetting::Session() const {
  pm::MouseSession session;
  session.ids = Devices().Identity().Ids(dev::Family::Velk);
  session.fireMacroFlag = GetOpenArgs().fireMacroFlag;
  session.buttonCount = ButtonCount();
  session.programFolder = ProgramFolder();
  // The change callback is the page base's (registered after the read); the reset callback is ours.
  session.changeCallback = nullptr;
  session.resetCallback = &CDialogMouseVelkSetting::ResetTrampoline;
  session.context = const_cast<CDialogMouseVelkSetting*>(this);
  return session;
}

std::int32_t CDialogMouseVelkSetting::OpenDevice() {
  lastConnect_ = pm::ConnectOutcome::NotPresent;
  const std::int32_t opened = app::DevicePage::OpenDevice();
  pm::MouseDevice* device = Device();
  if (opened != 0 || device == nullptr) return opened != 0 ? opened : -1;
  lastConnect_ = pm::ConnectMouseDevice(Model(), *device, Session()).outcome;
  return lastConnect_ == pm::ConnectOutcome::NotPresent ? -1 : 0;
}

std::int32_t CDialogMouseVelkSetting::ReadAll() {
  // The read sequence already wrote the default profile when the configuration was unusable.
  return lastConnect_ == pm::ConnectOutcome::RecoveredWithDefaults ? static_cast<std::int32_t>(dev::kUnusableConfiguration)
                                                                   : 0;
}

bool CDialogMouseVelkSetting::RunCommand(int code) {
  pm::MouseDevice* device = Device();
  if (device == nullptr) return false;
  const pm::CommandOutcome outcome = pm::RunVelkCommand(code, Model(), state_, *device, Session());
  if (outcome.clearPollingIcons) {
    CDialogMouseVelkSetting* self = this;
    PostToUi([self] { self->ShowPollingLevel(-1); });
  }
  return outcome.awaitingRestart;
}

void HALVREN_DEVICE_CALL CDialogMouseVelkSetting::ResetTrampoline(std::int32_t* status, void* context) {
  auto* page = static_cast<CDialogMouseVelkSetting*>(context);
  if (page != nullptr && status != nullptr) page->OnRestart(*status);
}

// The library's thread: the device is back after a restart.
void CDialogMouseVelkSetting::OnRestart(std::int32_t status) {
  pm::MouseDevice* device = device_.get();
  if (device == nullptr) return;
  switch (pm::HandleVelkRestart(status, Model(), state_, *device)) {
    case pm::RestartOutcome::Ignored: return;
    case pm::RestartOutcome::PollingRateRead: {
      const int level = Model().reportRate;
      CDialogMouseVelkSetting* self = this;
      PostToUi([self, level] { self->ShowPollingLevel(level); });
      SetRootEnabledLater(true);
      return;
    }
    case pm::RestartOutcome::ReconnectNeeded: ConnectDevice(); return;
  }
}
