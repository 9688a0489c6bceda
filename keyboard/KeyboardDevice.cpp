/*
 * Moves the keyboard's model to and from the device through the Tarn entry points. Each macro slot
 * travels as a fixed name field and a fixed data field. ReadKeyboard fills the model group by
 * group and keeps any group the device would not give. WriteKeyboard compares each used slot with
 * what the device holds, writes only the slots that differ and, on a refusal, writes back what it
 * had read. KeyboardImageDevice gives the image file code closures that open the keyboard, read
 * its configuration image and write one.
 */
#include "keyboard/KeyboardDevice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "macro/MacroText.h"

namespace halvren::keyboard {

namespace {

using device::TarnEntryPoints;

// One slot's bytes as the entry points exchange them; both fields start zeroed, so a shorter name
// or shorter data leaves zeros after it.
struct SlotBytes {
  std::array<std::uint8_t, kMacroNameBytes> name{};
  std::array<std::uint8_t, kMacroDataBytes> data{};
};

// Data longer than the field is cut to kMacroDataBytes; shorter data leaves the rest zero.
SlotBytes BytesOf(const KeyboardMacro& macro) {
  SlotBytes bytes;
  // The library takes the name as UTF-16 with each unit high byte first.
  macro::EncodeNameField(macro.name, bytes.name.data(), bytes.name.size());
  std::copy_n(macro.data.begin(), std::min(macro.data.size(), bytes.data.size()), bytes.data.begin());
  return bytes;
}

// Any non-zero answer counts as a failed read.
std::optional<SlotBytes> ReadSlot(const device::DLLFunctionManager& devices, int slot) {
  SlotBytes bytes;
  if (devices.Call(&TarnEntryPoints::Device_GetMacroData, slot, bytes.name.data(), bytes.data.data()) != 0) return std::nullopt;
  return bytes;
}

// Only -1 is a failed macro write.
bool WriteSlot(const device::DLLFunctionManager& devices, int slot, SlotBytes bytes) {
  return devices.Call(&TarnEntryPoints::Device_WriteMacroData, slot, bytes.name.data(), bytes.data.data()) != -1;
}

}  // namespace

std::int32_t OpenKeyboard(const device::DLLFunctionManager& devices) {
  const device::UsbIds ids = devices.Identity().Ids(device::Family::Tarn);
  return devices.Call(&TarnEntryPoints::InitMCUDevice, ids.vendor, ids.product);
}

// The slots are read as one group: a single failed slot discards every slot read so far and keeps
// the model's slots. Trailing empty slots are dropped, so content in slots 0 and 2 only gives a
// list of three.
bool ReadKeyboard(const device::DLLFunctionManager& devices, KeyboardModel& model) {
  bool complete = true;
  // The macro slots first: the profile blocks name them.
  std::vector<KeyboardMacro> slots;
  bool slotsRead = true;
  for (int s = 0; s < kMacroSlots; ++s) {
    std::optional<SlotBytes> bytes = ReadSlot(devices, s);
    if (!bytes) {
      slotsRead = false;
      break;
    }
    KeyboardMacro m;
    m.name = macro::DecodeNameField(bytes->name.data(), bytes->name.size());
    m.data.assign(bytes->data.begin(), bytes->data.end());
    slots.push_back(std::move(m));
  }
  if (slotsRead) {
    while (!slots.empty() && slots.back().Empty()) slots.pop_back();
    model.macroSlots = std::move(slots);
  }
  complete = complete && slotsRead;

  // Each block is unpacked right after it is read, using the macro slots just set; a profile whose
  // block failed keeps the model's keys and leaves its entry empty.
  std::array<std::optional<ProfileBlock>, kProfileCount> blocks;
  for (int p = 0; p < kProfileCount; ++p) {
    ProfileBlock block{};
    if (devices.Call(&TarnEntryPoints::Device_GetProFileData, p, block.data()) != 0) {
      complete = false;
      continue;
    }
    UnpackProfileBlock(model, p, block);
    blocks[static_cast<std::size_t>(p)] = block;
  }
  // The keyboard's own combinations are kept as it holds them; a write sends them back unchanged.
  if (blocks[0]) {
    model.comboCodes = CombinationSlotsOf(*blocks[0]);
  } else if (blocks[1]) {
    model.comboCodes = CombinationSlotsOf(*blocks[1]);
  }
  // The two profiles share one set of slots; when the keyboard's differ, they are numbered anew
  // from what the keys use.
  if (blocks[0] && blocks[1] && CombinationSlotsOf(*blocks[0]) != CombinationSlotsOf(*blocks[1])) {
    Renumber(model);
  }

  for (int p = 0; p < kProfileCount; ++p) {
    LedBlock led{};
    // A profile whose LED read fails keeps the model's lighting for that profile.
    if (devices.Call(&TarnEntryPoints::Device_GetLedData, p, &led[0], &led[1], &led[2], &led[3]) != 0) {
      complete = false;
      continue;
    }
    model.led[static_cast<std::size_t>(p)] = led;
  }
  std::int32_t active = 0;
  // An active index outside the profiles is ignored and does not make the read incomplete.
  if (devices.Call(&TarnEntryPoints::Device_GetProFileIndex, &active) != 0) {
    complete = false;
  } else if (active >= 0 && active < kProfileCount) {
    model.profile = active;
  }
  return complete;
}

// Each used slot's old content is read before the write so it can be put back, and a slot that
// already holds the wanted bytes is not written. `before` gains one entry for every slot passed,
// so before[back] exists for each back below s.
WriteOutcome WriteKeyboard(const device::DLLFunctionManager& devices, const KeyboardModel& model) {
  WriteOutcome outcome;
  if (OpenKeyboard(devices) != 0) {
    outcome.status = WriteStatus::NotPresent;
    return outcome;
  }
  const int used = std::min(static_cast<int>(model.macroSlots.size()), kMacroSlots);
  std::vector<SlotBytes> before;
  for (int s = 0; s < used; ++s) {
    const SlotBytes wanted = BytesOf(model.macroSlots[static_cast<std::size_t>(s)]);
    std::optional<SlotBytes> old = ReadSlot(devices, s);
    const bool same = old && old->name == wanted.name && old->data == wanted.data;
    if (same) {
      before.push_back(*old);
      continue;
    }
    // A slot whose old content cannot be read is treated as refused. Example: slots 0 and 1 pass
    // and slot 2 is refused; slots 0 and 1 are written back with their old bytes, nothing else is
    // written, and slot is 2.
    if (!old || !WriteSlot(devices, s, wanted)) {
      outcome.slot = s;
      outcome.status = WriteStatus::MacroRefused;
      // Put back what was written before this slot.
      for (int back = 0; back < s; ++back) {
        if (!WriteSlot(devices, back, before[static_cast<std::size_t>(back)])) outcome.status = WriteStatus::MacroRefusedKept;
      }
      return outcome;
    }
    before.push_back(*old);
  }
  bool ok = true;
  // Every profile block and the active index are written even after one fails; `ok` only gathers
  // the answers.
  for (int p = 0; p < kProfileCount; ++p) {
    ProfileBlock block = PackProfileBlock(model, p);
    ok = devices.Call(&TarnEntryPoints::Device_WriteProFileData, p, block.data()) == 0 && ok;
  }
  ok = devices.Call(&TarnEntryPoints::Device_WriteProFileIndex, static_cast<std::int32_t>(model.profile)) == 0 && ok;
  for (int p = 0; p < kProfileCount; ++p) {
    const LedBlock& led = model.led[static_cast<std::size_t>(p)];
    // The lighting write's answer is not a reason to call the write failed.
    devices.Call(&TarnEntryPoints::Device_WriteLedData, p, led[0], led[1], led[2], led[3]);
  }
  // The reload's answer is not checked.
  devices.Call(&TarnEntryPoints::Device_ReloadDevice);
  if (!ok) outcome.status = WriteStatus::ProfileRefused;
  return outcome;
}

// The closures keep a pointer to `devices`, so the manager must outlive the returned ImageDevice.
// A buffer of any size other than kImageBytes is answered with kMissingEntryPoint before any call.
mouse::ImageDevice KeyboardImageDevice(const device::DLLFunctionManager& devices) {
  mouse::ImageDevice image;
  image.family = device::Family::Tarn;
  const device::DLLFunctionManager* d = &devices;
  image.open = [d] { return OpenKeyboard(*d); };
  image.take = [d](std::span<std::uint8_t> bytes) {
    if (bytes.size() != kImageBytes) return device::kMissingEntryPoint;
    return d->Call(&TarnEntryPoints::Device_ReadEEPromData, bytes.data());
  };
  image.give = [d](std::span<std::uint8_t> bytes, std::int32_t) {
    if (bytes.size() != kImageBytes) return device::kMissingEntryPoint;
    const std::int32_t written = d->Call(&TarnEntryPoints::Device_WriteEEpromData, bytes.data());
    const std::int32_t reloaded = d->Call(&TarnEntryPoints::Device_ReloadDevice);
    // A failed write is answered first; otherwise the reload's answer is given, so a write that
    // succeeded and a reload that failed still report failure.
    return written != 0 ? written : reloaded;
  };
  return image;
}

}  // namespace halvren::keyboard
