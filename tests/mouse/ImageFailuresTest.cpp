// Failing image files of every family: each case ends in the message the user is shown, with the
// device's memory as it was and no file half-written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "device/ImageFamilies.h"
#include "emulator/core/Family.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/ProfileFiles.h"

namespace {

using namespace halvren::mouse;
using halvren::device::Family;
namespace fs = std::filesystem;
namespace t = image_text;

// The family's tag as a std::string, for SCOPED_TRACE output and the parameterised test names.
std::string Name(Family family) { return std::string(halvren::device::Info(family).tag); }

// One emulated device memory with the family's image calls over it.
struct FakeImageDevice {
  // Memory is sized to the family's image and filled with the pattern i × 13 + 7. It therefore
  // differs from the uniform fills the tests write, and comparing the whole vector shows whether
  // any transfer reached it.
  explicit FakeImageDevice(Family family) : memory(halvren::device::ImageOf(family).imageBytes) {
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 13 + 7);
    bound.family = family;
    bound.settle = std::chrono::milliseconds(0);
    // Every open is counted, even failing ones, so import tests can prove the device was never
    // opened. Open returns 0 only while present.
    bound.open = [this] {
      ++opens;
      return present ? 0 : -1;
    };
    // With goesAway set, present drops inside the call, so the transfer itself fails rather than
    // the open before it. A refusal, absence or buffer size other than the memory's returns -1
    // without copying.
    bound.take = [this](std::span<std::uint8_t> image) {
      if (goesAway) present = false;
      if (refuse || !present || image.size() != memory.size()) return -1;
      std::copy(memory.begin(), memory.end(), image.begin());
      return 0;
    };
    // The attempt count and mode are recorded before any check, so lastMode shows what was asked
    // even when the give fails. Only a successful give replaces memory.
    bound.give = [this](std::span<std::uint8_t> image, std::int32_t mode) {
      ++gives;
      lastMode = mode;
      if (goesAway) present = false;
      if (refuse || !present || image.size() != memory.size()) return -1;
      memory.assign(image.begin(), image.end());
      return 0;
    };
  }
  std::vector<std::uint8_t> memory;
  bool present = true;
  bool refuse = false;
  bool goesAway = false;  // the device is gone from the image call on
  int opens = 0;
  int gives = 0;
  int lastMode = -1;
  // The lambdas in bound capture this, so a FakeImageDevice must not be copied or moved after
  // construction and must outlive every call made through bound.
  ImageDevice bound;
};

// The real files, with failures the test asks for.
class FailingFiles final : public ImageFileSystem {
 public:
  // When set, Read fails with this error without opening the file; otherwise it forwards to the
  // real file system.
  FileError readError = FileError::None;
  FileError createError = FileError::None;
  bool createHalfFirst = true;  // write half the bytes to the medium before failing
  FileError renameError = FileError::None;

  FileError Read(const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
                 std::uintmax_t* size) override {
    if (readError != FileError::None) return readError;
    return RealImageFiles().Read(path, bytes, limit, size);
  }
  // A failing Create first writes half the bytes for real, leaving a partial file on disk. The
  // save tests then pass only if the code under test removes it and never wrote into the earlier
  // file.
  FileError Create(const fs::path& path, std::span<const std::uint8_t> bytes) override {
    if (createError == FileError::None) return RealImageFiles().Create(path, bytes);
    if (createHalfFirst) RealImageFiles().Create(path, bytes.first(bytes.size() / 2));
    return createError;
  }
  // A failing Rename leaves whatever Create wrote in place, which the code under test must clean
  // up.
  FileError Rename(const fs::path& from, const fs::path& to) override {
    if (renameError != FileError::None) return renameError;
    return RealImageFiles().Rename(from, to);
  }
  // Exists and Remove always use the real file system, so existence checks and clean-up act on the
  // actual files.
  bool Exists(const fs::path& path) override { return RealImageFiles().Exists(path); }
  void Remove(const fs::path& path) override { RealImageFiles().Remove(path); }
};

class ImageFailures : public ::testing::Test {
 public:
  void SetUp() override {
    std::random_device random;
    // A random suffix gives each test its own directory, so runs in parallel or after a crashed
    // run do not see each other's files.
    dir = fs::temp_directory_path() / ("halvren-image-failures-" + std::to_string(random()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps TearDown from throwing if the directory is already partly
    // gone.
    fs::remove_all(dir, ignored);
  }
  void WriteBytes(const fs::path& path, std::size_t count, std::uint8_t value) {
    // The stream truncates, so rewriting a path replaces its contents. A count of 0 leaves an
    // empty file.
    std::ofstream(path, std::ios::binary) << std::string(count, static_cast<char>(value));
  }
  // Sorted file names of dir's top level only, so comparisons do not depend on directory order.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> e;
    for (const auto& entry : fs::directory_iterator(dir)) e.push_back(entry.path().filename());
    std::sort(e.begin(), e.end());
    return e;
  }
  fs::path dir;
  FailingFiles files;
};

// ---- Import: the file never reaches the device ------------------------------------------------

struct ImportCase {
  const char* what;
  // Prepares the chosen file in `dir` and returns its path; may set up `files`.
  std::function<fs::path(ImageFailures&, const fs::path& dir, std::size_t imageBytes)> prepare;
  // The expected message is built from the family's image size, because wrong-size messages carry
  // the file's size and the required size, e.g. {L"1000", n}.
  std::function<UserMessage(std::size_t imageBytes)> expected;
};

// Decimal wide text of a count, as the messages' arguments carry it.
std::wstring Bytes(std::size_t n) { return std::to_wstring(n); }

const ImportCase kImportCases[] = {
    {"a 1000-byte file",
     [](ImageFailures&, const fs::path& d, std::size_t) {
       std::ofstream(d / "short.bin", std::ios::binary) << std::string(1000, 'x');
       return d / "short.bin";
     },
     [](std::size_t n) { return UserMessage{t::kWrongSize, {L"1000", Bytes(n)}}; }},
    {"an empty file",
     [](ImageFailures&, const fs::path& d, std::size_t) {
       std::ofstream(d / "empty.bin", std::ios::binary).close();
       return d / "empty.bin";
     },
     [](std::size_t n) { return UserMessage{t::kWrongSize, {L"0", Bytes(n)}}; }},
    {"a file one byte too long",
     [](ImageFailures&, const fs::path& d, std::size_t n) {
       // n + 1 bytes must also be refused, so the size must match exactly, not merely reach the
       // image size.
       std::ofstream(d / "long.bin", std::ios::binary) << std::string(n + 1, 'y');
       return d / "long.bin";
     },
     [](std::size_t n) { return UserMessage{t::kWrongSize, {Bytes(n + 1), Bytes(n)}}; }},
    {"an unreadable file",
     [](ImageFailures& f, const fs::path& d, std::size_t n) {
       std::ofstream(d / "locked.bin", std::ios::binary) << std::string(n, 'z');
       // The file has the right size, so only the read error decides the outcome.
       f.files.readError = FileError::NoPermission;
       return d / "locked.bin";
     },
     [](std::size_t) { return UserMessage{t::kUnreadable, {}}; }},
    {"a file that went before it was read",
     [](ImageFailures&, const fs::path& d, std::size_t) { return d / "gone.bin"; },
     [](std::size_t) { return UserMessage{t::kUnreadable, {}}; }},
    {"a folder",
     [](ImageFailures&, const fs::path& d, std::size_t) {
       // A directory named like an image file gets its own message rather than the unreadable one.
       fs::create_directories(d / "folder.bin");
       return d / "folder.bin";
     },
     [](std::size_t) { return UserMessage{t::kFolder, {}}; }},
};

class ImportFailures : public ImageFailures,
                       public ::testing::WithParamInterface<std::tuple<Family, ImportCase>> {};

TEST_P(ImportFailures, EndInTheirMessageAndTheDeviceKeepsItsImage) {
  // Each case is combined with every family via Combine below.
  const auto& [family, c] = GetParam();
  FakeImageDevice device(family);
  const std::vector<std::uint8_t> before = device.memory;
  const std::size_t imageBytes = halvren::device::ImageOf(family).imageBytes;
  const fs::path file = c.prepare(*this, dir, imageBytes);

  // Mode 0 is passed, matching the mode the success test expects at the device.
  const ImageResult result = WriteImageToDevice(device.bound, file, 0, files);
  EXPECT_FALSE(result.Succeeded());
  // All these failures happen before the device is touched, so its state is still known and the
  // page need not read it again.
  EXPECT_FALSE(result.DeviceStateUnknown()) << "the device was not touched";
  EXPECT_EQ(MessageFor(result), c.expected(imageBytes));
  // Zero opens shows the file is checked completely before the device is opened.
  EXPECT_EQ(device.opens, 0) << "not even opened";
  EXPECT_EQ(device.gives, 0);
  EXPECT_EQ(device.memory, before);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ImportFailures,
                         ::testing::Combine(::testing::ValuesIn(halvren::device::kAllFamilies),
                                            ::testing::ValuesIn(kImportCases)),
                         [](const auto& info) {
                           // The test name joins the family tag and the case text, with every
                           // non-alphanumeric becoming '_'.
                           std::string name = Name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Positive control for the import cases: exactly n bytes succeed with no message, the device
// memory becomes all 0x5A, and mode 0 reaches give. whole.bin is rewritten for each family at that
// family's size.
TEST_F(ImageFailures, AWholeImageOfEachFamilyReachesItsDeviceWithTheWriteMode) {
  for (Family family : halvren::device::kAllFamilies) {
    SCOPED_TRACE(Name(family));
    FakeImageDevice device(family);
    const std::size_t n = halvren::device::ImageOf(family).imageBytes;
    WriteBytes(dir / "whole.bin", n, 0x5A);
    const ImageResult result = WriteImageToDevice(device.bound, dir / "whole.bin", 0, files);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(MessageFor(result), std::nullopt);
    EXPECT_EQ(device.memory, std::vector<std::uint8_t>(n, 0x5A));
    EXPECT_EQ(device.lastMode, 0);
  }
}

// ---- Save: nothing half-written, the earlier file kept ----------------------------------------

struct SaveCase {
  const char* what;
  FileError createError;
  FileError renameError;
  const wchar_t* expected;
};

// Create failures map to their own messages. A rename failure after a good create reports only
// that the file was not written.
const SaveCase kSaveCases[] = {
    {"a full disk", FileError::DiskFull, FileError::None, t::kDiskFull},
    {"a read-only medium", FileError::ReadOnly, FileError::None, t::kReadOnly},
    {"no permission", FileError::NoPermission, FileError::None, t::kNoPermission},
    {"a rename that fails", FileError::None, FileError::Other, t::kNotWritten},
};

class SaveFailures : public ImageFailures, public ::testing::WithParamInterface<std::tuple<Family, SaveCase>> {};

TEST_P(SaveFailures, LeaveTheEarlierFileAndNothingBesideIt) {
  const auto& [family, c] = GetParam();
  FakeImageDevice device(family);
  const std::vector<std::uint8_t> before = device.memory;
  // The 300-byte earlier file must come through every failure byte for byte and be the only entry
  // left.
  WriteBytes(dir / "profile.bin", 300, 0x11);
  files.createError = c.createError;
  files.renameError = c.renameError;

  const ImageResult result = SaveDeviceImage(device.bound, dir / "profile.bin", files);
  // All four cases must report FileNotWritten, whether the failure is at create or rename.
  EXPECT_EQ(result, ImageStatus::FileNotWritten);
  EXPECT_EQ(MessageFor(result), (UserMessage{c.expected, {}}));
  EXPECT_EQ(Entries(), std::vector<fs::path>{"profile.bin"}) << "no part of the new file is left";
  EXPECT_EQ(ReadWholeFile(dir / "profile.bin"), std::vector<std::uint8_t>(300, 0x11));
  // Saving only reads the device, so its memory must not change.
  EXPECT_EQ(device.memory, before);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, SaveFailures,
                         ::testing::Combine(::testing::ValuesIn(halvren::device::kAllFamilies),
                                            ::testing::ValuesIn(kSaveCases)),
                         [](const auto& info) {
                           std::string name = Name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// No errors are set on files, so the real file system decides. A directory at the target reports
// Folder and stays a directory; a missing parent folder reports Missing. Both show kNotWritten and
// create nothing in dir.
TEST_F(ImageFailures, SavingOverAFolderOrIntoAMissingFolderIsRefusedWithoutTrace) {
  FakeImageDevice device(Family::Velk);
  fs::create_directories(dir / "taken.bin");
  ImageResult result = SaveDeviceImage(device.bound, dir / "taken.bin", files);
  EXPECT_EQ(result.file, FileError::Folder);
  EXPECT_EQ(MessageFor(result), (UserMessage{t::kNotWritten, {}}));
  EXPECT_TRUE(fs::is_directory(dir / "taken.bin"));
  result = SaveDeviceImage(device.bound, dir / "no-such-folder" / "x.bin", files);
  EXPECT_EQ(result.file, FileError::Missing);
  EXPECT_EQ(MessageFor(result), (UserMessage{t::kNotWritten, {}}));
  EXPECT_EQ(Entries(), std::vector<fs::path>{"taken.bin"});
}

TEST_F(ImageFailures, ARealSaveReplacesTheEarlierFileWithExactlyTheDevicesImage) {
  for (Family family : halvren::device::kAllFamilies) {
    SCOPED_TRACE(Name(family));
    FakeImageDevice device(family);
    WriteBytes(dir / "profile.bin", 50000, 0x22);
    // RealImageFiles is used directly. After the save the file must equal the device memory
    // exactly, with nothing left of the 50000-byte earlier file.
    const ImageResult result = SaveDeviceImage(device.bound, dir / "profile.bin", RealImageFiles());
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(ReadWholeFile(dir / "profile.bin"), device.memory);
    EXPECT_EQ(Entries(), std::vector<fs::path>{"profile.bin"});
  }
}

// ---- Restore: the default image beside the program ---------------------------------------------

struct RestoreCase {
  const char* what;
  std::function<void(ImageFailures&, const fs::path& image, std::size_t imageBytes)> prepare;
  const wchar_t* expected;
};

// Only a missing default image gets kDefaultMissing. A short, empty, unreadable or folder-shaped
// one gets kDefaultDamaged, and both messages name the file.
const RestoreCase kRestoreCases[] = {
    {"missing", [](ImageFailures&, const fs::path&, std::size_t) {}, t::kDefaultMissing},
    {"too short",
     [](ImageFailures& f, const fs::path& image, std::size_t n) { f.WriteBytes(image, n / 2, 0x33); },
     t::kDefaultDamaged},
    {"empty", [](ImageFailures& f, const fs::path& image, std::size_t) { f.WriteBytes(image, 0, 0); },
     t::kDefaultDamaged},
    {"unreadable",
     [](ImageFailures& f, const fs::path& image, std::size_t n) {
       // The file has the right size, so the injected read error alone makes it unusable.
       f.WriteBytes(image, n, 0x44);
       f.files.readError = FileError::Unreadable;
     },
     t::kDefaultDamaged},
    {"a folder",
     [](ImageFailures&, const fs::path& image, std::size_t) { fs::create_directories(image); },
     t::kDefaultDamaged},
};

class RestoreFailures : public ImageFailures,
                        public ::testing::WithParamInterface<std::tuple<Family, int, RestoreCase>> {};

TEST_P(RestoreFailures, NameTheDefaultImageAndChangeNothing) {
  const auto& [family, profile, c] = GetParam();
  FakeImageDevice device(family);
  const std::vector<std::uint8_t> before = device.memory;
  // DefaultImageName numbers profiles from 1, while RestoreDefaultImage takes a 0-based index,
  // hence profile + 1.
  const std::wstring name(halvren::device::DefaultImageName(family, profile + 1));
  c.prepare(*this, dir / name, halvren::device::ImageOf(family).imageBytes);
  bool resetPointer = false;

  // The callback records whether the pointer reset ran. It must not run for an unusable default
  // image.
  const ImageResult result = RestoreDefaultImage(device.bound, dir, profile, [&] { resetPointer = true; }, files);
  EXPECT_EQ(MessageFor(result), (UserMessage{c.expected, {name}}));
  EXPECT_FALSE(resetPointer) << "nothing changes for a default image that cannot be used";
  EXPECT_EQ(device.gives, 0);
  EXPECT_EQ(device.memory, before);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, RestoreFailures,
                         ::testing::Combine(::testing::ValuesIn(halvren::device::kAllFamilies), ::testing::Values(0, 2),
                                            ::testing::ValuesIn(kRestoreCases)),
                         [](const auto& info) {
                           std::string name = Name(std::get<0>(info.param)) + "_profile" +
                                              std::to_string(std::get<1>(info.param) + 1) + "_" +
                                              std::get<2>(info.param).what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(ImageFailures, AGoodDefaultImageIsWrittenWithMode1AfterThePointerReset) {
  for (Family family : halvren::device::kAllFamilies) {
    SCOPED_TRACE(Name(family));
    FakeImageDevice device(family);
    const std::size_t n = halvren::device::ImageOf(family).imageBytes;
    // Profile index 1 reads the file DefaultImageName gives for profile 2.
    WriteBytes(dir / std::wstring(halvren::device::DefaultImageName(family, 2)), n, 0x66);
    int givesAtReset = -1;
    const ImageResult result =
        RestoreDefaultImage(device.bound, dir, 1, [&] { givesAtReset = device.gives; }, files);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(givesAtReset, 0);
    EXPECT_EQ(device.lastMode, 1);
    EXPECT_EQ(device.memory, std::vector<std::uint8_t>(n, 0x66));
  }
}

// ---- The device refuses or goes --------------------------------------------------------------

struct DeviceCase {
  const char* what;
  ImageTransfer transfer;
  std::function<void(FakeImageDevice&)> arrange;
  ImageStatus status;
  const wchar_t* expected;
};

// Clearing present makes open fail (DeviceAbsent), refuse makes the transfer call fail
// (DeviceFailed), and goesAway drops the device inside it (DeviceLost). A refused save reads
// kNotTaken rather than kRefused.
const DeviceCase kDeviceCases[] = {
    {"import to an absent device", ImageTransfer::Import, [](FakeImageDevice& d) { d.present = false; },
     ImageStatus::DeviceAbsent, t::kNotConnected},
    {"import refused", ImageTransfer::Import, [](FakeImageDevice& d) { d.refuse = true; }, ImageStatus::DeviceFailed,
     t::kRefused},
    {"device gone during the import", ImageTransfer::Import, [](FakeImageDevice& d) { d.goesAway = true; },
     ImageStatus::DeviceLost, t::kDeviceLost},
    {"restore refused", ImageTransfer::Restore, [](FakeImageDevice& d) { d.refuse = true; },
     ImageStatus::DeviceFailed, t::kRefused},
    {"device gone during the restore", ImageTransfer::Restore, [](FakeImageDevice& d) { d.goesAway = true; },
     ImageStatus::DeviceLost, t::kDeviceLost},
    {"save from an absent device", ImageTransfer::Save, [](FakeImageDevice& d) { d.present = false; },
     ImageStatus::DeviceAbsent, t::kNotConnected},
    {"save refused", ImageTransfer::Save, [](FakeImageDevice& d) { d.refuse = true; }, ImageStatus::DeviceFailed,
     t::kNotTaken},
    {"device gone during the save", ImageTransfer::Save,
     [](FakeImageDevice& d) { d.goesAway = true; }, ImageStatus::DeviceLost, t::kDeviceLost},
};

class DeviceFailures : public ImageFailures,
                       public ::testing::WithParamInterface<std::tuple<Family, DeviceCase>> {};

TEST_P(DeviceFailures, AreToldAndLeaveTheDeviceForThePageToReadAgain) {
  const auto& [family, c] = GetParam();
  FakeImageDevice device(family);
  const std::size_t n = halvren::device::ImageOf(family).imageBytes;
  c.arrange(device);
  // The snapshot is taken after arrange; none of the arrangements touch memory.
  const std::vector<std::uint8_t> before = device.memory;
  ImageResult result;
  switch (c.transfer) {
    case ImageTransfer::Import:
      WriteBytes(dir / "image.bin", n, 0x77);
      result = WriteImageToDevice(device.bound, dir / "image.bin", 0, files);
      break;
    case ImageTransfer::Restore:
      WriteBytes(dir / std::wstring(halvren::device::DefaultImageName(family, 1)), n, 0x77);
      // Index 0 reads the profile-1 file written just before. An empty reset callback is passed.
      result = RestoreDefaultImage(device.bound, dir, 0, {}, files);
      break;
    case ImageTransfer::Save:
      WriteBytes(dir / "image.bin", 10, 0x01);
      result = SaveDeviceImage(device.bound, dir / "image.bin", files);
      EXPECT_EQ(ReadWholeFile(dir / "image.bin"), std::vector<std::uint8_t>(10, 0x01)) << "earlier file kept";
      break;
  }
  EXPECT_EQ(result, c.status);
  // Every device failure leaves the device's state unknown, so the page has to read it again.
  EXPECT_TRUE(result.DeviceStateUnknown());
  EXPECT_EQ(MessageFor(result), (UserMessage{c.expected, {}}));
  EXPECT_EQ(device.memory, before);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, DeviceFailures,
                         ::testing::Combine(::testing::ValuesIn(halvren::device::kAllFamilies),
                                            ::testing::ValuesIn(kDeviceCases)),
                         [](const auto& info) {
                           std::string name = Name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---- The family data agrees with the emulated devices -------------------------------------------

TEST(ImageFamilies, AgreeWithTheEmulatedDevicesAndTheirDefaultFiles) {
  for (Family family : halvren::device::kAllFamilies) {
    SCOPED_TRACE(Name(family));
    // The cast pairs the two Family enums by numeric value, so both must list the families in the
    // same order.
    const auto& emulated = halvren::emu::Info(static_cast<halvren::emu::Family>(static_cast<int>(family)));
    EXPECT_EQ(emulated.tag, halvren::device::Info(family).tag);
    EXPECT_EQ(halvren::device::ImageOf(family).imageBytes, emulated.imageSize);
    // Tarn is skipped because it uses one default image for every profile.
    if (family == Family::Tarn) continue;  // one default image for every profile
    for (int profile = 1; profile <= 3; ++profile) {
      const std::string stem(emulated.defaultImage);
      // The expected name is the emulator's default-image stem widened character by character,
      // then the profile number and ".bin".
      const std::wstring expected = std::wstring(stem.begin(), stem.end()) + std::to_wstring(profile) + L".bin";
      EXPECT_EQ(halvren::device::DefaultImageName(family, profile), expected);
    }
  }
  // Profiles outside 1 to 3 give an empty name.
  EXPECT_TRUE(halvren::device::DefaultImageName(Family::Velk, 0).empty());
  EXPECT_TRUE(halvren::device::DefaultImageName(Family::Velk, 4).empty());
}

TEST(ImageFileErrors, SystemErrorsMapToWhatTheUserIsTold) {
  EXPECT_EQ(FileErrorFromErrno(0), FileError::None);
  EXPECT_EQ(FileErrorFromErrno(ENOSPC), FileError::DiskFull);
  EXPECT_EQ(FileErrorFromErrno(EACCES), FileError::NoPermission);
  EXPECT_EQ(FileErrorFromErrno(ENOENT), FileError::Missing);
  EXPECT_EQ(FileErrorFromErrno(EISDIR), FileError::Folder);
#ifdef EROFS
  EXPECT_EQ(FileErrorFromErrno(EROFS), FileError::ReadOnly);
#endif
}

}  // namespace
