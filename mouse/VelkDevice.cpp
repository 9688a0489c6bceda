/*
 * Connects a Velk, Dorn or Quill mouse by opening it and reading every settings group into the
 * profile model, maps each family's command numbers onto shared actions, runs those actions
 * against the device and finishes the restarts some of them cause. ConnectMouseDevice waits the
 * family's open delay and opens the device, then ReadMouseDevice empties the model, runs the
 * read-all and either handles an unusable configuration or reads the groups in a fixed order.
 * RunMouseCommand finds the code in the family's table. For a restarting action on a family that
 * reports restarts, it sets the process-wide reset-pending flag and registers the reset callback
 * before writing, and HandleVelkRestart clears that flag when the device reports back.
 * ChooseSaveImage and ChooseImportImage fill the page's imagePath, which the image actions read.
 */
#include "mouse/VelkDevice.h"

#include <chrono>
#include <thread>
#include <vector>

namespace halvren::mouse {

// With no record in the session the process-wide one is used, so callers get a reference in either
// case.
PointerSettings& MouseSession::Pointer() const { return pointer != nullptr ? *pointer : ProcessPointerSettings(); }

platform::PointerSystem& MouseSession::PointerSystemOrDefault() const {
  return pointerSystem != nullptr ? *pointerSystem : platform::SystemPointer();
}

// Returns NotPresent when InitMCUDevice gives any nonzero value; otherwise the result is entirely
// ReadMouseDevice's.
ConnectResult ConnectMouseDevice(MouseProfileModel& model, MouseDevice& device, const MouseSession& session) {
  ConnectResult result;
  // The delay is slept on the calling thread before the open; a delay of 0 or less skips it.
  if (model.traits().openDelayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(model.traits().openDelayMs));
  }
  if (device.InitMCUDevice(session.ids.vendor, session.ids.product, session.fireMacroFlag) != 0) {
    result.outcome = ConnectOutcome::NotPresent;
    return result;
  }
  return ReadMouseDevice(model, device, session);
}

ConnectResult ReadMouseDevice(MouseProfileModel& model, MouseDevice& device, const MouseSession& session) {
  ConnectResult result;
  // The collections are emptied before the read-all, so an early return (Unusable, GaveUp,
  // RecoveredWithDefaults) leaves the model with no macros, tables or stages rather than those of
  // an earlier connect.
  model.macros.clear();
  model.fireMacros.clear();
  model.stripLeds.clear();
  for (auto& table : model.keyTables) table.clear();
  model.cpiStages.clear();
  model.ledKind = session.ledKind;

  std::int32_t status = 0;
  const std::int32_t readAll = device.ReadDeviceData(&status);
  // The order of tests decides the outcome: recoverUnusable false gives Unusable before mayRecover
  // is looked at, and only with both true is a default image written.
  if (readAll == device::kUnusableConfiguration) {
    if (!session.recoverUnusable) {
      result.outcome = ConnectOutcome::Unusable;
      return result;
    }
    if (!session.mayRecover) {
      result.outcome = ConnectOutcome::GaveUp;
      return result;
    }
    std::filesystem::path recoveryImage;
    // The outcome is set before the write and stays RecoveredWithDefaults whatever the write
    // returns; how it went is only in result.recovery. Profile 0 is the default profile 1, and the
    // device is opened again for it.
    result.outcome = ConnectOutcome::RecoveredWithDefaults;
    result.recovery = RestoreProfile(device, session.Open(), session.programFolder, 0, recoveryImage,
                                     session.Pointer(), session.PointerSystemOrDefault());
    return result;
  }
  // The read-all's status becomes the variant only when the read-all returned 0 and the family's
  // traits keep a variant.
  if (readAll == 0 && model.traits().keepsVariant) model.variant = status;

  // The results of the group reads are not tested: a failed read leaves its group as far as it got.
  ReadProfileIndex(model, device);
  ReadMacros(model, device);
  ReadRapidFire(model, device);
  // Tables 0 and 1 are read whatever ProfileCount says; the loop adds the rest, so a count of 3
  // also reads table 2 and a count of 1 reads nothing more.
  ReadButtonTable(model, device, 0, session.buttonCount);
  ReadButtonTable(model, device, 1, session.buttonCount);
  for (int profile = 2; profile < model.ProfileCount(); ++profile) {
    ReadButtonTable(model, device, profile, session.buttonCount);
  }
  for (int slot = 0; slot < model.FireMacroCount(); ++slot) ReadFireMacro(model, device, slot);
  // Sound settings, the switch table and the combination groups are read only where the variant or
  // the traits say the family has them.
  if (model.IsStripVariant()) ReadSoundSettings(model, device);
  ReadSensitivity(model, device);
  ReadPollingRate(model, device);
  ReadLighting(model, device);
  if (model.traits().hasSwitchTable) ReadSwitchTable(model, device);
  if (model.traits().hasComboKeys) {
    ReadComboGroups(model, device);
    ReadRandomTime(model, device);
  }
  // Registered last and only on the path that returns Connected; every early return leaves the
  // change callback unregistered.
  device.SetChangeCallback(session.changeCallback, session.context);
  result.outcome = ConnectOutcome::Connected;
  return result;
}

// Works on the Velk numbering alone; the command runner decides restarts from the action instead,
// since Dorn and Quill number their commands differently.
bool IsRestartingCommand(int code) {
  switch (static_cast<VelkCommand>(code)) {
    case VelkCommand::CmdPollingRate:
    case VelkCommand::CmdRestoreProfile1:
    case VelkCommand::CmdImportImage:
    case VelkCommand::CmdRestoreProfile2:
    case VelkCommand::CmdRestoreProfile3: return true;
    default: return false;
  }
}

// A function-local static, so there is one flag for the whole process, created on first use.
std::atomic<int>& VelkResetPending() {
  static std::atomic<int> pending{0};
  return pending;
}

bool WriteRapidFireCommand(MouseProfileModel& model, MouseDevice& device, int slot, const RapidFireFields& fields) {
  if (slot < 0 || slot >= kFireSlotCount) return false;
  // The stored count is the shown count minus 1: a count of 16 stores 15 (0x0F) and passes, while
  // 17 (16) or 0 (-1) is refused before anything is written.
  const int count = fields.count - 1;
  if (count < 0 || count > 0x0F || fields.interval < 0 || fields.interval > 4096) return false;

  // The slot's old countIndex ties the assignments to it, so they are rewritten first.
  bool ok = true;
  // Buttons are bounded by table 0's size; a shorter table of another profile is skipped at the
  // index where it ends.
  const std::size_t buttons = model.keyTables[0].size();
  for (std::size_t b = 0; b < buttons; ++b) {
    for (int profile = 0; profile < model.ProfileCount(); ++profile) {
      auto& table = model.keyTables[static_cast<std::size_t>(profile)];
      if (b >= table.size()) continue;
      keys::ButtonAssignment& entry = table[b];
      if (RapidFireSlotOf(model, entry) != slot) continue;
      // An assignment whose two interval bytes are both 0 is left as it is.
      if (entry.param2 == 0 && entry.param3 == 0) continue;
      // The count goes into param1 with the rapid-fire marker and, when asked, the continuous bit;
      // the interval is split into a high and a low byte, e.g. 1000 gives param2 3 and param3 232.
      std::uint8_t param1 = static_cast<std::uint8_t>(count | keys::fn4::kRapidFireMarker);
      if (fields.continuous) param1 |= keys::fn4::kRapidFireContinuous;
      entry.param1 = param1;
      entry.param2 = static_cast<std::uint8_t>(fields.interval >> 8);
      entry.param3 = static_cast<std::uint8_t>(fields.interval & 0xFF);
      // WriteButton comes before ok in the expression, so every matching button is written even
      // after one fails.
      ok = WriteButton(model, device, profile, static_cast<int>(b)) && ok;
    }
  }
  // The preset is changed only after the loop, because RapidFireSlotOf above still had to match
  // against the old countIndex.
  FirePreset& preset = model.firePresets[static_cast<std::size_t>(slot)];
  preset.countIndex = count;
  preset.interval = fields.interval;
  return WriteRapidFireSlot(model, device, slot) && ok;
}

namespace {

using A = MouseAction;

// Each entry maps a page's command number to an action; index is the rapid-fire slot or the
// default profile, so Velk codes 9, 15 and 16 restore default profiles 0, 1 and 2.
constexpr MouseCommand kVelkCommands[] = {
    {1, A::Profile},       {2, A::Sensitivity},     {3, A::Button},      {4, A::RapidFire, 0},
    {5, A::RapidFire, 1},  {6, A::RapidFire, 2},    {7, A::PollingRate}, {8, A::Lighting},
    {9, A::RestoreProfile, 0}, {10, A::SaveImage},  {11, A::ImportImage}, {12, A::StripLed},
    {13, A::Sound},        {14, A::LedPower},       {15, A::RestoreProfile, 1}, {16, A::RestoreProfile, 2},
};
// Dorn's code 9 writes the page's chosen image (RestoreImage) instead of a default profile, and
// its table stops at 11.
constexpr MouseCommand kDornCommands[] = {
    {1, A::Profile},      {2, A::Sensitivity},  {3, A::Button},      {4, A::RapidFire, 0},
    {5, A::RapidFire, 1}, {6, A::RapidFire, 2}, {7, A::PollingRate}, {8, A::Lighting},
    {9, A::RestoreImage}, {10, A::SaveImage},   {11, A::ImportImage},
};
// Quill uses 12 and 13 for the press modes and the random time, and moves its second and third
// default profiles to 14 and 15.
constexpr MouseCommand kQuillCommands[] = {
    {1, A::Profile},       {2, A::Sensitivity},  {3, A::Button},       {4, A::RapidFire, 0},
    {5, A::RapidFire, 1},  {6, A::RapidFire, 2}, {7, A::PollingRate},  {8, A::Lighting},
    {9, A::RestoreProfile, 0}, {10, A::SaveImage}, {11, A::ImportImage}, {12, A::PressModes},
    {13, A::RandomTime},   {14, A::RestoreProfile, 1}, {15, A::RestoreProfile, 2},
};

// The image calls of a Dorn or Quill page: the device is the one the page connected to and is not
// opened again; while the page does not count as connected nothing reaches it.
ImageDevice PageImageDevice(MouseDevice& device, const MouseSession& session) {
  ImageDevice calls = MouseImageDevice(device, session.Open());
  const bool connected = session.connected;
  // The open call is replaced by one that opens nothing and returns 0 or -1 according to
  // connected. The flag is copied when the calls are built, so a later change of session.connected
  // does not reach them.
  calls.open = [connected] { return connected ? 0 : -1; };
  return calls;
}

}  // namespace

std::span<const MouseCommand> CommandTable(device::Family family) {
  switch (family) {
    case device::Family::Velk: return kVelkCommands;
    case device::Family::Dorn: return kDornCommands;
    case device::Family::Quill: return kQuillCommands;
    // Any other family gets an empty table, so FindCommand returns null and the command reports
    // known false.
    default: return {};
  }
}

const MouseCommand* FindCommand(device::Family family, int code) {
  // A linear scan; the first entry with the code wins.
  for (const MouseCommand& command : CommandTable(family)) {
    if (command.code == code) return &command;
  }
  return nullptr;
}

bool IsRestartingAction(MouseAction action) {
  switch (action) {
    case A::PollingRate:
    case A::RestoreProfile:
    case A::RestoreImage:
    case A::ImportImage: return true;
    default: return false;
  }
}

CommandOutcome RunVelkCommand(int code, MouseProfileModel& model, VelkPageState& page, MouseDevice& device,
                              const MouseSession& session) {
  // Forwards unchanged: the table used is the one of the model's family, whatever the family is.
  return RunMouseCommand(code, model, page, device, session);
}

CommandOutcome RunMouseCommand(int code, MouseProfileModel& model, VelkPageState& page, MouseDevice& device,
                               const MouseSession& session) {
  CommandOutcome out;
  const MouseCommand* command = FindCommand(model.family, code);
  // An unknown code returns with every flag false and nothing written.
  if (command == nullptr) return out;
  out.known = true;
  const bool restarting = IsRestartingAction(command->action);
  // Only Velk reports the end of a restart through its reset callback; Dorn and Quill are read
  // again when the device arrives after it.
  const bool resetCallback = restarting && model.traits().reportsRestart;
  if (resetCallback) {
    // Before the write, so that a device that is back quickly finds the callback in place.
    VelkResetPending().store(1);
    device.SetResetCallback(session.resetCallback, session.context);
  }
  // Velk opens the device again for an image; Dorn and Quill use the device the page connected to.
  const ImageDevice images = model.traits().reportsRestart ? MouseImageDevice(device, session.Open())
                                                           : PageImageDevice(device, session);

  bool ok = false;
  // Default-profile restore: imagePath is pointed at the family's default image so the page knows
  // which file was used, and the pointer reset is handed to RestoreDefaultImage as a callback
  // instead of being run here. Only Done counts as success.
  auto restore = [&](int profile) {
    out.clearPollingIcons = true;
    page.imagePath = DefaultImagePath(model.family, session.programFolder, profile);
    PointerSettings& pointer = session.Pointer();
    platform::PointerSystem& system = session.PointerSystemOrDefault();
    out.image = RestoreDefaultImage(images, session.programFolder, profile, [&] { ResetPointerSettings(pointer, system); });
    return *out.image == ImageStatus::Done;
  };
  // The image the page chose (a reset button names one of the default images): the pointer
  // settings go back to their defaults once the image is found whole, then it is written with
  // write mode 1.
  auto restoreImage = [&] {
    out.clearPollingIcons = true;
    std::vector<std::uint8_t> image;
    ImageResult checked = ReadImageFile(model.family, page.imagePath, ProcessImageFiles(), image);
    // Marked as a restore transfer whatever ReadImageFile set. A file that fails the check returns
    // before the pointer settings or the device are touched.
    checked.transfer = ImageTransfer::Restore;
    if (checked.status != ImageStatus::Done) {
      out.image = checked;
      return false;
    }
    ResetPointerSettings(session.Pointer(), session.PointerSystemOrDefault());
    // Write mode 1 here, where the import below writes with 0.
    out.image = WriteImageToDevice(images, page.imagePath, 1);
    return *out.image == ImageStatus::Done;
  };
  switch (command->action) {
    case A::Profile: ok = WriteProfileIndex(model, device); break;
    case A::Sensitivity: ok = WriteSensitivity(model, device, page.pendingStage); break;
    case A::Button: ok = WriteButton(model, device, model.ActiveTable(), page.pendingButton); break;
    case A::RapidFire:
      ok = WriteRapidFireCommand(model, device, command->index, page.rapidFire[static_cast<std::size_t>(command->index)]);
      break;
    case A::PollingRate:
      // Set only when a reset callback will report the restart, since HandleVelkRestart is what
      // reads it; Dorn and Quill leave it false.
      if (resetCallback) page.rateChanged.store(true);
      ok = WritePollingRate(model, device);
      if (!ok) page.rateChanged.store(false);
      break;
    case A::Lighting: ok = WriteLighting(model, device); break;
    case A::RestoreProfile: ok = restore(command->index); break;
    case A::RestoreImage: ok = restoreImage(); break;
    case A::SaveImage:
      out.image = SaveDeviceImage(images, page.imagePath);
      ok = *out.image == ImageStatus::Done;
      break;
    case A::ImportImage:
      out.image = WriteImageToDevice(images, page.imagePath, 0);
      ok = *out.image == ImageStatus::Done;
      break;
    case A::StripLed: ok = WriteStripLed(model, device, page.pendingStripLed); break;
    case A::Sound: ok = WriteSoundSettings(model, device); break;
    case A::LedPower: ok = WriteLedPower(model, device); break;
    case A::PressModes:
      // The returned boxes are stored before the write, so the page shows them even when the write
      // fails.
      page.pressModes = ApplyPressModes(model, page.pressModes);
      ok = WriteComboGroups(model, device);
      break;
    case A::RandomTime: ok = WriteRandomTime(model, device); break;
  }
  out.succeeded = ok;
  // A successful restarting command always leaves the page waiting; a failed one on a family
  // without the reset callback touches nothing here.
  if (restarting) {
    if (ok) {
      out.awaitingRestart = true;
    } else if (resetCallback) {
      // Nothing was written, so nothing restarts: do not wait for a restart that never comes.
      VelkResetPending().store(0);
    }
  }
  return out;
}

RestartOutcome HandleVelkRestart(std::int32_t status, MouseProfileModel& model, VelkPageState& page,
                                 MouseDevice& device) {
  // A nonzero status leaves the pending flag at 1.
  if (status != 0) return RestartOutcome::Ignored;
  VelkResetPending().store(0);
  // exchange both reads and clears the flag, so only the first report after a rate change reads
  // the rate; any later report asks for a reconnect.
  if (page.rateChanged.exchange(false)) {
    ReadPollingRate(model, device);
    ReadProfileAndStage(model, device);
    return RestartOutcome::PollingRateRead;
  }
  return RestartOutcome::ReconnectNeeded;
}

std::optional<VelkCommand> ChooseSaveImage(platform::FileDialogs& dialogs, VelkPageState& page, void* owner) {
  platform::FileDialogRequest request;
  request.owner = owner;
  // A cancelled dialog gives an empty path, which replaces the previous imagePath and posts
  // nothing.
  page.imagePath = std::filesystem::path(dialogs.ChooseSaveFile(request));
  if (page.imagePath.empty()) return std::nullopt;
  return VelkCommand::CmdSaveImage;
}

std::optional<VelkCommand> ChooseImportImage(platform::FileDialogs& dialogs, VelkPageState& page, void* owner) {
  platform::FileDialogRequest request;
  request.owner = owner;
  page.imagePath = std::filesystem::path(dialogs.ChooseOpenFile(request));
  if (page.imagePath.empty()) return std::nullopt;
  return VelkCommand::CmdImportImage;
}

}  // namespace halvren::mouse
