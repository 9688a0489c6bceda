#include "mouse/pages/CDialogMouseVelkSetting.h"

#include <optional>

#include "app/LivePages.h"
#include "app/MainFrame.h"
#include "app/Localisation.h"
#include "device/Notifications.h"
#include "keys/dialogs/FireKeyEdit.h"
#include "keys/dialogs/KeyEdit.h"
#include "keys/dialogs/MouseKeyEditHost.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/MacroDevicePorts.h"
#include "mouse/ImageFileMessages.h"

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

bool CDialogMouseVelkSetting::HasStripEditor() const { return Model().IsStripVariant(); }

void CDialogMouseVelkSetting::OnStripTabShown() {
  if (stripEditor_ != nullptr) stripEditor_->ShowStrip();
}

void CDialogMouseVelkSetting::PostStripCommand(int code, int effect) {
  if (code == static_cast<int>(pm::VelkCommand::CmdStripLed)) state_.pendingStripLed = effect;
  PostCommand(code);
}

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

app::DeviceRead CDialogMouseVelkSetting::ReadFromDevice() {
  app::DeviceRead read;
  pm::MouseDevice* device = Device();
  if (app::DevicePage::OpenDevice() != 0 || device == nullptr) return read;
  auto fresh = std::make_unique<mousepage::FreshMouseModel>(pm::EmptyModel(dev::Family::Velk));
  const pm::ConnectResult connect = pm::ConnectMouseDevice(fresh->model, *device, Session());
  switch (connect.outcome) {
    case pm::ConnectOutcome::NotPresent: return read;
    case pm::ConnectOutcome::RecoveredWithDefaults:
      // The device's own settings are unusable. The default profile was written and the device
      // restarts and is read after its return, unless no usable default image was found.
      if (std::optional<pm::UserMessage> message = pm::MessageFor(connect.recovery)) {
        TellUser(message->textId, message->values);
      }
      read.outcome = app::ReadOutcome::Recovered;
      return read;
    case pm::ConnectOutcome::Connected: break;
  }
  read.outcome = app::ReadOutcome::Connected;
  read.model = std::move(fresh);
  freshRead_ = true;
  RegisterCallbacks();
  return read;
}

app::CommandResult CDialogMouseVelkSetting::RunCommand(int code) {
  pm::MouseDevice* device = Device();
  if (device == nullptr) return {false, false};
  const pm::CommandOutcome outcome = pm::RunVelkCommand(code, commandModel_, state_, *device, Session());
  if (outcome.clearPollingIcons) {
    CDialogMouseVelkSetting* self = this;
    PostToUi([self] { self->ShowPollingLevel(-1); });
  }
  if (outcome.image) {
    if (std::optional<pm::UserMessage> message = pm::MessageFor(*outcome.image)) {
      TellUser(message->textId, message->values);
    }
    // Refused, or gone: the page reads the device again and shows what it really holds, or that
    // it is absent.
    if (outcome.image->DeviceStateUnknown()) return {false, false};
  }
  return {outcome.succeeded || !outcome.known, outcome.awaitingRestart};
}

void CDialogMouseVelkSetting::UnregisterCallbacks() {
  app::DevicePage::UnregisterCallbacks();
  if (device_ != nullptr) device_->SetResetCallback(nullptr, nullptr);
}

kit::Control* CDialogMouseVelkSetting::CreateControl(std::wstring_view className) {
  if (kit::EqualsNoCase(className, L"UartLedSettingPage_Velk")) {
    stripEditor_ = new mousepage::UartLedEdit_Velk(*this);
    return stripEditor_;
  }
  if (kit::EqualsNoCase(className, L"FireMacroSettingPage_Velk")) {
    halvren::keys::FireKeyEditServices services;
    services.model = [this]() -> pm::MouseProfileModel& { return Model(); };
    services.device = [this] { return Device(); };
    services.sevenPresets = [this] { return SevenRecoilPresets(); };
    services.pickColour = [this](std::uint32_t current) { return PickColour(current); };
    recoil_ = new halvren::keys::FireKeyEdit_Velk(std::move(services));
    return recoil_;
  }
  auto* page = halvren::macro::pages::CreateMacroPage(className, halvren::macro::MacroFamily::Velk, GetMainFrame());
  if (page == nullptr) return mousepage::MouseSettingPage::CreateControl(className);
  macroPage_ = page;
  page->SetDeviceSide([this] { return MacroDeviceSide(); });
  return page;
}

void CDialogMouseVelkSetting::ShowModel() {
  mousepage::MouseSettingPage::ShowModel();
  if (macroPage_ != nullptr) macroPage_->OnDeviceRead();
  if (recoil_ != nullptr && freshRead_.exchange(false)) recoil_->ForgetSelection();
  // A fresh read of the strip mouse: the editor shows it, whether or not its tab is open.
  if (stripEditor_ != nullptr && Model().IsStripVariant()) stripEditor_->ShowStrip();
}

void CDialogMouseVelkSetting::OnRecoilTabShown() {
  if (recoil_ != nullptr) recoil_->ShowIfNone();
}

bool CDialogMouseVelkSetting::EditAssignment(halvren::keys::ButtonAssignment& entry) {
  halvren::keys::MousePageFlags flags;
  flags.fireMacroSupported = FireMacroSupported();
  flags.sevenPresets = SevenRecoilPresets();
  halvren::keys::MouseKeyEditHost host(Model(), Device(), flags, app::ProgramTexts());
  halvren::keys::KeyEdit_Velk dialog(GetMainFrame(), host, entry);
  return dialog.Run();
}

void HALVREN_DEVICE_CALL CDialogMouseVelkSetting::ResetTrampoline(std::int32_t* status, void* context) {
  auto* page = static_cast<CDialogMouseVelkSetting*>(context);
  if (page == nullptr || status == nullptr) return;
  const std::int32_t value = *status;
  // The library's thread only hands the news to the UI thread.
  if (value != 0) return;  // not ready: nothing to do
  app::LivePages::With(page, [&] { page->PostToUi([page] { page->DeviceBack(); }); });
}

void CDialogMouseVelkSetting::OnDeviceBack() {
  pm::VelkResetPending().store(0);
  // A page that counts its device as gone meanwhile reads it whole.
  if (!state_.rateChanged.exchange(false) || GetConnected() != 1) {
    Reconnect();
    return;
  }
  // After a polling-rate change only the rate is read again.
  pm::MouseDevice* device = device_.get();
  auto rate = std::make_shared<std::optional<std::int32_t>>();
  CDialogMouseVelkSetting* self = this;
  RunOnWorker(
      [device, rate] {
        pm::MouseProfileModel scratch = pm::EmptyModel(dev::Family::Velk);
        if (device != nullptr && pm::ReadPollingRate(scratch, *device)) *rate = scratch.reportRate;
      },
      [self, rate] {
        if (*rate) self->Model().reportRate = **rate;
        self->ShowPollingLevel(self->Model().reportRate);
        self->EnableIfConnected();
      });
}

void CDialogMouseVelkSetting::OnRestartTimedOut() {
  pm::VelkResetPending().store(0);
  state_.rateChanged.store(false);
  if (device_ != nullptr) device_->SetResetCallback(nullptr, nullptr);
}
