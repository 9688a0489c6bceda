/*
 * Moves a mouse profile model to and from a MouseDevice one group at a time. Each Read function
 * calls the device's getters and stores only the values whose call returned 0. Each Write function
 * sends model fields to the matching setters and reports whether every call returned 0. Family
 * differences come from fixed trait tables chosen by TraitsOf, and the model's variant field
 * decides, through IsStripVariant, which counts and strip-only groups apply. ProcessModel hands
 * out one model per family that all callers share. Operations that take an index check it before
 * any device call.
 */
#include "mouse/MouseProfileModel.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "device/NameBuffer.h"
#include "macro/MacroText.h"

namespace halvren::mouse {
namespace {

using device::Family;
using std::int32_t;
using std::uint8_t;

// The default profile images of each family are in device/ImageFamilies.h.
constexpr MouseFamilyTraits kVelk{Family::Velk, 3, 2, 10, 7, true, true, true, false, 0, true};
// Fields follow MouseFamilyTraits in order: Dorn has three key tables and ten recoil presets in
// both variants, reports no variant, and waits 500 ms before opening.
constexpr MouseFamilyTraits kDorn{Family::Dorn, 3, 3, 10, 10, false, false, false, false, 500, false};
// Quill is the only family with hasComboKeys set, and like Velk it keeps brightness on the device.
constexpr MouseFamilyTraits kQuill{Family::Quill, 2, 2, 7, 7, false, true, false, true, 0, false};

// A read of one plain value: the model takes it only when the call succeeded.
template <class Get>
bool ReadInto(int32_t& field, Get&& get) {
  // The library writes into a local first, so a failed call never leaves a partial value in the
  // model field.
  int32_t value = 0;
  if (get(&value) != 0) return false;
  field = value;
  return true;
}

// The most macros a device read takes; a library that never reports the end stops here.
constexpr int kMaxDeviceMacros = 256;

}  // namespace

// Any family other than Dorn or Quill, Velk included, falls through to the Velk table.
const MouseFamilyTraits& TraitsOf(Family family) {
  switch (family) {
    case Family::Dorn: return kDorn;
    case Family::Quill: return kQuill;
    default: return kVelk;
  }
}

// Dorn and Quill never report a strip variant, so they always use the basic count. Velk uses 3
// tables while variant is 0 and 2 once it is nonzero.
int MouseProfileModel::ProfileCount() const {
  return IsStripVariant() ? traits().profilesStrip : traits().profiles;
}

int MouseProfileModel::FireMacroCount() const {
  return IsStripVariant() ? traits().fireMacrosStrip : traits().fireMacros;
}

// Example: a Velk strip model has 2 tables, so profileIndex 2 maps to table 1. The inner max keeps
// the upper bound at 0 or more, which std::clamp requires.
int MouseProfileModel::ActiveTable() const { return std::clamp(profileIndex, 0, std::max(ProfileCount() - 1, 0)); }

MouseProfileModel EmptyModel(Family family) {
  MouseProfileModel model;
  model.family = family;
  // A brightness the device does not keep starts at full.
  if (!model.traits().brightnessOnDevice) model.ledBrightness = 1;
  return model;
}

// Each static is initialized once, even under concurrent first calls. All three are built on the
// first call whatever the family, because their declarations come before the switch. The returned
// references live for the whole program and are shared without locking here.
MouseProfileModel& ProcessModel(Family family) {
  static MouseProfileModel velk = EmptyModel(Family::Velk);
  static MouseProfileModel dorn = EmptyModel(Family::Dorn);
  static MouseProfileModel quill = EmptyModel(Family::Quill);
  switch (family) {
    case Family::Dorn: return dorn;
    case Family::Quill: return quill;
    default: return velk;
  }
}

bool ReadProfileIndex(MouseProfileModel& model, MouseDevice& device) {
  return ReadInto(model.profileIndex, [&](int32_t* v) { return device.GetProfile(v); });
}

bool ReadProfileAndStage(MouseProfileModel& model, MouseDevice& device) {
  // Both reads always run, so the stage is refreshed even when the profile read fails.
  const bool profile = ReadProfileIndex(model, device);
  const bool stage = ReadInto(model.cpiGear, [&](int32_t* v) { return device.GetCpiGear(v); });
  return profile && stage;
}

bool WriteProfileIndex(const MouseProfileModel& model, MouseDevice& device) {
  return device.SetProfile(model.profileIndex) == 0;
}

bool ReadSensitivity(MouseProfileModel& model, MouseDevice& device) {
  bool ok = ReadInto(model.cpiGear, [&](int32_t* v) { return device.GetCpiGear(v); });
  // The call is placed before && ok so the count is still read after a failed gear read.
  ok = ReadInto(model.cpiCount, [&](int32_t* v) { return device.GetCpiCount(v); }) && ok;
  // The stages are emptied first. A failure at stage k leaves only stages 0 to k-1, and
  // WriteSensitivity then refuses any stage number beyond that size.
  model.cpiStages.clear();
  for (int stage = 0; stage < kStageCount; ++stage) {
    CpiStage s;
    if (device.GetCpiValue(stage, &s.value) != 0) return false;
    uint8_t r = 0, g = 0, b = 0;
    if (device.GetCpiColor(stage, &r, &g, &b) != 0) return false;
    s.red = r;
    s.green = g;
    s.blue = b;
    model.cpiStages.push_back(s);
  }
  return ok;
}

bool WriteSensitivity(const MouseProfileModel& model, MouseDevice& device, int stage) {
  // Stage numbers are 1-based here, but the device calls take 0-based ones: stage 3 writes device
  // stage 2. -1 writes gear and count only. Stage 0, stages above 7, and stages past the stored
  // list are refused before any call.
  if (stage != -1 && (stage < 1 || stage > kStageCount || stage > static_cast<int>(model.cpiStages.size()))) {
    return false;
  }
  if (device.SetCpiGear(model.cpiGear) != 0) return false;
  if (device.SetCpiCount(model.cpiCount) != 0) return false;
  if (stage == -1) return true;
  const CpiStage& s = model.cpiStages[static_cast<std::size_t>(stage - 1)];
  if (device.SetCpiValue(stage - 1, s.value) != 0) return false;
  return device.SetCpiColor(stage - 1, s.red, s.green, s.blue) == 0;
}

bool ReadButtonTable(MouseProfileModel& model, MouseDevice& device, int profile, int count) {
  // The model indexes profiles from 0, while GetButton takes 1-based profile and button numbers:
  // profile 0, button 0 is requested as (1, 1). A count of 0 leaves an empty table and returns
  // true. A failure leaves the buttons read so far.
  if (profile < 0 || profile >= kMaxProfiles || count < 0) return false;
  auto& table = model.keyTables[static_cast<std::size_t>(profile)];
  table.clear();
  for (int button = 0; button < count; ++button) {
    keys::ButtonAssignment entry;
    if (device.GetButton(profile + 1, button + 1, &entry.type, &entry.param1, &entry.param2, &entry.param3) != 0) {
      return false;
    }
    entry.buttonIndex = static_cast<std::uint32_t>(button);
    table.push_back(entry);
  }
  return true;
}

bool WriteButton(const MouseProfileModel& model, MouseDevice& device, int profile, int button) {
  if (profile < 0 || profile >= kMaxProfiles) return false;
  const auto& table = model.keyTables[static_cast<std::size_t>(profile)];
  // The button must lie within the table as last read, so a profile whose table was never read
  // refuses every button.
  if (button < 0 || button >= static_cast<int>(table.size())) return false;
  const keys::ButtonAssignment& e = table[static_cast<std::size_t>(button)];
  return device.SetButton(profile + 1, button + 1, e.type, e.param1, e.param2, e.param3) == 0;
}

bool ReadRapidFire(MouseProfileModel& model, MouseDevice& device) {
  // A failure at slot 1 leaves slot 0 updated and slots 1 and 2 unchanged. The continuous field is
  // never touched here.
  for (int slot = 0; slot < kFireSlotCount; ++slot) {
    int32_t count = 0, interval = 0;
    if (device.GetFireKey(slot, &count, &interval) != 0) return false;
    auto& preset = model.firePresets[static_cast<std::size_t>(slot)];
    preset.countIndex = count;
    preset.interval = interval;
  }
  return true;
}

bool WriteRapidFireSlot(const MouseProfileModel& model, MouseDevice& device, int slot) {
  if (slot < 0 || slot >= kFireSlotCount) return false;
  const FirePreset& p = model.firePresets[static_cast<std::size_t>(slot)];
  return device.SetFireKey(slot, p.countIndex, p.interval) == 0;
}

bool ReadPollingRate(MouseProfileModel& model, MouseDevice& device) {
  return ReadInto(model.reportRate, [&](int32_t* v) { return device.GetReportRate(v); });
}

bool WritePollingRate(const MouseProfileModel& model, MouseDevice& device) {
  return device.SetReportRate(model.reportRate) == 0;
}

bool ReadLighting(MouseProfileModel& model, MouseDevice& device) {
  bool ok = true;
  // Brightness is seeded from the model. The device's answer is kept only where the traits say the
  // device stores it; otherwise the model's own value stands, for example the 1 that EmptyModel
  // sets for Dorn.
  int32_t speed = 0, brightness = model.ledBrightness;
  if (device.GetLedRate(&speed, &brightness, model.ledKind) == 0) {
    model.ledSpeed = speed;
    if (model.traits().brightnessOnDevice) model.ledBrightness = brightness;
  } else {
    ok = false;
  }
  // The mode is read even when the speed read failed.
  ok = ReadInto(model.ledMode, [&](int32_t* v) { return device.GetLedMode(v); }) && ok;
  if (model.IsStripVariant()) {
    std::vector<StripLed> leds;
    // The LEDs are collected in a local vector and moved in whole, so after a strip read stripLeds
    // always holds 32 entries. An LED whose read fails is stored black but still enabled, and the
    // result becomes false.
    for (int led = 0; led < kStripLedCount; ++led) {
      StripLed s;
      s.enabled = 1;
      if (device.GetStripLed(led, &s.red, &s.green, &s.blue) != 0) {
        s.red = s.green = s.blue = 0;
        ok = false;
      }
      leds.push_back(s);
    }
    model.stripLeds = std::move(leds);
    int32_t power = 0;
    if (device.GetLedPower(&power) == 0) {
      // The device reports 0 while the strip is lit, so 0 becomes flag 1 and anything else becomes
      // flag 0.
      model.ledPowerFlag = power == 0 ? 1 : 0;
    } else {
      ok = false;
    }
  }
  return ok;
}

bool WriteLighting(const MouseProfileModel& model, MouseDevice& device) {
  bool ok = true;
  // Only a Velk model with a nonzero variant skips speed and brightness. Families without
  // keepsVariant always send them.
  if (model.variant == 0 || !model.traits().keepsVariant) {
    ok = device.SetLedRate(model.ledSpeed, model.ledBrightness, model.ledKind) == 0;
  }
  // The mode write comes before && ok, so it runs even when the speed write failed.
  return device.SetLedMode(model.ledMode) == 0 && ok;
}

bool WriteStripLed(const MouseProfileModel& model, MouseDevice& device, int index) {
  // Before any strip read, stripLeds is empty and every index is refused.
  if (index < 0 || index >= static_cast<int>(model.stripLeds.size())) return false;
  const StripLed& s = model.stripLeds[static_cast<std::size_t>(index)];
  return device.SetStripLed(index, s.red, s.green, s.blue) == 0;
}

bool ReadSoundSettings(MouseProfileModel& model, MouseDevice& device) {
  // The values are read into a local array and assigned only on success, so a failed read leaves
  // soundSettings unchanged.
  std::array<uint8_t, 3> v{};
  if (device.GetSound(&v[0], &v[1], &v[2]) != 0) return false;
  model.soundSettings = v;
  return true;
}

bool WriteSoundSettings(const MouseProfileModel& model, MouseDevice& device) {
  const auto& s = model.soundSettings;
  return device.SetSound(s[0], s[1], s[2]) == 0;
}

bool WriteLedPower(const MouseProfileModel& model, MouseDevice& device) {
  // The device keeps the strip's power as "off" (0 while the strip is lit, the value the read turns
  // into a set flag); writing the flag's own value would turn it over on every read after a write.
  return device.SetLedPower(model.ledPowerFlag != 0 ? 0 : 1) == 0;
}

bool ReadSwitchTable(MouseProfileModel& model, MouseDevice& device) {
  std::array<uint8_t, 8> table{};
  if (device.GetSwitchTable(table.data()) != 0) return false;
  model.ledSwitchTable = table;
  return true;
}

bool WriteSwitchTable(const MouseProfileModel& model, MouseDevice& device) {
  // The table is sent from a copy, so nothing the call does with the buffer can change the model.
  std::array<uint8_t, 8> table = model.ledSwitchTable;
  return device.SetSwitchTable(table.data()) == 0;
}

bool ReadFireMacro(MouseProfileModel& model, MouseDevice& device, int slot) {
  // The bound is the larger of the two counts, so it does not depend on the variant: Velk accepts
  // slots 0 to 9 in either variant.
  if (slot < 0 || slot >= std::max(model.traits().fireMacros, model.traits().fireMacrosStrip)) return false;
  FireMacroRecord r;
  int32_t b0 = 0, b1 = 0;
  if (device.GetFireMacro(slot, r.data.data(), &b0, &b1, &r.word0, &r.word1, &r.word2) != 0) return false;
  r.byte0 = static_cast<uint8_t>(b0);
  r.byte1 = static_cast<uint8_t>(b1);
  // The record is appended, not stored at slot. fireMacros index i matches device slot i only if
  // callers empty the list and read slots in order from 0.
  model.fireMacros.push_back(r);
  return true;
}

bool WriteFireMacro(const MouseProfileModel& model, MouseDevice& device, int slot) {
  if (slot < 0 || slot >= static_cast<int>(model.fireMacros.size())) return false;
  // The record is copied so a writable data pointer can be passed while the model stays const.
  FireMacroRecord r = model.fireMacros[static_cast<std::size_t>(slot)];
  return device.SetFireMacro(slot, r.data.data(), r.byte0, r.byte1, r.word0, r.word1, r.word2) == 0;
}

bool ReadMacros(MouseProfileModel& model, MouseDevice& device) {
  // The size of the data buffer depends on the device's family.
  const std::size_t dataBytes = MacroReadBytes(device.family());
  std::vector<macro::MacroRecord> macros;
  for (int slot = 0; slot < kMaxDeviceMacros; ++slot) {
    std::array<uint8_t, kMacroReadNameBytes> name{};
    std::vector<uint8_t> data(dataBytes, 0);
    int32_t id = -1, length = 0;
    // A failing read marks the end of the list, so this function always returns true. A failure at
    // slot 0 leaves macros empty.
    if (device.GetMacro(slot, name.data(), data.data(), &id, &length) != 0) break;
    macro::MacroRecord record;
    record.name = macro::Utf16ToWide(device::ReadNameHighByteFirst(name));
    // The length comes from outside: never past the buffer that was filled.
    const std::size_t used = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(dataBytes)));
    // For example, with a 64-byte buffer a reported length of 100 keeps 64 bytes and a length of
    // -5 keeps none.
    data.resize(used);
    record.data = std::move(data);
    record.macroId = id;
    macros.push_back(std::move(record));
  }
  // The whole list is replaced, even when the loop read nothing.
  model.macros = std::move(macros);
  return true;
}

int32_t UploadMacro(MouseDevice& device, int32_t slot, std::array<uint8_t, 16>& name, uint8_t* data,
                    int32_t length) {
  // The caller's buffer is changed in place, so passing the same array twice swaps its bytes back.
  device::SwapUnitBytes(name);
  return device.SetMacro(slot, name.data(), data, length);
}

bool ReadComboGroups(MouseProfileModel& model, MouseDevice& device) {
  bool ok = true;
  // Each group gets a pointer to its model field. A group is stored only when its own read
  // succeeded, and both groups are always attempted.
  for (auto [group, target] : {std::pair{2, &model.comboGroup2}, std::pair{4, &model.comboGroup4}}) {
    std::array<uint8_t, 4> v{};
    if (device.GetCombo(group, &v[0], &v[1], &v[2], &v[3]) == 0) {
      *target = v;
    } else {
      ok = false;
    }
  }
  return ok;
}

bool WriteComboGroups(const MouseProfileModel& model, MouseDevice& device) {
  const auto& g2 = model.comboGroup2;
  const auto& g4 = model.comboGroup4;
  // Both writes run before the results are combined, so a failed group 2 write does not skip group
  // 4.
  const bool a = device.SetCombo(2, g2[0], g2[1], g2[2], g2[3]) == 0;
  const bool b = device.SetCombo(4, g4[0], g4[1], g4[2], g4[3]) == 0;
  return a && b;
}

bool ReadRandomTime(MouseProfileModel& model, MouseDevice& device) {
  return ReadInto(model.increasedRandomTime, [&](int32_t* v) { return device.GetRandomTime(v); });
}

bool WriteRandomTime(const MouseProfileModel& model, MouseDevice& device) {
  return device.SetRandomTime(model.increasedRandomTime) == 0;
}

int RapidFireSlotOf(const MouseProfileModel& model, const keys::ButtonAssignment& entry) {
  if (entry.type != keys::fn4::kRapidFire) return -1;
  // Only the low four bits of param1 hold the count index. For example, param1 0x12 gives 2. If
  // two slots share that countIndex, the lower slot wins.
  const int nibble = entry.param1 & 0x0F;
  for (int slot = 0; slot < kFireSlotCount; ++slot) {
    if (model.firePresets[static_cast<std::size_t>(slot)].countIndex == nibble) return slot;
  }
  return -1;
}

}  // namespace halvren::mouse
