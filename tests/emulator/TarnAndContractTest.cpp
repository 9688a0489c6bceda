// The emulated keyboard, the export lists of all six libraries and the shipped default files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "emulator/core/Factory.h"
#include "emulator/core/Image.h"
#include "platform/DynamicLibrary.h"
#include "tests/emulator/EmulatorTestSupport.h"

using namespace halvren::device;
using emutest::Devices;
namespace emu = halvren::emu;

namespace {

using Image = std::vector<std::uint8_t>;

// For each family the test needs the manager to have loaded the library, then opens the same file
// directly under the platform's library name and looks up every entry point name the manager
// knows. The closing count check ties the manager's resolved count to that same list, so a name
// that is exported but not resolved still shows up.
TEST(EmulatedDeviceLibraries, ExportEveryEntryPointTheManagerResolves) {
    for (Family f : kAllFamilies) {
        SCOPED_TRACE(std::string(Info(f).tag));
        ASSERT_TRUE(Devices().IsLoaded(f));
        const auto file = emutest::LibraryFolder() / (std::string(Info(f).libraryName) + std::string(platform::SharedLibraryExtension()));
        platform::LibraryHandle library = platform::OpenLibrary(file);
        ASSERT_NE(library, nullptr) << file;
        // With a count of zero the loop below would check nothing and the test would pass without
        // testing anything.
        ASSERT_GT(EntryPointCount(f), 0u);
        for (std::size_t i = 0; i < EntryPointCount(f); ++i) {
            const std::string name(EntryPointName(f, i));
            EXPECT_NE(platform::FindSymbol(library, name.c_str()), nullptr) << "missing export " << name;
        }
        EXPECT_EQ(Devices().ResolvedCount(f), EntryPointCount(f));
    }
}

// Reads the whole file as raw bytes. A missing file gives an empty image, which then fails the
// size checks instead of throwing.
Image ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each family ships three numbered default files beside the program. Every one must be a full-size
// usable image, the first must equal factory image 0, and all three must differ from each other.
// The keyboard file and the driver's four-byte host file are checked after the loop.
TEST(EmulatedDeviceLibraries, DefaultFilesBesideTheProgramComeFromTheFactorySettings) {
    const auto dir = emutest::LibraryFolder();
    struct Case {
        const char* stem;
        emu::Family family;
    };
    const Case cases[] = {{"VLDXVelkBData_Cfg", emu::Family::Velk},         {"VLDXDornBData_Cfg", emu::Family::Dorn},
                          {"VLDXOstrelData_Cfg", emu::Family::Quill},       {"VLDXBrisaData_Cfg", emu::Family::Brisa},
                          {"Driver_VLDXBrisaData_Cfg", emu::Family::Brisa_Driver}};
    for (const Case& c : cases) {
        std::vector<Image> files;
        for (int n = 1; n <= 3; ++n) {
            // Files are numbered from 1, so the first Velk file is "VLDXVelkBData_Cfg1.bin".
            const auto path = dir / (std::string(c.stem) + std::to_string(n) + ".bin");
            files.push_back(ReadFile(path));
            EXPECT_EQ(files.back().size(), emu::Info(c.family).imageSize) << path;
            EXPECT_TRUE(emu::ImageUsable(c.family, files.back())) << path;
        }
        // File number 1 pairs with factory index 0.
        EXPECT_EQ(files[0], emu::FactoryImage(c.family, 0)) << c.stem << "1 is what a new device holds";
        // These three comparisons cover every pair, so no two shipped files may be the same.
        EXPECT_NE(files[0], files[1]) << c.stem;
        EXPECT_NE(files[1], files[2]) << c.stem;
        EXPECT_NE(files[0], files[2]) << c.stem;
    }
    const Image keyboard = ReadFile(dir / "DefaultData_1.bin");
    // 2048 is the same image size that TarnTest reads back from the device.
    ASSERT_EQ(keyboard.size(), 2048u);
    EXPECT_EQ(keyboard[80], 0x29) << "the first key of profile 0 is Escape";
    // 304 − 80 = 224, so profile 1's block begins 224 bytes after profile 0's. The 216-byte block
    // written in TarnTest fits in that space.
    EXPECT_EQ(keyboard[304], 0x29) << "profile 1's block starts at 304";
    EXPECT_EQ(keyboard[264], 0xA3) << "FN_1 of profile 0";
    const Image first = emu::FactoryImage(emu::Family::Brisa_Driver, 0);
    // The host file must hold exactly the four bytes at kHostBytes of the first Brisa_Driver
    // factory image, and nothing more.
    EXPECT_EQ(ReadFile(dir / "DriverTempCPIAndLedData.bin"),
              Image(first.begin() + emu::brisa::kHostBytes, first.begin() + emu::brisa::kHostBytes + 4));
}

// The four bytes the host keeps for a Brisa_Driver mouse name its current stage (b0) and that stage's
// step (b3): each default image's bytes agree with the image's own current stage, so the page (which
// shows b0) and the control tool (which shows the device's stage) tell the same stage.
TEST(EmulatedDeviceLibraries, BrisaDriverHostBytesAgreeWithTheImagesCurrentStage) {
    const auto dir = emutest::LibraryFolder();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Image im = ReadFile(dir / ("Driver_VLDXBrisaData_Cfg" + std::to_string(n) + ".bin"));
        // Fixing the size first means the brisa offsets below index inside the image.
        ASSERT_EQ(im.size(), 40960u);
        const std::size_t current = im[emu::brisa::kCpiCurrent];
        // The stage index must be 0..6 before it is used to index kStageValue below.
        ASSERT_LT(current, 7u);
        // Only the low nibble of b0 is compared, so its high nibble may carry something else.
        EXPECT_EQ(im[emu::brisa::kHostBytes] & 0x0F, current) << "b0: the current stage";
        // The step is the low byte of the current stage's 16-bit value, read at kStageValue + 2 ×
        // current. For example, current 2 reads the value at kStageValue + 4.
        EXPECT_EQ(im[emu::brisa::kHostBytes + 3], emu::Get16(im, emu::brisa::kStageValue + 2 * current) & 0xFF)
            << "b3: the current stage's step";
        // Every shipped file must hold 0xFF in b2.
        EXPECT_EQ(im[emu::brisa::kHostBytes + 2], 0xFF);
    }
}

// The ScopedStateDir member is built before SetUp runs, so each test first sets up the keyboard
// and then works on its own state folder.
class TarnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Devices().Call(&TarnEntryPoints::InitMCUDevice, kCommonVendorId, kKeyboardProductId), 0);
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void.
    Image Eeprom() {
        Image im(2048, 0);
        EXPECT_EQ(Devices().Call(&TarnEntryPoints::Device_ReadEEPromData, im.data()), 0);
        return im;
    }
    emutest::ScopedStateDir dir;
};

// A block holding the bytes 0..215 is written to profile 1. It must read back the same, appear at
// image offset 304 and leave profile 0 alone.
TEST_F(TarnTest, ProfileBlocksSitAt80And304OfTheImage) {
    uint8_t block[216];
    for (int i = 0; i < 216; ++i) block[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteProFileData, 1, block), 0);
    uint8_t back[216] = {};
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetProFileData, 1, back), 0);
    EXPECT_EQ(0, std::memcmp(block, back, 216));
    const Image im = Eeprom();
    EXPECT_EQ(0, std::memcmp(im.data() + 304, block, 216));
    EXPECT_EQ(im[80], 0x29) << "profile 0 untouched";
    // Only profiles 0 and 1 exist. A refused write must leave the image byte for byte as it was.
    EXPECT_NE(Devices().Call(&TarnEntryPoints::Device_WriteProFileData, 2, block), 0);
    EXPECT_EQ(Eeprom(), im);
}

TEST_F(TarnTest, MacroSlotsLedBlocksAndActiveProfile) {
    uint8_t name[32] = {0, 'K'}, data[144] = {0x05, 0x00, 0x81, 0x04, 0x01, 0x04, 0x06};
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteMacroData, 5, name, data), 0);
    uint8_t nameBack[32], dataBack[144];
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetMacroData, 5, nameBack, dataBack), 0);
    EXPECT_EQ(0, std::memcmp(name, nameBack, 32));
    EXPECT_EQ(0, std::memcmp(data, dataBack, 144));
    const Image before = Eeprom();
    // Slot 5 is accepted and slot 6 is refused. The refusal code is checked to be exactly -1, and
    // the image must not change.
    EXPECT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteMacroData, 6, name, data), -1)
        << "a failed macro write answers -1";
    EXPECT_EQ(Eeprom(), before);

    // The first argument picks the LED entry and the next four are its values. Reading entry 0
    // afterwards shows that entries are stored separately.
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteLedData, 1, 2, 3, 4, 1), 0);
    uint8_t b[4] = {};
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetLedData, 1, &b[0], &b[1], &b[2], &b[3]), 0);
    EXPECT_EQ((std::array<int, 4>{b[0], b[1], b[2], b[3]}), (std::array<int, 4>{2, 3, 4, 1}));
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetLedData, 0, &b[0], &b[1], &b[2], &b[3]), 0);
    EXPECT_NE(b[3], 1);

    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteProFileIndex, 1), 0);
    int32_t profile = -1;
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetProFileIndex, &profile), 0);
    EXPECT_EQ(profile, 1);
    // The profile index allows the same two profiles as the profile blocks.
    EXPECT_NE(Devices().Call(&TarnEntryPoints::Device_WriteProFileIndex, 2), 0);
}

// Changes the first byte of profile 0's block in the raw image, then writes and reloads. Reading
// the block back after a fresh init shows that image offset 80 is block byte 0.
TEST_F(TarnTest, ImageWriteAndReloadKeepTheKeyboardReachable) {
    Image im = Eeprom();
    im[80] = 0x04;
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_WriteEEpromData, im.data()), 0);
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_ReloadDevice), 0);
    // The page reads the keyboard back right after the reload.
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::InitMCUDevice, kCommonVendorId, kKeyboardProductId), 0);
    uint8_t block[216];
    ASSERT_EQ(Devices().Call(&TarnEntryPoints::Device_GetProFileData, 0, block), 0);
    EXPECT_EQ(block[0], 0x04);
}

}  // namespace
