#include "mouse/pages/CDialogMouseVelkSetting.h"

#include <memory>
#include <optional>

#include "app/LivePages.h"
#include "app/MainFrame.h"
#include "device/Notifications.h"

namespace pm = halvren::mouse;
namespace dev = halvren::device;

namespace {

mousepage::MousePageDescription VelkDescription() {
  mousepage::MousePageDescription description;
  description.family = dev::Family::Velk;
  description.rootName = L"device_Mouse_Velk_page";
  description.stageColourNotification = dev::kChangeDpiColorVelkData;
  description.traceMark = L"----";
  return description;
}

}  // namespace

CDialogMouseVelkSetting::CDialogMouseVelkSetting(app::MainFrame* frame)
    : mousepage::MouseSettingPage(frame, VelkDescription()) {}

CDialogMouseVelkSetting::~CDialogMouseVelkSetting() {
  // The library must not call back into a page that is gone.
  if (pm::MouseDevice* device = Device()) device->SetResetCallback(nullptr, nullptr);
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
  pm::MouseSession session = mousepage::MouseSettingPage::Session();
  session.resetCallback = &CDialogMouseVelkSetting::ResetTrampoline;
  session.context = const_cast<CDialogMouseVelkSetting*>(this);
  return session;
}

void CDialogMouseVelkSetting::UnregisterCallbacks() {
  mousepage::MouseSettingPage::UnregisterCallbacks();
  if (pm::MouseDevice* device = Device()) device->SetResetCallback(nullptr, nullptr);
}

kit::Control* CDialogMouseVelkSetting::CreateControl(std::wstring_view className) {
  if (kit::EqualsNoCase(className, L"UartLedSettingPage_Velk")) {
    stripEditor_ = new mousepage::UartLedEdit_Velk(*this);
    return stripEditor_;
  }
  return mousepage::MouseSettingPage::CreateControl(className);
}

void CDialogMouseVelkSetting::ShowModel() {
  mousepage::MouseSettingPage::ShowModel();
  // A fresh read of the strip mouse: the editor shows it, whether or not its tab is open.
  if (stripEditor_ != nullptr && Model().IsStripVariant()) stripEditor_->ShowStrip();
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
  // After a polling-rate change only the rate is read again, with the profile and the stage: the
  // device was away while it restarted and could not report presses of its own buttons.
  pm::MouseDevice* device = Device();
  struct Back {
    std::optional<std::int32_t> rate;
    std::int32_t profile = -1;  // -1: not read
    std::int32_t stage = -1;
  };
  auto back = std::make_shared<Back>();
  CDialogMouseVelkSetting* self = this;
  // A read or command taken over while this one ran brought newer news: what is read here is
  // then left alone; so are the profile and stage once the device has reported its buttons since.
  const std::uint64_t adoptions = Adoptions();
  const std::uint64_t reports = ButtonReports();
  const dev::DLLFunctionManager* devices = &Devices();
  RunOnWorker(
      [device, back, devices] {
        if (device == nullptr) return;
        std::unique_lock<std::recursive_mutex> serial = devices->Serial(dev::Family::Velk);
        pm::MouseProfileModel scratch = pm::EmptyModel(dev::Family::Velk);
        if (pm::ReadPollingRate(scratch, *device)) back->rate = scratch.reportRate;
        scratch.profileIndex = -1;
        scratch.cpiGear = -1;
        pm::ReadProfileAndStage(scratch, *device);
        back->profile = scratch.profileIndex;
        back->stage = scratch.cpiGear;
      },
      [self, back, adoptions, reports] {
        self->WhenNoDialog([self, back, adoptions, reports] {
          if (self->Adoptions() != adoptions) return;
          if (back->rate) self->Model().reportRate = *back->rate;
          self->ShowPollingLevel(self->Model().reportRate);
          // As if the device had reported its buttons (a value not read changes nothing).
          if (self->ButtonReports() == reports) self->OnDeviceChanged(back->profile, back->stage);
          self->EnableIfConnected();
        });
      });
}

void CDialogMouseVelkSetting::OnRestartTimedOut() {
  pm::VelkResetPending().store(0);
  state_.rateChanged.store(false);
  if (pm::MouseDevice* device = Device()) device->SetResetCallback(nullptr, nullptr);
}
