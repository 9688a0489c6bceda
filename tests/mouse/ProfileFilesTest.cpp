// Whole-file reading and the replace-whole-or-nothing writing of image files.
#include "tests/support/HugeFile.h"
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "device/ImageFamilies.h"
#include "mouse/ProfileFiles.h"

namespace {

using namespace halvren::mouse;
namespace fs = std::filesystem;

// A random suffix gives each test its own folder under the system temp directory.
class MouseProfileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir = fs::temp_directory_path() / ("halvren-profile-files-" + std::to_string(random()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // remove_all with an error_code reports failure through it instead of throwing during
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Only file names are listed, so a test can require that no temporary file is left beside the
  // written one.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> e;
    for (const auto& entry : fs::directory_iterator(dir)) e.push_back(entry.path().filename());
    return e;
  }
  fs::path dir;
};

TEST_F(MouseProfileFilesTest, WrittenBytesReadBackExactly) {
  std::vector<std::uint8_t> bytes(2048);
  // i * 7 + 3 wraps modulo 256 in the cast, so every byte value shows up in the 2048 bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes[10] = 0x1A;  // what a text mode would stop at or translate
  bytes[11] = 0x0A;
  const fs::path file = dir / "image.bin";
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  EXPECT_EQ(fs::file_size(file), 2048u);
  EXPECT_EQ(ReadWholeFile(file), bytes);
  EXPECT_EQ(Entries(), std::vector<fs::path>{"image.bin"}) << "nothing left beside it";
}

TEST_F(MouseProfileFilesTest, ALongerFileIsReplacedWhole) {
  const fs::path file = dir / "image.bin";
  ASSERT_TRUE(WriteFileBytes(file, std::vector<std::uint8_t>(4000, 0xEE)));
  // The file goes from 4000 bytes to 5, so any tail of the older content would show in the read.
  ASSERT_TRUE(WriteFileBytes(file, std::vector<std::uint8_t>(5, 0x11)));
  EXPECT_EQ(ReadWholeFile(file), std::vector<std::uint8_t>(5, 0x11));
}

TEST_F(MouseProfileFilesTest, AWriteThatCannotHappenLeavesEverythingAsItWas) {
  // A path under a missing folder and an empty path both fail before anything is created.
  EXPECT_FALSE(WriteFileBytes(dir / "missing-folder" / "image.bin", std::vector<std::uint8_t>(3, 1)));
  EXPECT_FALSE(WriteFileBytes({}, std::vector<std::uint8_t>(3, 1)));
  // A folder in the file's place is not replaced.
  fs::create_directories(dir / "taken.bin");
  EXPECT_FALSE(WriteFileBytes(dir / "taken.bin", std::vector<std::uint8_t>(3, 1)));
  EXPECT_TRUE(fs::is_directory(dir / "taken.bin"));
  // The listing holds only the folder, so the failed writes left no temporary file behind.
  EXPECT_EQ(Entries(), std::vector<fs::path>{"taken.bin"});
}

TEST_F(MouseProfileFilesTest, ReadingAMissingFileFailsAndAnEmptyFileIsEmpty) {
  EXPECT_EQ(ReadWholeFile(dir / "none.bin"), std::nullopt);
  EXPECT_EQ(ReadWholeFile({}), std::nullopt);
  // An empty file reads as an empty vector, not as nullopt, which stands for a missing file.
  std::ofstream(dir / "empty.bin", std::ios::binary).close();
  const auto empty = ReadWholeFile(dir / "empty.bin");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// A file longer than an image is refused from its length, before a byte is read or a buffer made
// for it: a huge sparse file neither costs its length in memory nor ends in a failed allocation.
TEST_F(MouseProfileFilesTest, AFileLongerThanTheImageIsRefusedFromItsLengthAlone) {
  using halvren::device::Family;
  const std::uintmax_t kHuge = halvren::testsupport::kHugeFileBytes;  // sparse: no block is written
  // For each family the lengths are one byte over its image, the smaller of 1 GiB and the huge
  // length, and the huge length itself.
  for (const Family family : {Family::Velk, Family::Brisa_Driver, Family::Tarn}) {
    const std::size_t imageBytes = halvren::device::ImageOf(family).imageBytes;
    for (const std::uintmax_t length : {std::uintmax_t{imageBytes} + 1, std::min(std::uintmax_t{1} << 30, kHuge), kHuge}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(family)) + " " + std::to_string(length));
      const fs::path file = dir / "long.bin";
      // The file is created empty and then resized, so it is sparse and takes no blocks.
      std::ofstream(file, std::ios::binary).close();
      fs::resize_file(file, length);
      // The three 0x5A bytes are still present afterwards, so nothing was read into the buffer.
      std::vector<std::uint8_t> image(3, 0x5A);
      const ImageResult result = ReadImageFile(family, file, RealImageFiles(), image);
      EXPECT_EQ(result.status, ImageStatus::WrongSize);
      EXPECT_EQ(result.foundBytes, length);
      EXPECT_EQ(result.imageBytes, imageBytes);
      EXPECT_EQ(image, std::vector<std::uint8_t>(3, 0x5A)) << "nothing read";
      fs::remove(file);
    }
  }
  const fs::path huge = dir / "huge.bin";
  std::ofstream(huge, std::ios::binary).close();
  fs::resize_file(huge, kHuge);
  EXPECT_EQ(ReadWholeFile(huge), std::nullopt);
  // The second argument caps the length. A 16-byte file passes a cap of 16 and fails a cap of 15.
  EXPECT_EQ(ReadWholeFile(huge, 16), std::nullopt);
  fs::resize_file(huge, 16);
  EXPECT_EQ(ReadWholeFile(huge, 16), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(ReadWholeFile(huge, 15), std::nullopt);
}

// The file number in the name is the index plus one: index 1 gives Cfg2 and 2 gives Cfg3. Indexes
// 3 and -1 give an empty path.
TEST(MouseDefaultImages, AreTheFamilysFilesInTheProgramFolder) {
  const fs::path folder = fs::path("prog");
  EXPECT_EQ(DefaultImagePath(halvren::device::Family::Velk, folder, 1), folder / "VLDXVelkBData_Cfg2.bin");
  EXPECT_EQ(DefaultImagePath(halvren::device::Family::Dorn, folder, 2), folder / "VLDXDornBData_Cfg3.bin");
  EXPECT_EQ(DefaultImagePath(halvren::device::Family::Quill, folder, 0), folder / "VLDXOstrelData_Cfg1.bin");
  EXPECT_TRUE(DefaultImagePath(halvren::device::Family::Velk, folder, 3).empty());
  EXPECT_TRUE(DefaultImagePath(halvren::device::Family::Velk, folder, -1).empty());
}

}  // namespace
