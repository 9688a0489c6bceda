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
  // After a polling-rate change only the rate is read again.
  pm::MouseDevice* device = Device();
  auto rate = std::make_shared<std::optional<std::int32_t>>();
  CDialogMouseVelkSetting* self = this;
  // A read or command taken over while this one ran brought newer news: the rate read here is
  // then left alone.
  const std::uint64_t adoptions = Adoptions();
  const dev::DLLFunctionManager* devices = &Devices();
  RunOnWorker(
      [device, rate, devices] {
        std::unique_lock<std::recursive_mutex> serial = devices->Serial(dev::Family::Velk);
        pm::MouseProfileModel scratch = pm::EmptyModel(dev::Family::Velk);
        if (device != nullptr && pm::ReadPollingRate(scratch, *device)) *rate = scratch.reportRate;
      },
      [self, rate, adoptions] {
        self->WhenNoDialog([self, rate, adoptions] {
          if (self->Adoptions() != adoptions) return;
          if (*rate) self->Model().reportRate = **rate;
          self->ShowPollingLevel(self->Model().reportRate);
          self->EnableIfConnected();
        });
      });
}

void CDialogMouseVelkSetting::OnRestartTimedOut() {
  pm::VelkResetPending().store(0);
  state_.rateChanged.store(false);
  if (pm::MouseDevice* device = Device()) device->SetResetCallback(nullptr, nullptr);
}
