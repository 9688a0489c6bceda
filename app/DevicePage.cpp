#include "app/DevicePage.h"

#include "app/MainFrame.h"
#include "device/Notifications.h"

namespace app {

namespace dev = halvren::device;

DevicePage::DevicePage(MainFrame* frame, Family family, std::wstring rootName)
    : frame_(frame), family_(family), rootName_(std::move(rootName)) {}

DevicePage::~DevicePage() {
  // The library must not call a page that is gone.
  if (callbackRegistered_.load() && frame_ != nullptr) SetChangeCallback(Devices(), family_, nullptr, nullptr);
  if (manager_ != nullptr) manager_->RemoveNotifier(this);
}

std::wstring_view DevicePage::GetClass() const { return dev::Info(family_).pageElement; }

bool DevicePage::IsMousePage() const { return dev::Info(family_).kind == dev::FamilyKind::Mouse; }

const dev::DLLFunctionManager& DevicePage::Devices() const { return frame_->Devices(); }

std::filesystem::path DevicePage::ProgramFolder() const { return frame_->ProgramFolder(); }

kit::Control* DevicePage::Find(std::wstring_view name) const {
  return manager_ != nullptr ? manager_->FindControl(name) : nullptr;
}

void DevicePage::DoInit() {
  if (manager_ == nullptr) return;
  poster_ = manager_->Poster();
  frameHandle_ = manager_->GetHandle();
  manager_->AddNotifier(this);
  OnPageCreating();
  kit::DialogBuilder builder;
  kit::Control* layout = builder.Create(std::wstring(dev::Info(family_).layoutFile), this, manager_, this);
  if (layout == nullptr) {
    kit::ReportError(builder.GetError());
  } else {
    Add(layout);
  }
  root_ = layout != nullptr ? layout->FindSubControl(rootName_) : nullptr;
  // Disabled until the device has been read.
  if (root_ != nullptr) root_->SetEnabled(false);
  const std::wstring fireTab = L"fire_macro_Settings" + std::wstring(dev::Info(family_).controlSuffix);
  kit::Control* fire = layout != nullptr ? layout->FindSubControl(fireTab) : nullptr;
  fireMacroFlag_ = fire != nullptr && fire->IsVisible();
  OnPageBuilt();
}

kit::Control* DevicePage::CreateControl(std::wstring_view className) {
  (void)className;
  return nullptr;
}

void DevicePage::Notify(kit::Notification& msg) {
  const dev::FamilyNotifications& names = dev::NotificationsOf(family_);
  if (msg.Is(names.read)) {
    connected_ = 1;
    RefreshAll();
    return;
  }
  if (msg.Is(names.connectError)) {
    connected_ = 0;
    RefreshAll();
    return;
  }
  if (IsMousePage()) {
    if (msg.Is(dev::kUpdateProfile)) {
      if (connected_.load() == 1) OnUpdateProfile();
      return;
    }
    if (msg.Is(dev::kChangeLanguageProfile)) {
      if (connected_.load() == 1) OnLanguageChanged();
      return;
    }
  }
  OnPageNotify(msg);
}

void DevicePage::OnUpdateProfile() {
  if (root_ != nullptr) root_->NeedUpdate();
  Invalidate();
}

void DevicePage::RefreshAll() {
  if (root_ == nullptr) return;
  const bool connected = connected_.load() == 1;
  // The page's optional status line: "Connected" or "No device connected".
  if (kit::Control* status = root_->FindSubControl(L"device_status_" + kit::FromUtf8(dev::Info(family_).tag))) {
    status->SetText(connected ? L"*506" : L"*505");
    status->SetEnabled(connected);  // its own colours tell the two states apart
  }
  if (!connected) {
    root_->SetEnabled(false);
    return;
  }
  root_->SetEnabled(true);
  ShowModel();
}

OpenArgs DevicePage::GetOpenArgs() const {
  OpenArgs args;
  args.fireMacroFlag = fireMacroFlag_ ? 1 : 0;
  return args;
}

std::int32_t DevicePage::OpenDevice() {
  lastOpen_ = GetOpenArgs();
  return OpenFamilyDevice(Devices(), family_, lastOpen_);
}

std::int32_t DevicePage::ProbeDevice() { return OpenFamilyDevice(Devices(), family_, lastOpen_); }

std::int32_t DevicePage::ReadAll() { return ReadAllSettings(Devices(), family_, nullptr); }

void DevicePage::RecoverWithDefaults() { WriteDefaultImage(Devices(), family_, GetOpenArgs(), ProgramFolder(), 1); }

void DevicePage::RegisterCallbacks() {
  if (!HasChangeCallback(family_)) return;
  if (SetChangeCallback(Devices(), family_, &DevicePage::ChangeTrampoline, this) == 0) callbackRegistered_ = true;
}

void HALVREN_DEVICE_CALL DevicePage::ChangeTrampoline(std::int32_t* profile, std::int32_t* stage, void* context) {
  auto* page = static_cast<DevicePage*>(context);
  if (page == nullptr) return;
  const std::int32_t p = profile != nullptr ? *profile : -1;
  const std::int32_t s = stage != nullptr ? *stage : -1;
  page->PostToUi([page, p, s] { page->OnDeviceChanged(p, s); });
}

bool DevicePage::WithLoadingAnimation(const std::function<bool()>& operation) {
  auto* gif = dynamic_cast<kit::GifAnim*>(root_ != nullptr ? root_->FindSubControl(L"loading_gif") : nullptr);
  if (gif != nullptr) {
    gif->SetVisible(true);
    gif->PlayGif();
  }
  const bool result = operation ? operation() : false;
  if (gif != nullptr) {
    gif->StopGif();
    gif->SetVisible(false);
  }
  return result;
}

void DevicePage::RequestCommand(int code) {
  if (manager_ != nullptr) manager_->SendNotify(nullptr, dev::NotificationsOf(family_).write, 0, code, true);
}

bool DevicePage::PostToUi(std::function<void()> task) const { return poster_.Post(std::move(task)); }

void DevicePage::SetRootEnabledLater(bool enabled) const {
  DevicePage* self = const_cast<DevicePage*>(this);
  PostToUi([self, enabled] {
    if (self->root_ != nullptr) self->root_->SetEnabled(enabled);
  });
}

bool DevicePage::ConnectDevice() {
  if (OpenDevice() != 0) {
    connected_ = 0;
    DevicePage* self = this;
    PostToUi([self] { self->RefreshAll(); });
    return false;
  }
  ClearModel();
  if (ReadAll() == dev::kUnusableConfiguration) {
    // Present, but its settings cannot be used: it gets a default image and restarts; the page
    // stays as it is until the device is read after its return.
    RecoverWithDefaults();
    return false;
  }
  const bool read = ReadSettings();
  connected_ = 1;
  RegisterCallbacks();
  // The view follows on the UI thread: the family's read message becomes its read notification.
  kit::Backend* backend = kit::CurrentBackend();
  if (backend == nullptr || !backend->PostWindowMessage(frameHandle_, dev::NotificationsOf(family_).readMessage, 0, 0)) {
    DevicePage* self = this;
    PostToUi([self] { self->RefreshAll(); });
  }
  return read;
}

void DevicePage::RunDeviceCommand(int code) {
  SetRootEnabledLater(false);
  const bool awaitingRestart = RunCommand(code);
  if (!awaitingRestart) SetRootEnabledLater(true);
}

}  // namespace app
