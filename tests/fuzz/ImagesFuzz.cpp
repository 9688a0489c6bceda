// Fuzz target: configuration images of each family. The first byte picks the family; the rest,
// cut or zero-padded to the family's image size, is the image. It is decoded as the emulated device
// decodes its memory (as it stands, and sealed so that the device would take it as usable): the
// check, the profile and stage, every key entry, the macro area walked record by record and then
// changed (delete, append, rename, write at an address). The keyboard's image also goes through
// the program's default-image reading and the Brisa_Driver image gives up its host bytes.
#include <algorithm>
#include <span>
#include <vector>

#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Family.h"
#include "emulator/core/Image.h"
#include "keyboard/KeyboardModel.h"
#include "keys/TextLookup.h"
#include "mouse/BrisaModel.h"
#include "tests/fuzz/FuzzTargets.h"

namespace halvren::fuzz {

namespace {

namespace emu = halvren::emu;

void WalkMacros(emu::Family f, const emu::Image& im) {
  const emu::FamilyInfo& info = emu::Info(f);
  if (info.kind == emu::Kind::Keyboard) return;
  const bool brisa = f == emu::Family::Brisa || f == emu::Family::Brisa_Driver;
  const std::vector<emu::StoredMacro> macros = brisa ? emu::BrisaMacros(f, im) : emu::VdqMacros(f, im);
  std::size_t previous = 0;
  for (const emu::StoredMacro& m : macros) {
    Check(m.offset < im.size() && m.offset >= previous, "a macro outside the image or out of order");
    Check(m.data.size() <= im.size(), "a macro longer than the image");
    previous = m.offset;
    if (brisa) {
      Check(emu::BrisaMacroAt(f, im, m.id).has_value(), "a listed macro not found at its id");
    }
  }
  // The device's changes keep within the image, whatever it held.
  emu::Image changed = im;
  const emu::Bytes name(brisa ? emu::brisa::kMacroName : emu::vdq::kMacroName, 0x41);
  const emu::Bytes data = {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  if (brisa) {
    const int id = macros.empty() ? static_cast<int>(emu::brisa::kMacros + emu::brisa::kMacroIdOffset) : macros.front().id;
    emu::BrisaWriteMacro(f, changed, id, name, data);
  } else {
    (void)emu::VdqMacroId(f, im, 0);
    (void)emu::VdqLengthFits(f, changed, 0, 200);
    emu::VdqDeleteMacro(f, changed, 0);
    emu::VdqAppendMacro(f, changed, name, data);
    if (!macros.empty()) emu::VdqRenameMacro(f, changed, macros.front().id, name);
  }
  Check(changed.size() == im.size(), "a change resized the image");
}

void Decode(emu::Family f, const emu::Image& im) {
  const emu::FamilyInfo& info = emu::Info(f);
  (void)emu::ImageUsable(f, im);
  int profile = 0;
  int stage = 0;
  emu::ProfileAndStage(f, im, profile, stage);
  for (emu::Variant v : {emu::Variant::Basic, emu::Variant::Strip}) {
    const int tables = emu::ProfileCount(f, v);
    Check(tables >= 0 && emu::RecoilCount(f, v) >= 0, "negative table counts");
    if (info.kind == emu::Kind::Keyboard) continue;
    for (int table = 0; table < tables; ++table) {
      for (int button = 0; button < info.buttons; ++button) {
        Check(emu::KeyEntryAt(f, table, button) < im.size(), "a key entry outside the image");
      }
    }
  }
  WalkMacros(f, im);
}

}  // namespace

int Images(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const emu::Family f = emu::kFamilies[data[0] % emu::kFamilies.size()];
  const std::size_t imageSize = emu::Info(f).imageSize;
  emu::Image im(data + 1, data + 1 + std::min(size - 1, imageSize));
  im.resize(imageSize, 0);

  Decode(f, im);
  emu::Image sealed = im;
  emu::Seal(f, sealed);
  Check(emu::ImageUsable(f, sealed), "a sealed image is not usable");
  Decode(f, sealed);

  if (f == emu::Family::Tarn) {
    // The program's reading of its default image (any length up to an image).
    const keyboard::KeyboardModel model =
        keyboard::MapsFromImage(std::span<const std::uint8_t>(data + 1, size - 1), keyboard::kMaxKeys);
    for (const auto& map : model.keys) Check(map.size() <= static_cast<std::size_t>(keyboard::kMaxKeys), "too many keys");
  }
  if (f == emu::Family::Brisa_Driver) {
    const auto host = mouse::DriverBytesOfImage(im);
    Check(host.has_value(), "a whole image without host bytes");
    for (std::size_t i = 0; i < 4; ++i) Check(host->bytes[i] == im[emu::brisa::kHostBytes + i], "host bytes misread");
  }
  return 0;
}

}  // namespace halvren::fuzz
