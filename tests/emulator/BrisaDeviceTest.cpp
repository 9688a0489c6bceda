// The Brisa and Brisa_Driver emulated mice: working copy, stage numbering, macro addresses,
// host bytes and images.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "emulator/core/Control.h"
#include "emulator/core/Factory.h"
#include "macro/BrisaChecksum.h"
#include "tests/emulator/EmulatorTestSupport.h"

using namespace halvren::device;
using emutest::Devices;
namespace emu = halvren::emu;

namespace {

using Image = std::vector<std::uint8_t>;

// Each test opens the emulated Brisa mouse with the shared vendor id and the Brisa product id,
// then reads its configuration into the working copy, so every test starts from a fresh copy. The
// ASSERTs in SetUp stop the test when the library is not loaded or the open fails.
class BrisaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Devices().IsLoaded(Family::Brisa));
        ASSERT_EQ(Devices().Call(&BrisaEntryPoints::InitMCUDevice_Brisa, kCommonVendorId, kBrisaProductId), 0);
        ASSERT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), 0);
    }
    // Clears the change callback, so a probe owned by a finished test is never called afterwards.
    void TearDown() override { Devices().Call(&BrisaEntryPoints::Device_SetCallBack_Brisa, nullptr, nullptr); }
    // The whole device image is 2048 bytes. The first test shows this call returns what is
    // committed on the mouse, not the working copy.
    Image DeviceImage() {
        Image im(2048, 0);
        EXPECT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Device_Data_Brisa, im.data(), 2048), 0);
        return im;
    }
    // The emulator's files in this test's state directory, through which the tests press buttons
    // and damage the configuration from outside the library.
    emu::DeviceFiles Files() const { return emu::DeviceFiles(dir.path(), emu::Family::Brisa); }
    // gtest builds a new fixture for each test, so each test gets its own state directory object.
    emutest::ScopedStateDir dir;
};

// A macro of `length` bytes in the Brisa encoding: stop style, L, loop header, events, end mark,
// check byte.
std::vector<uint8_t> BrisaMacro(size_t length) {
    // Adds 0xA1 event bytes until the six framing bytes bring the total to `length`; length 10
    // gives four events and length 20 gives fourteen.
    std::vector<uint8_t> events;
    while (events.size() + 6 < length) {
        events.push_back(0xA1);
    }
    auto m = emu::BrisaMacroBytes(false, true, 1, events);
    EXPECT_EQ(m.size(), length);
    // Zero-filled to 224 bytes, the size of the data buffers these tests pass to the macro buffer
    // calls.
    m.resize(224, 0);
    return m;
}

// Set calls change only the working copy. Get sees the change, DeviceImage does not,
// ReadMCUDevice_Brisa throws it away, and only WriteMCUDevice_Brisa puts it on the mouse.
TEST_F(BrisaTest, SetsChangeTheWorkingCopyUntilWriteCommitsThem) {
    const Image before = DeviceImage();
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_CPI_Step_Brisa, 2), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_MCULED_Current_Mode_Brisa, 7), 0);
    int32_t count = 0, mode = 0;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_Step_Brisa, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DeviceImage(), before) << "nothing reaches the mouse before the write";

    // Read-all throws the uncommitted copy away.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_Step_Brisa, &count), 0);
    // This only proves the discard while the factory stage count is not 2.
    EXPECT_NE(count, 2);

    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_CPI_Step_Brisa, 2), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_MCULED_Current_Mode_Brisa, 7), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    EXPECT_NE(DeviceImage(), before);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_Step_Brisa, &count), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_MCULED_Current_Mode_Brisa, &mode), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(mode, 7);
}

// Sets each plain setting to a value that differs from its factory value, commits once, reads
// everything back and compares. The inequality check before each set stops a round trip that would
// prove nothing.
TEST_F(BrisaTest, EveryPlainSettingRoundTripsThroughTheDevice) {
    // Every row has an int32 setter and an int32* getter, so the Fire_Count pointer types fit all
    // of them.
    struct Case {
        const char* what;
        fn::Device_Set_Fire_Count_Brisa set;
        fn::Device_Get_Fire_Count_Brisa get;
        int32_t value;
    };
    // Raw function pointers from the loaded table, called directly instead of through
    // Devices().Call.
    const BrisaEntryPoints& e = Devices().Table().brisa;
    const Case cases[] = {
        {"lighting off", e.Device_Set_Led_On_Off_Brisa, e.Device_Get_Led_On_Off_Brisa, 1},
        {"brightness", e.Device_Set_MCULED_Control_Brisa, e.Device_Get_MCULED_Control_Brisa, 0},
        {"lighting effect", e.Device_Set_MCULED_Current_Mode_Brisa, e.Device_Get_MCULED_Current_Mode_Brisa, 3},
        {"lighting speed", e.Device_Set_MCULED_Current_Step_Brisa, e.Device_Get_MCULED_Current_Step_Brisa, 9},
        {"profile", e.Device_Set_Key_Mode_Brisa, e.Device_Get_Key_Mode_Brisa, 1},
        {"middle press type", e.Device_Set_MiddleKey_Press_Type_Brisa, e.Device_Get_MiddleKey_Press_Type_Brisa, 1},
        {"DPI press type", e.Device_Set_CPIKey_Press_Type_Brisa, e.Device_Get_CPIKey_Press_Type_Brisa, 1},
        {"recoil press type", e.Device_Set_GunKey_Press_Type_Brisa, e.Device_Get_GunKey_Press_Type_Brisa, 1},
        {"fire count", e.Device_Set_Fire_Count_Brisa, e.Device_Get_Fire_Count_Brisa, 0xFF},
        {"fire time", e.Device_Set_Fire_Time_Brisa, e.Device_Get_Fire_Time_Brisa, 255},
        {"stage count", e.Device_Set_CPI_Step_Brisa, e.Device_Get_CPI_Step_Brisa, 7},
        {"current stage", e.Device_Set_Current_CPI_Brisa, e.Device_Get_Current_CPI_Brisa, 6},
    };
    for (const Case& c : cases) {
        // Stops on an entry point missing from the table before it is called through a null
        // pointer.
        ASSERT_NE(c.set, nullptr) << c.what;
        int32_t before = -1;
        ASSERT_EQ(c.get(&before), 0) << c.what;
        ASSERT_NE(before, c.value) << c.what << ": pick a value that differs from the factory one";
        ASSERT_EQ(c.set(c.value), 0) << c.what;
    }
    // The four special-key flags go into the same working copy and are committed by the single
    // write below.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_LedSpecialKeys_Brisa, 0, 0, 1, 0), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), 0);
    for (const Case& c : cases) {
        int32_t after = -1;
        ASSERT_EQ(c.get(&after), 0) << c.what;
        EXPECT_EQ(after, c.value) << c.what;
    }
    int32_t k[4] = {-1, -1, -1, -1};
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_LedSpecialKeys_Brisa, &k[0], &k[1], &k[2], &k[3]), 0);
    EXPECT_EQ((std::array<int, 4>{k[0], k[1], k[2], k[3]}), (std::array<int, 4>{0, 0, 1, 0}));
    // A 2 in the second flag is refused.
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_LedSpecialKeys_Brisa, 0, 2, 0, 0), 0);
}

// Value calls take the value first and then a stage (0 is accepted, 7 is refused). Colour calls
// take r, g, b and then a stage numbered 1 to 7, so 1 and 7 are accepted and 0 and 8 are refused.
TEST_F(BrisaTest, ValueCallsTakeTheValueFirstAndColourCallsStageNumbersOneToSeven) {
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_CPI_Value_Brisa, 321, 0), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_CPI_RGB_Brisa, 1, 2, 3, 1), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_CPI_RGB_Brisa, 7, 8, 9, 7), 0);
    int32_t value = 0, r = 0, g = 0, b = 0;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_Value_Brisa, &value, 0), 0);
    EXPECT_EQ(value, 321);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_RGB_Brisa, &r, &g, &b, 1), 0);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 2, 3}));
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_CPI_RGB_Brisa, &r, &g, &b, 7), 0);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{7, 8, 9}));

    // Each call passes one argument just past its accepted range: stage 7 for value and current
    // stage, profile or table 2 where 0 and 1 work, button 14 where 13 works, recoil slot 10 where
    // 9 works, and lighting effect 8 where 7 works.
    const std::vector<std::pair<const char*, std::function<int32_t()>>> refused = {
        {"colour of stage 0", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_CPI_RGB_Brisa, 1, 1, 1, 0); }},
        {"colour of stage 8", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_CPI_RGB_Brisa, 1, 1, 1, 8); }},
        {"value of stage 7", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_CPI_Value_Brisa, 100, 7); }},
        {"current stage 7", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_Current_CPI_Brisa, 7); }},
        {"profile 2", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_Key_Mode_Brisa, 2); }},
        {"table 2", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_Pro_File_Data_Brisa, 2, 0, 1, 1, 0); }},
        {"button 14", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_Pro_File_Data_Brisa, 0, 14, 1, 1, 0); }},
        {"recoil slot 10", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_Fire_RGB_Brisa, 1, 1, 1, 10); }},
        {"lighting effect 8", [] { return Devices().Call(&BrisaEntryPoints::Device_Set_MCULED_Current_Mode_Brisa, 8); }},
    };
    // Commits first, so the image taken next matches the working copy. The second write then
    // changes the image only if a refused call altered the working copy.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    const Image before = DeviceImage();
    for (const auto& [what, call] : refused) EXPECT_NE(call(), 0) << what;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    EXPECT_EQ(DeviceImage(), before);
}

TEST_F(BrisaTest, ButtonTablesAndRecoilDataRoundTrip) {
    // Table 1, button 13 gets the three bytes 2, 8, 7. Reading table 0 at the same button
    // afterwards shows the two tables are stored apart.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Pro_File_Data_Brisa, 1, 13, 2, 8, 7), 0);
    uint8_t b0 = 0, b1 = 0, b2 = 0;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Pro_File_Data_Brisa, 1, 13, &b0, &b1, &b2), 0);
    EXPECT_EQ((std::array<int, 3>{b0, b1, b2}), (std::array<int, 3>{2, 8, 7}));
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Pro_File_Data_Brisa, 0, 13, &b0, &b1, &b2), 0);
    EXPECT_EQ(b0, 0) << "the other table's entry is its own";

    uint8_t pattern[24], back[24] = {};
    // 24 different bytes, 0x40 to 0x57, so a shifted or partial copy cannot compare equal.
    for (int i = 0; i < 24; ++i) pattern[i] = static_cast<uint8_t>(0x40 + i);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Fire_Buffer_Brisa, 9, pattern, 24), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Fire_RGB_Brisa, 11, 22, 33, 9), 0);
    // A length of 23 is refused, and the 24 bytes already set stay in place.
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_Fire_Buffer_Brisa, 9, pattern, 23), 0);
    // Recoil data is committed by WriteFireData_Brisa, not WriteMCUDevice_Brisa. The read-back
    // after ReadMCUDevice_Brisa shows it reached the mouse.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteFireData_Brisa), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Fire_Buffer_Brisa, 9, back, 24), 0);
    EXPECT_EQ(0, std::memcmp(pattern, back, 24));
    int32_t r = 0, g = 0, b = 0, y = -1;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Fire_RGB_Brisa, &r, &g, &b, 9), 0);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{11, 22, 33}));
    // For slot 9 the Y-axis and macro getters only have to succeed; the values they return are not
    // checked.
    EXPECT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Fire_YAxis_Brisa, 9, &y), 0);
    EXPECT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Fire_Macro_Data_Brisa, 9, &b0, &b1, &b2), 0);
}

// Set takes the address where a macro starts. Get takes either that address or the macro's
// position (0, 1, …). An address that is not a macro start, one before the first address, or one
// past the macro memory is refused and leaves the mouse unchanged.
TEST_F(BrisaTest, MacrosLiveAtTheirAddressesAndAreCheckedWithTheSharedMask) {
    // A 32-byte name written high byte first: a zero, then 'M', then zeros.
    uint8_t name[32] = {0, 'M'};
    auto ten = BrisaMacro(10);
    auto twenty = BrisaMacro(20);
    // Lengths 10 and 20 give the ids 0x121 and 0x121 + 10 + 32 = 0x14B.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, 0x121, name, ten.data()), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, 0x14B, name, twenty.data()), 0);

    // Both buffers match the sizes used here: 32 name bytes and the 224-byte padded macro.
    uint8_t nameBack[32], data[224];
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Macro_Buffer_Brisa, 0x14B, nameBack, data), 0);
    EXPECT_EQ(0, std::memcmp(data, twenty.data(), 20));
    EXPECT_EQ(0, std::memcmp(nameBack, name, 32));
    // The same macros by position.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Macro_Buffer_Brisa, 0, nameBack, data), 0);
    EXPECT_EQ(0, std::memcmp(data, ten.data(), 10));
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Macro_Buffer_Brisa, 1, nameBack, data), 0);
    EXPECT_EQ(0, std::memcmp(data, twenty.data(), 20));
    // 0x14C is one byte into the second macro, so no macro starts there.
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Get_Macro_Buffer_Brisa, 0x14C, nameBack, data), 0)
        << "no macro starts there";

    // A wrong check byte (a macro made with another mask) is refused and nothing changes.
    const Image before = DeviceImage();
    auto bad = BrisaMacro(10);
    // XOR with the shared mask changes the check byte, which is index 9, the last of the ten macro
    // bytes.
    bad[9] = static_cast<uint8_t>(bad[9] ^ halvren::kBrisaChecksumMask);
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, 0x121, name, bad.data()), 0);
    // 0x120 is one below the first macro address, 0x121.
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, 0x120, name, ten.data()), 0);
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_Macro_Buffer_Brisa, 0x6C0, name, ten.data()), 0)
        << "past the end of the macro memory";
    EXPECT_EQ(DeviceImage(), before);
}

// Commits a changed fire time, then writes the earlier image back. A length of 2047 is refused.
// The full 2048 bytes are accepted and the mouse restarts, so Init fails at first and WaitUntil
// polls until it succeeds again.
TEST_F(BrisaTest, ImageWriteRestartsTheMouseAndReplacesEverything) {
    const Image saved = DeviceImage();
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Fire_Time_Brisa, 200), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    ASSERT_NE(DeviceImage(), saved);
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::Device_Set_Device_Data_Brisa, const_cast<uint8_t*>(saved.data()), 2047, 0), 0);
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Device_Data_Brisa, const_cast<uint8_t*>(saved.data()), 2048, 0), 0);
    EXPECT_NE(Devices().Call(&BrisaEntryPoints::InitMCUDevice_Brisa, kCommonVendorId, kBrisaProductId), 0);
    ASSERT_TRUE(emutest::WaitUntil([] {
        return Devices().Call(&BrisaEntryPoints::InitMCUDevice_Brisa, kCommonVendorId, kBrisaProductId) == 0;
    }));
    // After the restart the image equals the saved one, so the committed fire time of 200 is gone.
    EXPECT_EQ(DeviceImage(), saved);
}

TEST_F(BrisaTest, DamagedConfigurationAndButtonPresses) {
    // The probe counts change callbacks, so the wait below ends after exactly one change.
    emutest::CallbackProbe probe;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_SetCallBack_Brisa, &emutest::CallbackProbe::Change, &probe), 0);
    // The press goes through the emulator's files in this test's state directory, not through the
    // library, as a real button on the mouse would.
    ASSERT_TRUE(emu::PressButton(Files(), emu::Button::Profile));
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Changes() == 1; }));
    int32_t profile = -1;
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Get_Key_Mode_Brisa, &profile), 0);
    // The press updates the working copy as well as reaching the callback, so Get shows profile 1
    // without a read.
    EXPECT_EQ(profile, 1) << "the working copy follows the press";
    {
        std::lock_guard<std::mutex> g(probe.mutex);
        EXPECT_EQ(probe.lastProfile, 1);
    }
    // A later commit of other settings keeps the pressed profile.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::WriteMCUDevice_Brisa), 0);
    // The test expects byte 0x10 of the committed image to be the profile, still 1 after the
    // write.
    EXPECT_EQ(DeviceImage()[0x10], 1);

    const Image good = DeviceImage();
    ASSERT_TRUE(emu::CorruptConfiguration(Files()));
    // Reading a damaged configuration returns kUnusableConfiguration instead of 0.
    EXPECT_EQ(Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa), kUnusableConfiguration);
    // Writing the good image back, with 1 as the last argument, makes the configuration readable
    // again once the mouse has restarted, which WaitUntil polls for.
    ASSERT_EQ(Devices().Call(&BrisaEntryPoints::Device_Set_Device_Data_Brisa, const_cast<uint8_t*>(good.data()), 2048, 1), 0);
    ASSERT_TRUE(emutest::WaitUntil([] { return Devices().Call(&BrisaEntryPoints::ReadMCUDevice_Brisa) == 0; }));
}

// ---- Brisa_Driver ---------------------------------------------------------------------------

class BrisaDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Devices().IsLoaded(Family::Brisa_Driver));
        // The Brisa_Driver open takes four host bytes after the ids. The next test expects them at
        // 0xA0 to 0xA3 of the 40960-byte image.
        ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::InitMCUDevice_Brisa_Driver, kCommonVendorId, kBrisaProductId,
                                 0x01, 0x02, 0xFF, 0x04),
                  0);
    }
    Image DeviceImage() {
        Image im(40960, 0);
        EXPECT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Device_Data_Brisa_Driver, im.data(), 40960), 0);
        return im;
    }
    emutest::ScopedStateDir dir;
};

TEST_F(BrisaDriverTest, HostBytesFromTheOpenAndTheLedWriteSitAtA0) {
    Image im = DeviceImage();
    EXPECT_EQ((std::array<int, 4>{im[0xA0], im[0xA1], im[0xA2], im[0xA3]}), (std::array<int, 4>{1, 2, 0xFF, 4}));
    // The LED write replaces the same four host bytes.
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_WriteLedCPIData_Brisa_Driver, 2, 0x0C, 0xFF, 40), 0);
    im = DeviceImage();
    EXPECT_EQ((std::array<int, 4>{im[0xA0], im[0xA1], im[0xA2], im[0xA3]}), (std::array<int, 4>{2, 0x0C, 0xFF, 40}));
    // 256 does not fit in a byte and is refused.
    EXPECT_NE(Devices().Call(&BrisaDriverEntryPoints::Device_WriteLedCPIData_Brisa_Driver, 256, 0, 0, 0), 0);
    // The bytes the host puts into a saved image do not make it unusable.
    im[0xA3] = 77;
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Device_Data_Brisa_Driver, im.data(), 40960, 0), 0);
    ASSERT_TRUE(emutest::WaitUntil([] { return Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver) == 0; }));
    EXPECT_EQ(DeviceImage()[0xA3], 77);
}

TEST_F(BrisaDriverTest, SettingsRoundTripAndADamagedConfigurationIsReported) {
    // Sets profile 1, fire time 99, 6 stages, value 500 at stage 6, colour 4, 5, 6 at stage 7, and
    // 16 as the first byte of table 1, button 2. Colour stage 0 and profile 2 are refused, as on
    // Brisa.
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Key_Mode_Brisa_Driver, 1), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Fire_Time_Brisa_Driver, 99), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_CPI_Step_Brisa_Driver, 6), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_CPI_Value_Brisa_Driver, 500, 6), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_CPI_RGB_Brisa_Driver, 4, 5, 6, 7), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Pro_File_Data_Brisa_Driver, 1, 2, 16, 0, 0), 0);
    EXPECT_NE(Devices().Call(&BrisaDriverEntryPoints::Device_Set_CPI_RGB_Brisa_Driver, 4, 5, 6, 0), 0);
    EXPECT_NE(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Key_Mode_Brisa_Driver, 2), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::WriteMCUDevice_Brisa_Driver), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), 0);
    int32_t profile = -1, time = -1, count = -1, value = -1, r = -1, g = -1, b = -1;
    uint8_t e[3] = {};
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Key_Mode_Brisa_Driver, &profile), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Fire_Time_Brisa_Driver, &time), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_CPI_Step_Brisa_Driver, &count), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_CPI_Value_Brisa_Driver, &value, 6), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_CPI_RGB_Brisa_Driver, &r, &g, &b, 7), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Pro_File_Data_Brisa_Driver, 1, 2, &e[0], &e[1], &e[2]), 0);
    EXPECT_EQ((std::array<int, 7>{profile, time, count, value, r, g, b}), (std::array<int, 7>{1, 99, 6, 500, 4, 5, 6}));
    EXPECT_EQ(e[0], 16);

    // Damaging the Brisa_Driver files makes the next read report kUnusableConfiguration.
    ASSERT_TRUE(emu::CorruptConfiguration(emu::DeviceFiles(dir.path(), emu::Family::Brisa_Driver)));
    EXPECT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), kUnusableConfiguration);
}

TEST_F(BrisaDriverTest, WorkingCopyMacrosAndImageLength) {
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), 0);
    // The current stage arrives as the host byte b0: its low four bits count the stage from 0.
    EXPECT_NE(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Current_CPI_Brisa_Driver, 0x17), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Current_CPI_Brisa_Driver, 0x13), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Fire_Count_Brisa_Driver, 0xFF), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::WriteMCUDevice_Brisa_Driver), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), 0);
    int32_t stage = -1, count = -1;
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Current_CPI_Brisa_Driver, &stage), 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Fire_Count_Brisa_Driver, &count), 0);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(count, 0xFF);

    uint8_t name[32] = {0, 'D'};
    auto macro = emu::BrisaMacroBytes(true, false, 2, {0x82, 0x04, 0xFE, 0x06, 0x02, 0x04});
    const size_t length = macro.size();
    macro.resize(224, 0);
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Macro_Buffer_Brisa_Driver, 0x121, name, macro.data()), 0);
    // Much longer than the macro and pre-filled with 0xEE, so the cleared byte right after the
    // macro bytes shows up.
    std::vector<uint8_t> back(2016, 0xEE);
    uint8_t nameBack[32];
    ASSERT_EQ(Devices().Call(&BrisaDriverEntryPoints::Device_Get_Macro_Buffer_Brisa_Driver, 0x121, nameBack, back.data()), 0);
    // Compares only the real macro bytes. The padding up to 224 is not part of the comparison.
    EXPECT_TRUE(std::equal(macro.begin(), macro.begin() + static_cast<long>(length), back.begin()));
    EXPECT_EQ(back[length], 0) << "the rest of the caller's buffer is cleared";

    const Image before = DeviceImage();
    // 40000 bytes instead of the mouse's 40960.
    std::vector<uint8_t> shortFile(before.begin(), before.begin() + 40000);
    EXPECT_NE(Devices().Call(&BrisaDriverEntryPoints::Device_Set_Device_Data_Brisa_Driver, shortFile.data(), 40000, 0), 0)
        << "a file of another size is not an image of this mouse";
    // The read succeeds at once, with no WaitUntil, so the refused write did not restart the
    // mouse.
    EXPECT_EQ(Devices().Call(&BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver), 0) << "and no restart followed";
    EXPECT_EQ(DeviceImage(), before);
}

}  // namespace
