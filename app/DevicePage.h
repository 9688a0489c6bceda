// What every device page shares: the connected flag, listening to the main window, the read,
// connection-error, "Update_Profile" and "Change_Language_Profile" notifications, enabling and
// disabling the layout's root, and the shape of ConnectDevice and RunDeviceCommand.
//
// A family's page derives from DevicePage and fills in the hooks; everything else is done here
// once for all six families. Only the UI thread reads or edits a page's model: device work runs
// on a worker over a model of its own and hands the result to the UI thread, which swaps it in.
//
//   ConnectDevice (device worker; one connect of a page at a time, the main window sees to it)
//     ReadFromDevice               default shape:
//       OpenDevice                 InitMCUDevice with the family's ids    -> not 0: not present
//       ReadAll                    the family's read-all call
//         0x8000FFFF -> RecoverWithDefaults (flag and view unchanged)
//       ReadSettings               the family's read sequence into a fresh model
//       RegisterCallbacks          change callback -> OnDeviceChanged on the UI thread (a report
//                                  that comes while the page is read is taken after the read)
//     the result is handed to the UI thread (AdoptRead: AdoptModel, connected flag, view)
//
//   BeginCommand (UI thread, when the main window accepts the request): root disabled,
//     PrepareCommand (the family copies what the worker will write from)
//   RunDeviceCommand (device worker): RunCommand(code), the result handed to the UI thread
//   FinishCommand (UI thread): AdoptCommand; a failed command reads the device again; the root
//     is enabled again only while connected and unless the device restarts.
//
// Every read, command and removal check holds the family's serial path (DLLFunctionManager::
// Serial) from its first call to its last, so no other thread calls the library in between.
// While a dialog of the page is open (DialogScope) its modal loop still runs posted tasks: a read,
// a command's result or a change from the device's own buttons that arrives then is held back and
// taken over when the dialog closes, so nothing the dialog reads is replaced under it. A dialog
// edits a copy, which the page applies to the model it has once the dialog is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/FamilyDevice.h"
#include "app/MessageBoxes.h"
#include "device/Families.h"
#include "kit/Kit.h"

namespace app {

class MainFrame;

// A page whose root is disabled (no device, a command running) is painted over with the window
// colour at 60 %: readable but visibly out of reach.
void PaintDimmedWhileDisabled(const kit::Control* root, kit::Canvas& canvas, const kit::Rect& dirty);

// A family's freshly read settings: made on a worker, handed to the UI thread, swapped in there.
struct FreshModel {
  virtual ~FreshModel() = default;
};

enum class ReadOutcome {
  Connected,   // the fresh model holds the device
  NotPresent,  // InitMCUDevice failed
  Recovered,   // unusable settings: a default image was written; the device restarts
  Unusable,    // unusable settings after an import, nothing written: the user is asked
};

struct DeviceRead {
  ReadOutcome outcome = ReadOutcome::NotPresent;
  bool complete = true;  // every group read
  std::unique_ptr<FreshModel> model;
};

struct CommandResult {
  bool succeeded = true;         // a failed command leaves the model as the device has it
  bool awaitingRestart = false;  // the device restarts; the page stays disabled until it is back
};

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

  // --- device worker; no control and no model of the page is touched here
  // Reads the device into a fresh model and hands it to the UI thread (before the read message
  // of the family is posted). True when connected and every read succeeded.
  bool ConnectDevice();
  // Runs command `code` (prepared by BeginCommand) and hands its result to the UI thread.
  void RunDeviceCommand(int code);
  // InitMCUDevice again with the arguments of the last connect (removal check); 0 = still there.
  // A family that opens its device itself (not through OpenDevice) answers with its own open.
  virtual std::int32_t ProbeDevice();

  // --- UI thread: the main window's bookkeeping of connects, commands and restarts
  // A connect of this page is running (on a worker); arrivals meanwhile are remembered.
  bool Connecting() const { return connecting_; }
  // The page is disabled until the read is over: an edit made now would be replaced by it.
  void SetConnecting();
  // The device was found gone after the page last read it: the next arrival reads it again even
  // if the report of its loss has not reached the page yet.
  void MarkLost() { lostSinceRead_ = true; }
  bool LostSinceRead() const { return lostSinceRead_; }
  void RememberArrival() { arrivalPending_ = true; }
  // A removal while the connect ran: the device is checked again once the connect is over.
  void RememberRemoval() { removalPending_ = true; }
  // The device restarts after a command; until it is back (or the time limit passes) the page
  // stays disabled and the device's absence is expected.
  bool AwaitingRestart() const { return awaitingRestart_; }
  // A command of this page is running (from BeginCommand until its result is taken over); a
  // removal meanwhile is checked once it is over.
  bool CommandRunning() const { return commandRunning_; }
  // The page was given to a command job: root disabled, the family prepares the command.
  void BeginCommand(int code);
  // The library is not to call this page any more; a callback running now is waited for.
  void DetachFromDevice();
  // The device reported it is back after a restart (a family's reset callback, handed over).
  // Before its command's result is in, it is kept until then.
  void DeviceBack();
  // A restarted device of this family tells it is back only by arriving again (it has no reset
  // callback): the main window hands such an arrival to DeviceBack.
  virtual bool RestartEndsWithArrival() const { return false; }

  // --- UI thread
  // Disabled root while not connected; otherwise enabled, then ShowModel.
  void RefreshAll();
  // A long device operation run here on the UI thread: the layout's "loading_gif" is shown and
  // started before it and stopped and hidden after it. Returns the operation's result.
  bool WithLoadingAnimation(const std::function<bool()>& operation);
  // UI thread: asks the main window to run command `code` of this page on a device worker (the
  // family's write notification, sent asynchronously with the code as second parameter). The
  // page is disabled at once, so nothing is edited until the command is over; a request the main
  // window drops (another job runs) gives the page back as it was.
  void RequestCommand(int code);
  // Thread-safe: tells the user `text` (a text id, "%1"... filled from `values`) in the message box
  // on the UI thread, after the running job's progress box has gone.
  void TellUser(std::wstring text, std::vector<std::wstring> values = {});
  // Thread-safe: as TellUser, as a question: `answered` runs on the UI thread with true for OK
  // (while the page exists).
  void AskUserLater(std::wstring text, std::vector<std::wstring> values, std::function<void(bool ok)> answered);
  // The device no longer takes its settings after an import of `file` (nothing was written to it
  // since): the user is told and asked whether the default settings are to be written. OK runs
  // `restore` (the family's restore of default profile 1); otherwise the page shows the device as
  // absent until it is read again. Thread-safe.
  void OfferDefaultsAfterImport(const std::filesystem::path& file, std::function<void()> restore);
  // UI thread: runs `task` once the page is neither read nor restarting and no job runs (asked
  // again from the queue, at most `tries` times; then it runs all the same).
  void WhenIdle(std::function<void()> task, int tries = 100000);

  // UI thread: the main window dropped this page's request (another job ran, or the page was being
  // read). The page had already changed its model: the user is told the change was not written,
  // and the device is read again, so the page shows what the device holds.
  void RequestDropped();

  // UI thread: while one lives, a dialog of the page is open; reads, command results and changes
  // from the device's buttons wait until the last one goes, and are then taken over in order.
  class DialogScope {
   public:
    explicit DialogScope(DevicePage& page);
    ~DialogScope();
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

   private:
    DevicePage& page_;
  };
  bool DialogOpen() const { return dialogDepth_ > 0; }
  // UI thread: how many reads and commands the page has taken over; work begun on an older count
  // must not overwrite what a newer one brought.
  std::uint64_t Adoptions() const { return adoptions_; }
  // UI thread: asks the user `text` (a text id, "%1"... filled from `values`) in the message box
  // over the main window; true only for OK. Used before an action that overwrites the device's
  // whole configuration.
  virtual bool AskUser(const std::wstring& text, const std::vector<std::wstring>& values = {});
  // A page whose root is disabled (no device, a command running) is painted under a veil, so that
  // it looks out of reach as a whole.
  void DoPaint(kit::Canvas& canvas, const kit::Rect& dirty) override;

 protected:
  // --- hooks of the family (defaults do the shared part)
  // Before the layout is built (the page is already a listener), and after it.
  virtual void OnPageCreating() {}
  virtual void OnPageBuilt() {}
  // The arguments of InitMCUDevice. Default: the fire-macro flag from the visibility of
  // "fire_macro_Settings" + suffix as the layout had it, zero LED bytes.
  virtual OpenArgs GetOpenArgs() const;
  virtual std::int32_t OpenDevice();
  virtual std::int32_t ReadAll();
  // The device holds no usable settings. Default: default image 1 written with mode 1.
  virtual void RecoverWithDefaults();
  // The family's read sequence into a fresh model (nullptr: the family keeps none); `complete`
  // false when a read failed (the page still counts as connected).
  virtual std::unique_ptr<FreshModel> ReadSettings(bool& complete) {
    complete = true;
    return nullptr;
  }
  // Default: the family's change callback (where it has one) with this page as context.
  virtual void RegisterCallbacks();
  // The library is told to call nobody (DetachFromDevice).
  virtual void UnregisterCallbacks();
  // Worker: the whole device read. Default: the shape above; a family whose read sequence is one
  // piece replaces it.
  virtual DeviceRead ReadFromDevice();
  // UI thread: the fresh model of a successful read replaces the page's model.
  virtual void AdoptModel(std::unique_ptr<FreshModel> model) { (void)model; }
  // UI thread: a command job is about to start; copy what the worker writes from.
  virtual void PrepareCommand(int code) { (void)code; }
  // UI thread: the command's worker is done; take over what it changed (when it succeeded).
  virtual void AdoptCommand(const CommandResult& result) { (void)result; }
  // UI thread: the restart time limit passed without the device coming back.
  virtual void OnRestartTimedOut() {}
  // UI thread: the restarted device is back while the page waited. Default: read it again.
  virtual void OnDeviceBack() { Reconnect(); }
  // UI thread: the user changed profile or DPI stage on the device itself.
  virtual void OnDeviceChanged(std::int32_t profile, std::int32_t stage) {
    (void)profile;
    (void)stage;
  }
  // Device worker: performs command `code` over what PrepareCommand copied.
  virtual CommandResult RunCommand(int code) {
    (void)code;
    return {};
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
  kit::Control* Find(std::wstring_view name) const;
  // UI thread: the device restarts; the page waits for it (see AwaitingRestart).
  void BeginRestartWait();
  // UI thread: the device reported it is back (or the wait is given up).
  void EndRestartWait();
  // UI thread: after a command or a restart, the root is enabled again while connected.
  void EnableIfConnected();
  // UI thread: reads the device again (a connect job of this page).
  void Reconnect();
  // UI thread: runs `work` on a device worker and then `done` on the UI thread (the window waits
  // for the worker before its pages go).
  void RunOnWorker(std::function<void()> work, std::function<void()> done);
  // UI thread: the view of a finished read (flag, model, enabled, redrawn).
  void AdoptRead(DeviceRead read);
  // UI thread: runs `task` now, or when the page's last dialog has closed.
  void WhenNoDialog(std::function<void()> task);
  void DoEvent(kit::UiEvent& event) override;

  std::atomic<int> connected_{0};

 private:
  static void HALVREN_DEVICE_CALL ChangeTrampoline(std::int32_t* profile, std::int32_t* stage, void* context);
  void FinishCommand(const CommandResult& result);
  // UI thread: the device's own buttons changed profile or stage (its change callback, handed over).
  // While the page is read the report waits: the read may have taken the profile and stage before
  // the press, and its model replaces the page's. AdoptRead takes the waiting reports over after it.
  void TakeButtonReport(std::int32_t profile, std::int32_t stage);

  MainFrame* frame_;
  Family family_;
  std::wstring rootName_;
  kit::Control* root_ = nullptr;
  kit::UiPoster poster_;
  kit::NativeHandle frameHandle_ = nullptr;
  bool fireMacroFlag_ = false;
  OpenArgs lastOpen_{};
  std::atomic<bool> callbackRegistered_{false};
  // Set (with the family's serial path held) when the page is detached: no worker that starts
  // its device work later registers a callback or calls the library for this page.
  std::atomic<bool> detached_{false};
  // UI thread only.
  bool connecting_ = false;
  bool arrivalPending_ = false;
  bool removalPending_ = false;
  bool lostSinceRead_ = false;
  bool awaitingRestart_ = false;
  bool commandRunning_ = false;
  bool backEarly_ = false;
  int dialogDepth_ = 0;
  std::vector<std::function<void()>> heldBack_;
  std::vector<std::pair<std::int32_t, std::int32_t>> reportsDuringRead_;  // profile, stage
  std::uint64_t adoptions_ = 0;
  MessageHandover messages_;
};

}  // namespace app
