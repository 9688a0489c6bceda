// The device side of the Velk page: the read sequence that connects the device, the numbered
// device commands and the restart that some of them cause. Everything here runs on the device
// worker (or the library's callback thread) and touches no window: what the page must do with
// its view comes back as a value.
//
// The shape is shared with Dorn and Quill: the sequences run over MouseDevice and the family's
// MouseFamilyTraits.
#pragma once

#include <array>
#include <atomic>
#include <span>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/PointerSettings.h"
#include "mouse/ProfileFiles.h"
#include "mouse/QuillPressModes.h"
#include "platform/FileDialogs.h"
#include "platform/PointerSystem.h"

namespace halvren::mouse {

// What connect and the commands need besides the model and the device.
struct MouseSession {
  device::UsbIds ids;
  std::int32_t fireMacroFlag = 1;  // 1 when the page's fire-macro tab button is visible
  int buttonCount = 0;             // buttons per key table, from the page's layout
  std::filesystem::path programFolder;  // holds the default profile images
  PointerSettings* pointer = nullptr;   // the process's record when null
  platform::PointerSystem* pointerSystem = nullptr;  // the system's when null
  // Registered with the page as context: the change callback at the end of every successful
  // connect, the reset callback before every command that makes the device restart.
  device::ChangeCallback changeCallback = nullptr;
  device::ResetCallback resetCallback = nullptr;
  void* context = nullptr;
  // Quill: the lighting kind passed with the speed (0 "RGB", 1 another), from the page's layout.
  std::int32_t ledKind = 1;
  // Dorn and Quill write an image only while their page counts as connected (the device is not
  // opened again for it).
  bool connected = true;
  // An unusable configuration gets the default profile 1 written. False right after an import:
  // the page asks the user first.
  bool recoverUnusable = true;
  // False once the default images written in a row reached kRecoveryLimit: an unusable
  // configuration then ends the connect with GaveUp instead of another write.
  bool mayRecover = true;

  DeviceOpen Open() const { return {ids, fireMacroFlag}; }
  PointerSettings& Pointer() const;
  platform::PointerSystem& PointerSystemOrDefault() const;
};

enum class ConnectOutcome {
  Connected,              // the model holds the device; enable the page and redraw it
  NotPresent,             // the device did not open; disable the page
  RecoveredWithDefaults,  // unusable configuration: the default profile 1 was written instead;
                          // leave the page as it is (the device restarts and arrives again)
  Unusable,               // unusable configuration, nothing written (recoverUnusable false)
  GaveUp,                 // unusable configuration, and no more default images (mayRecover false)
};

// Default images written in a row, each followed by a read that still found the configuration
// unusable, before the connect gives up (as the Brisa connect does).
inline constexpr int kRecoveryLimit = 2;

struct ConnectResult {
  ConnectOutcome outcome = ConnectOutcome::NotPresent;
  ImageResult recovery;  // RecoveredWithDefaults: how the write went
};

// The read sequence of the Velk family (and, by its traits, of Dorn and Quill): open, read-all,
// then every group into the model; registers the change callback on success. On Connected the
// page also clears the recoil editor's selection, sets its connected flag and refreshes.
ConnectResult ConnectMouseDevice(MouseProfileModel& model, MouseDevice& device, const MouseSession& session);
// The same after the device was opened: read-all, then every group.
ConnectResult ReadMouseDevice(MouseProfileModel& model, MouseDevice& device, const MouseSession& session);

// ---- Commands ---------------------------------------------------------------------------------

enum class VelkCommand : int {
  CmdProfile = 1,
  CmdSensitivity = 2,
  CmdButton = 3,
  CmdRapidFire1 = 4,
  CmdRapidFire2 = 5,
  CmdRapidFire3 = 6,
  CmdPollingRate = 7,
  CmdLighting = 8,
  CmdRestoreProfile1 = 9,
  CmdSaveImage = 10,
  CmdImportImage = 11,
  CmdStripLed = 12,
  CmdSound = 13,
  CmdLedPower = 14,
  CmdRestoreProfile2 = 15,
  CmdRestoreProfile3 = 16,
};

// Commands 7, 9, 11, 15 and 16 make the device restart.
bool IsRestartingCommand(int code);

// What a command number of a mouse page does. The families share the actions and number them
// differently (CommandTable).
enum class MouseAction {
  Profile,
  Sensitivity,
  Button,
  RapidFire,       // slot `index`
  PollingRate,     // restarts
  Lighting,
  RestoreProfile,  // default profile `index`; restarts
  RestoreImage,    // pointer settings reset, then the image of imagePath with write mode 1; restarts
  SaveImage,
  ImportImage,     // restarts
  StripLed,
  Sound,
  LedPower,
  PressModes,      // the button press modes and the combination-key groups
  RandomTime,      // the random delay time
};

struct MouseCommand {
  int code;
  MouseAction action;
  int index = 0;
};

// The command numbers of the Velk, Dorn or Quill page; empty for another family.
std::span<const MouseCommand> CommandTable(device::Family family);
// The entry of `code` in the family's table, or null.
const MouseCommand* FindCommand(device::Family family, int code);
// After these the device restarts and the page waits for it.
bool IsRestartingAction(MouseAction action);

// The rapid-fire fields of one slot as the page holds them: the number in the count edit (shot
// count, 1 to 16), the number in the time edit, the continuous check box.
struct RapidFireFields {
  int count = 1;
  int interval = 0;
  bool continuous = false;
};

// Page state the commands read and write. The page fills it on the UI thread before it posts a
// command; the command is the only one to touch it while it runs.
struct VelkPageState {
  std::int32_t pendingStage = -1;     // CmdSensitivity: stage number, -1 count / current only
  std::int32_t pendingButton = 0;     // CmdButton: buttonIndex in the active profile
  std::int32_t pendingStripLed = 0;   // CmdStripLed
  // Set by CmdPollingRate before its write (the restart may be reported before the write returns)
  // and cleared when the write fails or the restart has been handled; read on the UI thread.
  std::atomic<bool> rateChanged{false};
  std::filesystem::path imagePath;    // save, import, restore
  std::array<RapidFireFields, kFireSlotCount> rapidFire{};
  // Quill: the press-mode check boxes when the command was asked for; the command leaves them as
  // the page must show them afterwards.
  PressModeBoxes pressModes;
};

struct CommandOutcome {
  bool known = false;       // a command number of this page
  bool succeeded = false;   // every library call returned 0 (not shown to the user)
  // The device restarts: the reset-pending flag is set and the reset callback registered; the
  // page stays disabled until the restart. Otherwise the page enables itself again.
  bool awaitingRestart = false;
  bool clearPollingIcons = false;  // restores: show no polling-rate icon as selected
  // Save, import, restore: how the transfer went (what to tell the user, whether the device must
  // be read again to show its real state).
  std::optional<ImageResult> image;
};

// The worker side of command `code` of the model's family: writes exactly what the command writes.
CommandOutcome RunMouseCommand(int code, MouseProfileModel& model, VelkPageState& page, MouseDevice& device,
                               const MouseSession& session);
// The Velk page's commands (RunMouseCommand over a Velk model).
CommandOutcome RunVelkCommand(int code, MouseProfileModel& model, VelkPageState& page, MouseDevice& device,
                              const MouseSession& session);

// The rapid-fire command of slot 0, 1 or 2 alone (commands 4 to 6): rewrites the matching
// assignments of every profile that was read, then stores and writes the slot. A count outside
// 1 to 16 or an interval outside 0 to 4096 is refused and nothing is written.
bool WriteRapidFireCommand(MouseProfileModel& model, MouseDevice& device, int slot, const RapidFireFields& fields);

// 1 from the moment a restarting Velk command is sent until the device reports it is back; while
// it is 1 device arrivals are ignored.
std::atomic<int>& VelkResetPending();

enum class RestartOutcome {
  Ignored,          // status not 0
  PollingRateRead,  // after a polling-rate change: the rate was read again, with the profile and
                    // the stage (see HandleVelkRestart); update the view, enable the page
  ReconnectNeeded,  // run ConnectMouseDevice again (it re-enables the page)
};

// The reset callback's work: status 0 clears the reset-pending flag and finishes the command.
// A device that restarts is away and cannot report presses of its own buttons, so after a
// polling-rate change the active profile and the current stage are read with the rate.
RestartOutcome HandleVelkRestart(std::int32_t status, MouseProfileModel& model, VelkPageState& page,
                                 MouseDevice& device);

// ---- Page actions of the image buttons (UI thread) ----------------------------------------------

// Save: asks for a file; a chosen path goes to imagePath and CmdSaveImage is to be posted.
// A cancel empties imagePath and posts nothing.
std::optional<VelkCommand> ChooseSaveImage(platform::FileDialogs& dialogs, VelkPageState& page, void* owner);
// Import: the same with the open dialog and CmdImportImage.
std::optional<VelkCommand> ChooseImportImage(platform::FileDialogs& dialogs, VelkPageState& page, void* owner);

}  // namespace halvren::mouse
