#include "app/DevicePage.h"

#include "app/LivePages.h"
#include "app/MainFrame.h"
#include "device/Notifications.h"

namespace app {

namespace dev = halvren::device;

namespace {
constexpr std::uint32_t kRestartTimer = 0x4A0B;
}  // namespace

DevicePage::DevicePage(MainFrame* frame, Family family, std::wstring rootName)
    : frame_(frame), family_(family), rootName_(std::move(rootName)) {
  LivePages::Add(this);
}

DevicePage::~DevicePage() {
  // The library must not call a page that is gone.
  DetachFromDevice();
  if (manager_ != nullptr) manager_->RemoveNotifier(this);
}

void DevicePage::DetachFromDevice() {
  if (detached_) return;
  detached_ = true;
  UnregisterCallbacks();
  // A callback that already looked the page up finishes before this returns.
  LivePages::Remove(this);
  if (manager_ != nullptr) manager_->KillTimers(this);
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
  messages_.Bind(frame_, poster_);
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
  // While the page's device is read again or restarts, the page shows its model but stays disabled.
  root_->SetEnabled(!connecting_ && !awaitingRestart_);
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

void DevicePage::UnregisterCallbacks() {
  if (callbackRegistered_.load() && frame_ != nullptr) SetChangeCallback(Devices(), family_, nullptr, nullptr);
}

void HALVREN_DEVICE_CALL DevicePage::ChangeTrampoline(std::int32_t* profile, std::int32_t* stage, void* context) {
  auto* page = static_cast<DevicePage*>(context);
  if (page == nullptr) return;
  const std::int32_t p = profile != nullptr ? *profile : -1;
  const std::int32_t s = stage != nullptr ? *stage : -1;
  LivePages::With(page, [&] { page->PostToUi([page, p, s] { page->OnDeviceChanged(p, s); }); });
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
  if (manager_ == nullptr) return;
  // Disabled here, on the UI thread, so that no edit reaches the model before the command has
  // taken what it writes.
  if (root_ != nullptr) root_->SetEnabled(false);
  manager_->SendNotify(nullptr, dev::NotificationsOf(family_).write, 0, code, true);
}

void DevicePage::TellUser(std::wstring text, std::vector<std::wstring> values) {
  messages_.Post(std::move(text), std::move(values));
}

bool DevicePage::AskUser(const std::wstring& text, const std::vector<std::wstring>& values) {
  return WarrningMessage::Show(frame_, FillValues(kit::TextTable::Global().Translate(text), values));
}

void DevicePage::DoPaint(kit::Canvas& canvas, const kit::Rect& dirty) {
  kit::Container::DoPaint(canvas, dirty);
  PaintDimmedWhileDisabled(root_, canvas, dirty);
}

void PaintDimmedWhileDisabled(const kit::Control* root, kit::Canvas& canvas, const kit::Rect& dirty) {
  if (root == nullptr || root->IsEnabled()) return;
  const kit::Rect area = root->GetPos().Intersect(dirty);
  if (!area.Empty()) canvas.FillRect(area, 0x9914171C);
}

bool DevicePage::PostToUi(std::function<void()> task) const { return poster_.Post(std::move(task)); }

DeviceRead DevicePage::ReadFromDevice() {
  DeviceRead read;
  if (OpenDevice() != 0) return read;
  if (ReadAll() == dev::kUnusableConfiguration) {
    // Present, but its settings cannot be used: it gets a default image and restarts; the page
    // stays as it is until the device is read after its return.
    RecoverWithDefaults();
    read.outcome = ReadOutcome::Recovered;
    return read;
  }
  read.model = ReadSettings(read.complete);
  read.outcome = ReadOutcome::Connected;
  RegisterCallbacks();
  return read;
}

bool DevicePage::ConnectDevice() {
  DeviceRead read = ReadFromDevice();
  const bool connected = read.outcome == ReadOutcome::Connected;
  const bool complete = read.complete;
  auto handed = std::make_shared<DeviceRead>(std::move(read));
  DevicePage* self = this;
  PostToUi([self, handed] { self->AdoptRead(std::move(*handed)); });
  return connected && complete;
}

void DevicePage::AdoptRead(DeviceRead read) {
  connecting_ = false;
  switch (read.outcome) {
    case ReadOutcome::Connected:
      if (removalPending_) {
        // The device went away while it was read: what came back may be half a device. It is
        // read again, which finds it gone or reads it whole.
        removalPending_ = false;
        arrivalPending_ = false;
        Reconnect();
        return;
      }
      AdoptModel(std::move(read.model));
      connected_ = 1;
      // The view follows: the family's read message becomes its read notification. Only an
      // adopted read sends it; one thrown away above must not mark the page connected.
      if (kit::Backend* backend = kit::CurrentBackend())
        backend->PostWindowMessage(frameHandle_, dev::NotificationsOf(family_).readMessage, 0, 0);
      break;
    case ReadOutcome::NotPresent:
      connected_ = 0;
      RefreshAll();
      break;
    case ReadOutcome::Recovered: break;
  }
  // An arrival or a removal while this connect ran is handled now.
  if (arrivalPending_) {
    arrivalPending_ = false;
    if (connected_.load() != 1 && !awaitingRestart_) {
      removalPending_ = false;
      Reconnect();
      return;
    }
  }
  if (removalPending_) {
    removalPending_ = false;
    if (connected_.load() == 1 && frame_ != nullptr) frame_->CheckLostDevices();
  }
}

void DevicePage::BeginCommand(int code) {
  commandRunning_ = true;
  backEarly_ = false;
  if (root_ != nullptr) root_->SetEnabled(false);
  PrepareCommand(code);
}

void DevicePage::RunDeviceCommand(int code) {
  const CommandResult result = RunCommand(code);
  DevicePage* self = this;
  PostToUi([self, result] { self->FinishCommand(result); });
}

void DevicePage::FinishCommand(const CommandResult& result) {
  commandRunning_ = false;
  AdoptCommand(result);
  if (result.awaitingRestart) {
    BeginRestartWait();
    // The device may have been back before the command's result was handed over.
    if (backEarly_) DeviceBack();
    return;
  }
  backEarly_ = false;
  if (!result.succeeded && connected_.load() == 1) {
    // What the device holds is read again, so that the page shows the device as it is.
    Reconnect();
    return;
  }
  // A device lost meanwhile leaves the page disabled.
  EnableIfConnected();
}

void DevicePage::EnableIfConnected() {
  if (root_ != nullptr && connected_.load() == 1 && !connecting_ && !awaitingRestart_) root_->SetEnabled(true);
}

void DevicePage::Reconnect() {
  if (frame_ != nullptr) frame_->ConnectPages({this});
}

void DevicePage::RunOnWorker(std::function<void()> work, std::function<void()> done) {
  if (frame_ == nullptr) return;
  DevicePage* self = this;
  frame_->RunWorker([self, work = std::move(work), done = std::move(done)]() mutable {
    if (work) work();
    self->PostToUi(std::move(done));
  });
}

void DevicePage::DeviceBack() {
  if (commandRunning_) {
    backEarly_ = true;
    return;
  }
  backEarly_ = false;
  if (!awaitingRestart_) {
    // Back after the page gave up waiting: read it like an arrival.
    if (connected_.load() != 1 && !connecting_) Reconnect();
    return;
  }
  EndRestartWait();
  OnDeviceBack();
}

void DevicePage::BeginRestartWait() {
  awaitingRestart_ = true;
  if (manager_ != nullptr && frame_ != nullptr) manager_->SetTimer(this, kRestartTimer, frame_->RestartTimeLimitMs());
}

void DevicePage::EndRestartWait() {
  awaitingRestart_ = false;
  if (manager_ != nullptr) manager_->KillTimer(this, kRestartTimer);
}

void DevicePage::DoEvent(kit::UiEvent& event) {
  if (event.type == kit::UiEvent::kTimer && event.wParam == kRestartTimer) {
    if (manager_ != nullptr) manager_->KillTimer(this, kRestartTimer);
    if (!awaitingRestart_) return;
    // The device did not come back: it counts as absent, and arrivals count again.
    EndRestartWait();
    OnRestartTimedOut();
    connected_ = 0;
    RefreshAll();
    return;
  }
  kit::Container::DoEvent(event);
}

}  // namespace app
