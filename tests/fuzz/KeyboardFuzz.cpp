// Fuzz target: the keyboard's blocks as the keyboard hands them out, read into the page's model the
// way a connect reads them: up to six macro slots (32-byte name, 144 bytes of data), the two
// 216-byte profile blocks and the two LED blocks, in that order in the input (missing bytes are
// zero). The key maps come from a fixed default image. Then the texts are built, the slots numbered
// anew and the blocks packed again: every key's code goes back where it came from.
#include <algorithm>
#include <array>
#include <vector>

#include "keyboard/KeyboardModel.h"
#include "keys/TextLookup.h"
#include "macro/MacroText.h"
#include "tests/fuzz/FuzzTargets.h"

namespace halvren::fuzz {

namespace kb = halvren::keyboard;

namespace {

const kb::KeyboardModel& Defaults() {
  static const kb::KeyboardModel model = [] {
    std::vector<std::uint8_t> image(kb::kImageBytes, 0);
    for (std::size_t p = 0; p < kb::kImageBlockOffsets.size(); ++p) {
      for (std::size_t i = 0; i < kb::kBlockBytes; ++i) {
        image[kb::kImageBlockOffsets[p] + i] = static_cast<std::uint8_t>(4 + i % 0x60);
      }
    }
    return kb::MapsFromImage(image, kb::kMaxKeys);
  }();
  return model;
}

}  // namespace

int KeyboardBlocks(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto take = [&](std::uint8_t* out, std::size_t count) {
    const std::size_t n = at < size ? std::min(count, size - at) : 0;
    if (n > 0) std::copy_n(data + at, n, out);
    std::fill(out + n, out + count, 0);
    at += count;
  };
  kb::KeyboardModel model = Defaults();
  const std::size_t slotCount = size > 0 ? data[0] % (kb::kMacroSlots + 1) : 0;
  at = 1;
  std::vector<kb::KeyboardMacro> slots;
  for (std::size_t s = 0; s < slotCount; ++s) {
    std::array<std::uint8_t, kb::kMacroNameBytes> name{};
    std::array<std::uint8_t, kb::kMacroDataBytes> bytes{};
    take(name.data(), name.size());
    take(bytes.data(), bytes.size());
    kb::KeyboardMacro m;
    m.name = macro::DecodeNameField(name.data(), name.size());
    m.data.assign(bytes.begin(), bytes.end());
    slots.push_back(std::move(m));
  }
  while (!slots.empty() && slots.back().Empty()) slots.pop_back();
  model.macroSlots = std::move(slots);

  std::array<kb::ProfileBlock, kb::kProfileCount> blocks{};
  for (int p = 0; p < kb::kProfileCount; ++p) {
    take(blocks[static_cast<std::size_t>(p)].data(), kb::kBlockBytes);
    kb::UnpackProfileBlock(model, p, blocks[static_cast<std::size_t>(p)]);
  }
  model.comboCodes = kb::CombinationSlotsOf(blocks[0]);
  Check(model.comboCodes.size() <= static_cast<std::size_t>(kb::kComboSlots), "more combinations than slots");
  if (kb::CombinationSlotsOf(blocks[1]) != model.comboCodes) kb::Renumber(model);
  for (auto& led : model.led) take(led.data(), led.size());

  static const keys::MapTextLookup texts;
  kb::Relabel(model, texts);
  for (int p = 0; p < kb::kProfileCount; ++p) {
    const kb::ProfileBlock packed = kb::PackProfileBlock(model, p);
    for (const auto& [name, record] : model.keys[static_cast<std::size_t>(p)]) {
      const std::optional<int> index = kb::KeyIndexOf(name);
      Check(index.has_value() && *index >= 0 && static_cast<std::size_t>(*index) < kb::kFnCodesOffset,
            "a key outside the block");
      Check(packed[static_cast<std::size_t>(*index)] == record.code, "a key's code packed elsewhere");
    }
  }
  Check(model.macroSlots.size() <= static_cast<std::size_t>(kb::kMacroSlots), "more macros than slots");
  return 0;
}

}  // namespace halvren::fuzz
