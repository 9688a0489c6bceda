#include "mouse/VelkDevice.h"

#include <chrono>
#include <thread>

namespace halvren::mouse {

PointerSettings& MouseSession::Pointer() const { return pointer != nullptr ? *pointer : ProcessPointerSettings(); }

platform::PointerSystem& MouseSession::PointerSystemOrDefault() const {
  return pointerSystem != nullptr ? *pointerSystem : platform::SystemPointer();
}

ConnectResult ConnectMouseDevice(MouseProfileModel& model, MouseDevice& device, const MouseSession& session) {
  ConnectResult result;
  if (model.traits().openDelayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(model.traits().openDelayMs));
  }
  if (device.InitMCUDevice(session.ids.vendor, session.ids.product, session.fireMacroFlag) != 0) {
    result.outcome = ConnectOutcome::NotPresent;
    return result;
  }
  model.macros.clear();
  model.fireMacros.clear();
  model.stripLeds.clear();
  for (auto& table : model.keyTables) table.clear();
  model.cpiStages.clear();

  std::int32_t status = 0;
  const std::int32_t readAll = device.ReadDeviceData(&status);
  if (readAll == device::kUnusableConfiguration) {
    std::filesystem::path recoveryImage;
    result.outcome = ConnectOutcome::RecoveredWithDefaults;
    result.recovery = RestoreProfile(device, session.Open(), session.programFolder, 0, recoveryImage,
                                     session.Pointer(), session.PointerSystemOrDefault());
    return result;
  }
  if (readAll == 0 && model.traits().keepsVariant) model.variant = status;

  // The results of the group reads are not tested: a failed read leaves its group as far as it got.
  ReadProfileIndex(model, device);
  ReadMacros(model, device);
  ReadRapidFire(model, device);
  ReadButtonTable(model, device, 0, session.buttonCount);
  ReadButtonTable(model, device, 1, session.buttonCount);
  for (int profile = 2; profile < model.ProfileCount(); ++profile) {
    ReadButtonTable(model, device, profile, session.buttonCount);
  }
  for (int slot = 0; slot < model.FireMacroCount(); ++slot) ReadFireMacro(model, device, slot);
  if (model.IsStripVariant()) ReadSoundSettings(model, device);
  ReadSensitivity(model, device);
  ReadPollingRate(model, device);
  ReadLighting(model, device);
  if (model.traits().hasSwitchTable) ReadSwitchTable(model, device);
  if (model.traits().hasComboKeys) {
    ReadComboGroups(model, device);
    ReadRandomTime(model, device);
  }
  device.SetChangeCallback(session.changeCallback, session.context);
  result.outcome = ConnectOutcome::Connected;
  return result;
}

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

std::atomic<int>& VelkResetPending() {
  static std::atomic<int> pending{0};
  return pending;
}

bool WriteRapidFireCommand(MouseProfileModel& model, MouseDevice& device, int slot, const RapidFireFields& fields) {
  if (slot < 0 || slot >= kFireSlotCount) return false;
  const int count = fields.count - 1;
  if (count < 0 || count > 0x0F || fields.interval < 0 || fields.interval > 4096) return false;

  // The slot's old countIndex ties the assignments to it, so they are rewritten first.
  bool ok = true;
  const std::size_t buttons = model.keyTables[0].size();
  for (std::size_t b = 0; b < buttons; ++b) {
    for (int profile = 0; profile < model.ProfileCount(); ++profile) {
      auto& table = model.keyTables[static_cast<std::size_t>(profile)];
      if (b >= table.size()) continue;
      keys::ButtonAssignment& entry = table[b];
      if (RapidFireSlotOf(model, entry) != slot) continue;
      if (entry.param2 == 0 && entry.param3 == 0) continue;
      std::uint8_t param1 = static_cast<std::uint8_t>(count | keys::fn4::kRapidFireMarker);
      if (fields.continuous) param1 |= keys::fn4::kRapidFireContinuous;
      entry.param1 = param1;
      entry.param2 = static_cast<std::uint8_t>(fields.interval >> 8);
      entry.param3 = static_cast<std::uint8_t>(fields.interval & 0xFF);
      ok = WriteButton(model, device, profile, static_cast<int>(b)) && ok;
    }
  }
  FirePreset& preset = model.firePresets[static_cast<std::size_t>(slot)];
  preset.countIndex = count;
  preset.interval = fields.interval;
  return WriteRapidFireSlot(model, device, slot) && ok;
}

CommandOutcome RunVelkCommand(int code, MouseProfileModel& model, VelkPageState& page, MouseDevice& device,
                              const MouseSession& session) {
  CommandOutcome out;
  if (code < static_cast<int>(VelkCommand::CmdProfile) || code > static_cast<int>(VelkCommand::CmdRestoreProfile3)) {
    return out;
  }
  out.known = true;
  const bool restarting = IsRestartingCommand(code);
  if (restarting) {
    // Before the write, so that a device that is back quickly finds the callback in place.
    VelkResetPending().store(1);
    device.SetResetCallback(session.resetCallback, session.context);
  }

  bool ok = false;
  auto restore = [&](int profile) {
    out.clearPollingIcons = true;
    out.image = RestoreProfile(device, session.Open(), session.programFolder, profile, page.imagePath,
                               session.Pointer(), session.PointerSystemOrDefault());
    return *out.image == ImageStatus::Done;
  };
  switch (static_cast<VelkCommand>(code)) {
    case VelkCommand::CmdProfile: ok = WriteProfileIndex(model, device); break;
    case VelkCommand::CmdSensitivity: ok = WriteSensitivity(model, device, page.pendingStage); break;
    case VelkCommand::CmdButton: ok = WriteButton(model, device, model.profileIndex, page.pendingButton); break;
    case VelkCommand::CmdRapidFire1:
    case VelkCommand::CmdRapidFire2:
    case VelkCommand::CmdRapidFire3: {
      const int slot = code - static_cast<int>(VelkCommand::CmdRapidFire1);
      ok = WriteRapidFireCommand(model, device, slot, page.rapidFire[static_cast<std::size_t>(slot)]);
      break;
    }
    case VelkCommand::CmdPollingRate:
      page.rateChanged.store(true);
      ok = WritePollingRate(model, device);
      if (!ok) page.rateChanged.store(false);
      break;
    case VelkCommand::CmdLighting: ok = WriteLighting(model, device); break;
    case VelkCommand::CmdRestoreProfile1: ok = restore(0); break;
    case VelkCommand::CmdRestoreProfile2: ok = restore(1); break;
    case VelkCommand::CmdRestoreProfile3: ok = restore(2); break;
    case VelkCommand::CmdSaveImage:
      out.image = SaveImage(device, session.Open(), page.imagePath);
      ok = *out.image == ImageStatus::Done;
      break;
    case VelkCommand::CmdImportImage:
      out.image = WriteImageFile(device, session.Open(), page.imagePath, 0);
      ok = *out.image == ImageStatus::Done;
      break;
    case VelkCommand::CmdStripLed: ok = WriteStripLed(model, device, page.pendingStripLed); break;
    case VelkCommand::CmdSound: ok = WriteSoundSettings(model, device); break;
    case VelkCommand::CmdLedPower: ok = WriteLedPower(model, device); break;
  }
  out.succeeded = ok;
  if (restarting) {
    if (ok) {
      out.awaitingRestart = true;
    } else {
      // Nothing was written, so nothing restarts: do not wait for a restart that never comes.
      VelkResetPending().store(0);
    }
  }
  return out;
}

RestartOutcome HandleVelkRestart(std::int32_t status, MouseProfileModel& model, VelkPageState& page,
                                 MouseDevice& device) {
  if (status != 0) return RestartOutcome::Ignored;
  VelkResetPending().store(0);
  if (page.rateChanged.exchange(false)) {
    ReadPollingRate(model, device);
    return RestartOutcome::PollingRateRead;
  }
  return RestartOutcome::ReconnectNeeded;
}

std::optional<VelkCommand> ChooseSaveImage(platform::FileDialogs& dialogs, VelkPageState& page, void* owner) {
  platform::FileDialogRequest request;
  request.owner = owner;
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
