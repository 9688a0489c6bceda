#include "app/DevicePage.h"

#include "app/LivePages.h"
#include "app/MainFrame.h"
#include "device/Notifications.h"

namespace app {

namespace dev = halvren::device;

namespace {
constexpr std::uint32_t kRestartTimer = 0x4A0B;
// "The device does not take the settings of %1 ... Write the default settings?"
constexpr const wchar_t* kImportUnusableText = L"*360";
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
  if (detached_.load()) return;
  {
    // A worker inside its device work finishes it first; one that starts later sees the flag and
    // leaves the library alone, so nothing registers a callback after this.
    std::unique_lock<std::recursive_mutex> serial;
    if (frame_ != nullptr) serial = Devices().Serial(family_);
    detached_ = true;
    UnregisterCallbacks();
  }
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

std::int32_t DevicePage::ProbeDevice() {
  std::unique_lock<std::recursive_mutex> serial = Devices().Serial(family_);
  if (detached_.load()) return 0;
  return OpenFamilyDevice(Devices(), family_, lastOpen_);
}

std::int32_t DevicePage::ReadAll() { return ReadAllSettings(Devices(), family_, nullptr); }

void DevicePage::RecoverWithDefaults() { WriteDefaultImage(Devices(), family_, GetOpenArgs(), ProgramFolder(), 1); }

void DevicePage::RegisterCallbacks() {
  if (!HasChangeCallback(family_) || detached_.load()) return;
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
  LivePages::With(page, [&] { page->PostToUi([page, p, s] { page->TakeButtonReport(p, s); }); });
}

void DevicePage::TakeButtonReport(std::int32_t profile, std::int32_t stage) {
  if (connecting_) {
    reportsDuringRead_.emplace_back(profile, stage);
    return;
  }
  WhenNoDialog([this, profile, stage] { OnDeviceChanged(profile, stage); });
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

void DevicePage::RequestDropped() {
  if (connecting_ || awaitingRestart_ || connected_.load() != 1) {
    // The read under way (or the one after the restart) shows the device as it is.
    RefreshAll();
    return;
  }
  TellUser(L"*330");
  Reconnect();
}

DevicePage::DialogScope::DialogScope(DevicePage& page) : page_(page) { ++page_.dialogDepth_; }

DevicePage::DialogScope::~DialogScope() {
  if (--page_.dialogDepth_ > 0) return;
  // What arrived while the dialog was open, in the order it came.
  std::vector<std::function<void()>> held;
  held.swap(page_.heldBack_);
  for (std::function<void()>& task : held) task();
}

void DevicePage::WhenNoDialog(std::function<void()> task) {
  if (dialogDepth_ > 0) {
    heldBack_.push_back(std::move(task));
    return;
  }
  task();
}

void DevicePage::TellUser(std::wstring text, std::vector<std::wstring> values) {
  messages_.Post(std::move(text), std::move(values));
}

void DevicePage::AskUserLater(std::wstring text, std::vector<std::wstring> values, std::function<void(bool)> answered) {
  messages_.Post(std::move(text), std::move(values), std::move(answered));
}

void DevicePage::OfferDefaultsAfterImport(const std::filesystem::path& file, std::function<void()> restore) {
  DevicePage* self = this;
  AskUserLater(kImportUnusableText, {file.filename().wstring()}, [self, restore = std::move(restore)](bool ok) {
    if (ok && self->connected_.load() == 1) {
      // The question can be answered before the read that found the device unusable has ended;
      // the restore is a command, which the main window would drop while that read runs.
      self->WhenIdle(std::move(restore));
      return;
    }
    self->connected_ = 0;
    self->RefreshAll();
  });
}

void DevicePage::WhenIdle(std::function<void()> task, int tries) {
  const bool busy = connecting_ || awaitingRestart_ || (frame_ != nullptr && frame_->JobRunning());
  if (busy && tries > 0) {
    DevicePage* self = this;
    PostToUi([self, task = std::move(task), tries]() mutable { self->WhenIdle(std::move(task), tries - 1); });
    return;
  }
  task();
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
  DeviceRead read;
  {
    std::unique_lock<std::recursive_mutex> serial = Devices().Serial(family_);
    // A page detached meanwhile (the window closes) is not read; the result is never adopted.
    if (detached_.load()) return false;
    read = ReadFromDevice();
  }
  const bool connected = read.outcome == ReadOutcome::Connected;
  const bool complete = read.complete;
  auto handed = std::make_shared<DeviceRead>(std::move(read));
  DevicePage* self = this;
  PostToUi([self, handed] { self->AdoptRead(std::move(*handed)); });
  return connected && complete;
}

void DevicePage::AdoptRead(DeviceRead read) {
  if (dialogDepth_ > 0) {
    // Still counts as being read until the dialog has closed.
    auto held = std::make_shared<DeviceRead>(std::move(read));
    heldBack_.push_back([this, held] { AdoptRead(std::move(*held)); });
    return;
  }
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
      ++adoptions_;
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
    case ReadOutcome::Recovered:
      // The device restarts with a default image and is read on its return; until then the
      // page stays as it was before this read.
      EnableIfConnected();
      break;
    case ReadOutcome::Unusable: break;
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
  // The reports of the device's own buttons that came while it was read, over the read's model
  // (unless it is read again, which takes them over in its turn).
  if (!connecting_) {
    std::vector<std::pair<std::int32_t, std::int32_t>> reports;
    reports.swap(reportsDuringRead_);
    for (const auto& [profile, stage] : reports) OnDeviceChanged(profile, stage);
  }
}

void DevicePage::SetConnecting() {
  connecting_ = true;
  lostSinceRead_ = false;
  if (root_ != nullptr) root_->SetEnabled(false);
}

void DevicePage::BeginCommand(int code) {
  commandRunning_ = true;
  backEarly_ = false;
  if (root_ != nullptr) root_->SetEnabled(false);
  PrepareCommand(code);
}

void DevicePage::RunDeviceCommand(int code) {
  CommandResult result{false, false};
  {
    std::unique_lock<std::recursive_mutex> serial = Devices().Serial(family_);
    if (!detached_.load()) result = RunCommand(code);
  }
  DevicePage* self = this;
  PostToUi([self, result] { self->FinishCommand(result); });
}

void DevicePage::FinishCommand(const CommandResult& result) {
  if (dialogDepth_ > 0) {
    heldBack_.push_back([this, result] { FinishCommand(result); });
    return;
  }
  commandRunning_ = false;
  AdoptCommand(result);
  ++adoptions_;
  if (result.awaitingRestart) {
    // The device restarts: its absence now is expected.
    removalPending_ = false;
    BeginRestartWait();
    // The device may have been back before the command's result was handed over.
    if (backEarly_) DeviceBack();
    return;
  }
  backEarly_ = false;
  if (!result.succeeded && connected_.load() == 1) {
    // What the device holds is read again, so that the page shows the device as it is.
    Reconnect();
  } else {
    // A device lost meanwhile leaves the page disabled.
    EnableIfConnected();
  }
  // A command that failed before its restart no longer holds arrivals back.
  if (frame_ != nullptr) frame_->ResumeArrivals();
  // A removal reported while the command ran is checked now.
  if (removalPending_ && !connecting_) {
    removalPending_ = false;
    if (connected_.load() == 1 && frame_ != nullptr) frame_->CheckLostDevices();
  }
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
  if (frame_ != nullptr) frame_->ResumeArrivals();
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
    if (frame_ != nullptr) frame_->ResumeArrivals();
    return;
  }
  kit::Container::DoEvent(event);
}

}  // namespace app
