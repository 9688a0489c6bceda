// Fuzz target: every file the program reads, read from a real file of the input bytes (the first
// byte picks a family for the readers that take one). Image files of every family, the
// Brisa_Driver side file, the whole-file reader, language and layout files and the headers of the
// skin's images, macro library, group and single-macro files, and the emulated devices' image,
// variant, press-count and fault files. Each either reads what is there or says it cannot.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "device/ImageFamilies.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"
#include "kit/ImageDesc.h"
#include "kit/Kit.h"
#include "macro/MacroFiles.h"
#include "macro/MacroPageModel.h"
#include "mouse/BrisaModel.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/ProfileFiles.h"
#include "tests/fuzz/FuzzTargets.h"

namespace halvren::fuzz {

namespace fs = std::filesystem;

namespace {

// A folder of this process for the files of one input, removed when the process ends.
class Scratch {
 public:
  // Names the folder after this object's address and first removes anything already there under
  // that name. Errors only land in ec and are never checked.
  Scratch() {
    std::error_code ec;
    dir_ = fs::temp_directory_path(ec) / ("halvren-fuzz-files-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_, ec);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  // Parent folders are made first so that paths with subfolders (macros/, base/<group>/, state/)
  // can be written. Truncating matters because the folder is reused for every input, so a shorter
  // input must not keep a tail of the previous one.
  fs::path Put(const fs::path& relative, const std::uint8_t* data, std::size_t size) const {
    const fs::path path = dir_ / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
  }

 private:
  fs::path dir_;
};

// For each family, a file exactly that family's image length must be read whole. Any other length
// must be refused as WrongSize with the length found, and with a message. For example, a 0-byte
// input is refused with foundBytes 0 by every family whose image is not empty.
void ReadImages(const fs::path& file, std::size_t size) {
  for (const device::ImageFamily& family : device::kImageFamilies) {
    std::vector<std::uint8_t> image;
    const mouse::ImageResult r = mouse::ReadImageFile(family.family, file, mouse::RealImageFiles(), image);
    if (size == family.imageBytes) {
      Check(r.Succeeded() && image.size() == size, "a whole image refused");
    } else {
      Check(r.status == mouse::ImageStatus::WrongSize && r.foundBytes == size, "a file of another length taken");
      Check(mouse::MessageFor(r).has_value(), "a refusal without a message");
    }
  }
  // Unlike the image reader, the whole-file reader takes any length and must return every byte.
  const auto whole = mouse::ReadWholeFile(file);
  Check(whole.has_value() && whole->size() == size, "the whole-file reader lost bytes");
}

// The program folder given is "none", which holds nothing. The side file counts only at exactly 4
// bytes; a 3- or 5-byte input must leave all four bytes at their defaults.
void ReadSideFile(const Scratch& scratch, const std::uint8_t* data, std::size_t size) {
  scratch.Put(fs::path("macros") / mouse::kDriverSideFileName, data, size);
  const mouse::DriverLedCpiData read = mouse::ReadDriverSideFile(scratch.dir() / "macros", scratch.dir() / "none");
  const mouse::DriverLedCpiData defaults;
  for (std::size_t i = 0; i < 4; ++i) {
    Check(read.bytes[i] == (size == 4 ? data[i] : defaults.bytes[i]), "side file misread");
  }
}

// Any bytes may be refused as a language file, but only with a message. The image header reader
// just must not crash, so its result is dropped.
void ReadSkinFiles(const fs::path& file) {
  const std::wstring path = macro::WideFromPath(file);
  kit::TextTable table;
  kit::XmlError error;
  if (!table.LoadFile(path, &error)) Check(!error.message.empty(), "a language file refused without a message");
  (void)kit::ReadImageInfo(path);
}

void ReadMacroFiles(const Scratch& scratch, std::uint8_t pick, const fs::path& file, const std::uint8_t* data,
                    std::size_t size) {
  // The first byte wraps over the family table: with three families, a first byte of 7 picks index
  // 1.
  const macro::MacroFamily family = macro::kMacroFamilies[pick % std::size(macro::kMacroFamilies)];
  const macro::MacroFormat& f = macro::FormatOf(family);
  macro::MacroLibrary library(family);
  Check(macro::LoadLibraryFile(library, macro::WideFromPath(file), true, {}), "a library file not read");
  // Only whole records count: with 256-byte records, a 600-byte file may give at most 2 macros.
  Check(library.records.size() <= size / f.recordBytes, "more macros than the file holds");
  macro::MacroList single;
  const bool one = macro::ReadSingleMacro(file, single, f.dataBytes, f.nameBytes, f.cutMode);
  // A single macro is read exactly when the file holds at least one record's bytes, and then it
  // yields exactly one.
  Check(one == (size >= f.recordBytes) && single.size() == (one ? 1u : 0u), "a single macro misread");
  // Families with no group folder have no group file to try.
  if (f.groupFolder.empty()) return;
  macro::MacroPaths paths;
  paths.base = scratch.dir() / "base";
  paths.programFolder = scratch.dir() / "none";
  paths.defaultGroupsRoot = scratch.dir() / "none";
  std::error_code ec;
  // The base folder persists between inputs and is cleared here. That way the one file written
  // below is the only group, which the check after Load relies on.
  fs::remove_all(paths.base, ec);
  scratch.Put(fs::path("base") / macro::PathFromWide(f.groupFolder) / "Fuzz.hex", data, size);
  macro::MacroLibraryModel model(library, macro::MacroPageKind::Folder, paths);
  const macro::MacroLoadReport report = model.Load();
  Check(library.groups.size() == 1, "the group file not loaded");
  // The report's damage flag must agree with MacroFileDamaged judging the same bytes directly.
  Check(report.Damaged() == macro::MacroFileDamaged(family, std::span<const std::uint8_t>(data, size)),
        "damage misreported");
}

void ReadEmulatorState(const Scratch& scratch, std::uint8_t pick, const std::uint8_t* data, std::size_t size) {
  const emu::Family family = emu::kFamilies[pick % emu::kFamilies.size()];
  const fs::path state = scratch.dir() / "state";
  const emu::DeviceFiles files(state, family);
  // The image goes where DeviceFiles expects it; the variant, press and fault files sit beside it
  // as tag plus suffix.
  scratch.Put(files.ImagePath().lexically_relative(scratch.dir()), data, size);
  const std::string tag(emu::Info(family).tag);
  for (const char* suffix : {".variant", ".presses", ".faults"}) {
    scratch.Put(fs::path("state") / (tag + suffix), data, size);
  }
  // Whatever the file's length, Load must hand back an image of the family's size.
  Check(files.Load().size() == emu::Info(family).imageSize, "an image of another size loaded");
  (void)files.GetVariant();
  (void)files.Presses();
  const emu::FaultSet faults = emu::LoadFaults(files);
  // What was understood writes back as text that reads the same.
  const emu::FaultSet again = emu::ParseFaults(emu::FaultsText(faults));
  Check(emu::FaultsText(again) == emu::FaultsText(faults), "faults do not survive their text");
}

}  // namespace

int Files(const std::uint8_t* data, std::size_t size) {
  // Static, so the folder is made once per process and shared by every input; its destructor
  // removes it at exit.
  static const Scratch scratch;
  // An empty input picks family 0 for both the macro and the emulator readers.
  const std::uint8_t pick = size > 0 ? data[0] : 0;
  const fs::path file = scratch.Put("input.bin", data, size);
  ReadImages(file, size);
  ReadSideFile(scratch, data, size);
  ReadSkinFiles(file);
  ReadMacroFiles(scratch, pick, file, data, size);
  ReadEmulatorState(scratch, pick, data, size);
  return 0;
}

}  // namespace halvren::fuzz
