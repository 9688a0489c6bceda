// The Velk, Dorn and Quill emulated mice through the program's library manager.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "emulator/core/Control.h"
#include "emulator/core/Family.h"
#include "tests/emulator/EmulatorTestSupport.h"

using namespace halvren::device;
using emutest::Devices;
namespace emu = halvren::emu;

namespace {

using Image = std::vector<std::uint8_t>;

// The shared interface of the three families, bound to one family's entry points.
struct Vdq {
    // The program's family id. SetUp uses it to check that the library is loaded.
    Family family;
    // The emulator's family id. It is used for state files, Info sizes and button presses.
    emu::Family emuFamily;
    // Velk and Dorn have 3 profiles and Quill has 2. Tests use this as the last 1-based layer, and
    // as the first profile index that must be refused.
    int profiles;
    // The number of recoil records, 10 or 7. The valid indexes are 0..recoil-1.
    int recoil;
    std::function<int32_t(int32_t, int32_t, int32_t)> init;
    // Returns 0 or kUnusableConfiguration. Velk's entry point also has a status out-parameter,
    // which its wrapper hides.
    std::function<int32_t()> readAll;
    std::function<int32_t(int32_t*)> getCount, getGear, getMode, getRate, getLedMode;
    std::function<int32_t(int32_t)> setCount, setGear, setMode, setRate, setLedMode;
    std::function<int32_t(int32_t, int32_t*)> getValue;
    std::function<int32_t(int32_t, int32_t)> setValue;
    std::function<int32_t(int32_t, uint8_t*, uint8_t*, uint8_t*)> getColor;
    std::function<int32_t(int32_t, int32_t, int32_t, int32_t)> setColor;
    std::function<int32_t(int32_t, int32_t*, int32_t*)> getFire;
    std::function<int32_t(int32_t, int32_t, int32_t)> setFire;
    std::function<int32_t(int32_t, uint8_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*)> getRecoil;
    std::function<int32_t(int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t)> setRecoil;
    std::function<int32_t(int32_t, int32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*)> getKey;
    std::function<int32_t(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> setKey;
    std::function<int32_t(int32_t, uint8_t*, uint8_t*, int32_t*, int32_t*)> getMacro;
    std::function<int32_t(int32_t, uint8_t*, uint8_t*, int32_t)> setMacro;
    std::function<int32_t(int32_t, int32_t)> checkLength;
    std::function<int32_t(int32_t, uint8_t*)> rename;
    // Fills a 2048-byte buffer with the device image. Quill's is bound to a different entry point
    // that takes the length 2048 explicitly.
    std::function<int32_t(uint8_t*)> saveImage;
    // The second argument is passed as 0 or 1 by the tests.
    std::function<int32_t(uint8_t*, int32_t)> writeImage;
    std::function<int32_t(ChangeCallback, void*)> setCallback;
};

// A generic lambda that forwards its arguments to entry point G::name through Devices().Call.
// Assigning it to a std::function member fixes the argument types.
#define EMU_CALL(G, name) [](auto... a) { return Devices().Call(&G::name, a...); }
// Assigns every entry point the three families share by joining the suffix S onto each name. It
// needs a local Vdq named v. readAll and saveImage differ in signature between families, so
// callers set them after this macro.
#define EMU_VDQ(G, S)                                                                               \
    v.init = EMU_CALL(G, InitMCUDevice_##S);                                                        \
    v.getCount = EMU_CALL(G, Device_Get_Number_CPI_##S);                                            \
    v.setCount = EMU_CALL(G, Device_Set_Number_CPI_##S);                                            \
    v.getGear = EMU_CALL(G, Device_Get_Current_CPI_Gear_##S);                                       \
    v.setGear = EMU_CALL(G, Device_Set_Current_CPI_Gear_##S);                                       \
    v.getMode = EMU_CALL(G, Devcie_Get_Key_Mode_##S);                                               \
    v.setMode = EMU_CALL(G, Devcie_Set_Key_Mode_##S);                                               \
    v.getRate = EMU_CALL(G, Devcie_Get_Report_Rate_##S);                                            \
    v.setRate = EMU_CALL(G, Devcie_Set_Report_Rate_##S);                                            \
    v.getLedMode = EMU_CALL(G, Device_Get_LED_Breath_Mode_##S);                                     \
    v.setLedMode = EMU_CALL(G, Device_Set_LED_Breath_Mode_##S);                                     \
    v.getValue = EMU_CALL(G, Device_Get_CPI_Value_##S);                                             \
    v.setValue = EMU_CALL(G, Device_Set_CPI_Value_##S);                                             \
    v.getColor = EMU_CALL(G, Device_Get_CPI_Color_##S);                                             \
    v.setColor = EMU_CALL(G, Device_Set_CPI_Color_##S);                                             \
    v.getFire = EMU_CALL(G, Device_Get_Fire_Key_Data_##S);                                          \
    v.setFire = EMU_CALL(G, Device_Set_Fire_Key_Data_##S);                                          \
    v.getRecoil = EMU_CALL(G, Device_Get_Fire_Macro_Data_##S);                                      \
    v.setRecoil = EMU_CALL(G, Device_Set_Fire_Macro_Data_##S);                                      \
    v.getKey = EMU_CALL(G, Devcie_Get_Macro_Key_##S);                                               \
    v.setKey = EMU_CALL(G, Devcie_Set_Macro_Key_##S);                                               \
    v.getMacro = EMU_CALL(G, Device_Get_Macro_Data_##S);                                            \
    v.setMacro = EMU_CALL(G, Device_Set_Macro_Data_##S);                                            \
    v.checkLength = EMU_CALL(G, Device_Check_Change_Macro_Length_##S);                              \
    v.rename = EMU_CALL(G, Device_Set_Macro_Name_##S);                                              \
    v.writeImage = EMU_CALL(G, EEPROM_Write_Configuration_##S);                                     \
    v.setCallback = EMU_CALL(G, Device_SetCallBack_##S);

// Fills in each family's constants and entry points. Any family that is neither Velk nor Dorn is
// bound as Quill.
Vdq Bind(Family f) {
    Vdq v;
    v.family = f;
    if (f == Family::Velk) {
        v.emuFamily = emu::Family::Velk;
        v.profiles = 3;
        v.recoil = 10;
        EMU_VDQ(VelkEntryPoints, Velk)
        v.readAll = [] {
            int32_t status = -1;
            return Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &status);
        };
        v.saveImage = EMU_CALL(VelkEntryPoints, EEPROM_Save_Configuration_Velk);
    } else if (f == Family::Dorn) {
        v.emuFamily = emu::Family::Dorn;
        v.profiles = 3;
        v.recoil = 10;
        EMU_VDQ(DornEntryPoints, Dorn)
        v.readAll = EMU_CALL(DornEntryPoints, ReadDeviceData_Dorn);
        v.saveImage = EMU_CALL(DornEntryPoints, EEPROM_Save_Configuration_Dorn);
    } else {
        v.emuFamily = emu::Family::Quill;
        v.profiles = 2;
        v.recoil = 7;
        EMU_VDQ(QuillEntryPoints, Quill)
        v.readAll = EMU_CALL(QuillEntryPoints, ReadDeviceData_Quill);
        v.saveImage = [](uint8_t* image) { return Devices().Call(&QuillEntryPoints::Devcie_Get_Device_Data_Quill, image, 2048); };
    }
    return v;
}

// Encodes up to 8 ASCII characters as 16 bytes, two per character, with the character in the odd
// byte and the even byte zero. For example, "AB" gives {0,'A',0,'B',0,…}. Characters after the
// eighth are dropped, and unused pairs stay zero from the value-initialised array.
std::array<uint8_t, 16> Name16(const char* ascii) {
    std::array<uint8_t, 16> n{};
    for (size_t i = 0; ascii[i] != 0 && i < 8; ++i) n[2 * i + 1] = static_cast<uint8_t>(ascii[i]);
    return n;
}

// SetUp checks the library, binds the family and brings the mouse up. TearDown clears the change
// callback so the library never calls a probe after its test has destroyed it.
class VdqDeviceTest : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Devices().IsLoaded(GetParam())) << "device libraries in " << emutest::LibraryFolder();
        v = Bind(GetParam());
        ASSERT_EQ(v.init(kCommonVendorId, kMouseProductId, 1), 0);
    }
    void TearDown() override { v.setCallback(nullptr, nullptr); }

    // Returns the full 2048-byte image. It uses EXPECT because a value-returning function cannot
    // use ASSERT.
    Image Save() {
        Image im(2048, 0);
        EXPECT_EQ(v.saveImage(im.data()), 0);
        return im;
    }
    // A fresh handle on this test's folder and family. Tests use it to press buttons, corrupt the
    // configuration or unplug the device behind the library.
    emu::DeviceFiles Files() const { return emu::DeviceFiles(dir.path(), v.emuFamily); }

    emutest::ScopedStateDir dir;
    Vdq v;
};

TEST_P(VdqDeviceTest, PlainSettingsRoundTrip) {
    struct Case {
        const char* what;
        std::function<int32_t(int32_t)> set;
        std::function<int32_t(int32_t*)> get;
        int32_t value;
    };
    // profiles − 1 is the highest zero-based profile: 2 for Velk and Dorn, 1 for Quill. The
    // profile setting counts from 0, while layers in setKey count from 1.
    const Case cases[] = {
        {"stage count", v.setCount, v.getCount, 3},      {"current stage", v.setGear, v.getGear, 1},
        {"profile", v.setMode, v.getMode, v.profiles - 1}, {"lighting effect", v.setLedMode, v.getLedMode, 4},
    };
    for (const Case& c : cases) {
        int32_t before = -1;
        ASSERT_EQ(c.get(&before), 0) << c.what;
        // A round trip to the factory value would prove nothing, so each case's value must differ
        // from what the device already holds.
        ASSERT_NE(before, c.value) << c.what << ": pick a value that differs from the factory one";
        EXPECT_EQ(c.set(c.value), 0) << c.what;
        int32_t after = -1;
        EXPECT_EQ(c.get(&after), 0) << c.what;
        EXPECT_EQ(after, c.value) << c.what;
    }
}

TEST_P(VdqDeviceTest, TablesRoundTripWithTheirIndexConventions) {
    // Stage index first (0..6), value second.
    ASSERT_EQ(v.setValue(6, 1234), 0);
    int32_t value = 0;
    ASSERT_EQ(v.getValue(6, &value), 0);
    EXPECT_EQ(value, 1234);
    ASSERT_EQ(v.setColor(0, 10, 20, 30), 0);
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(v.getColor(0, &r, &g, &b), 0);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30}));

    // Rapid-fire slot 2 is the last one; slot 3 is refused in the next test.
    ASSERT_EQ(v.setFire(2, 7, 4096), 0);
    int32_t count = 0, interval = 0;
    ASSERT_EQ(v.getFire(2, &count, &interval), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(interval, 4096);

    // Layer and button count from 1: the last button of the last profile.
    ASSERT_EQ(v.setKey(v.profiles, 16, 2, 1, 0, 4), 0);
    uint8_t k[4] = {};
    ASSERT_EQ(v.getKey(v.profiles, 16, &k[0], &k[1], &k[2], &k[3]), 0);
    EXPECT_EQ((std::array<int, 4>{k[0], k[1], k[2], k[3]}), (std::array<int, 4>{2, 1, 0, 4}));
    // ... and the first profile's first button is a different entry.
    ASSERT_EQ(v.getKey(1, 1, &k[0], &k[1], &k[2], &k[3]), 0);
    // The first button still reads 1, not the 2 just written, so the two indexes address different
    // entries.
    EXPECT_EQ(k[0], 1);

    uint8_t pattern[24];
    for (int i = 0; i < 24; ++i) pattern[i] = static_cast<uint8_t>(i + 1);
    // recoil − 1 is the last record: 9 for Velk and Dorn, 6 for Quill. The other values test the
    // edges of a byte, 0, 127, 128 and 255.
    ASSERT_EQ(v.setRecoil(v.recoil - 1, pattern, -5, 127, 255, 128, 0), 0);
    uint8_t back[24] = {};
    int32_t x = 0, y = 0, w0 = 0, w1 = 0, w2 = 0;
    ASSERT_EQ(v.getRecoil(v.recoil - 1, back, &x, &y, &w0, &w1, &w2), 0);
    EXPECT_EQ(0, std::memcmp(pattern, back, 24));
    // x is checked through its low byte as int8_t, so -5 passes whether it comes back as -5 or as
    // 251.
    EXPECT_EQ(static_cast<int8_t>(x), -5);
    EXPECT_EQ((std::array<int, 4>{y, w0, w1, w2}), (std::array<int, 4>{127, 255, 128, 0}));
}

// Each call gets one out-of-range argument. All must return non-zero, and the saved image must
// stay identical. The refused values sit just outside what other tests accept; for example, a
// stage count of 0 or 8 brackets the accepted 3 and 7.
TEST_P(VdqDeviceTest, IndexesOutsideATableAreRefusedAndNothingIsWritten) {
    uint8_t pattern[24] = {};
    uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    int32_t out = 0, out2 = 0;
    const auto name = Name16("X");
    // This macro body is passed with length 0, so the "append an empty macro" case depends on the
    // length being refused even though the bytes are present.
    uint8_t data[8] = {0xFD, 1, 0xA1, 0x21, 0xFC, 0};
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"stage count 0", [&] { return v.setCount(0); }},
        {"stage count 8", [&] { return v.setCount(8); }},
        {"current stage 0", [&] { return v.setGear(0); }},
        {"current stage 8", [&] { return v.setGear(8); }},
        {"stage value of stage 7", [&] { return v.setValue(7, 100); }},
        {"stage value of stage -1", [&] { return v.setValue(-1, 100); }},
        {"stage colour of stage 7", [&] { return v.setColor(7, 1, 2, 3); }},
        {"stage colour component 256", [&] { return v.setColor(1, 256, 2, 3); }},
        {"profile beyond the tables", [&] { return v.setMode(v.profiles); }},
        {"polling rate 4", [&] { return v.setRate(4); }},
        {"rapid-fire slot 3", [&] { return v.setFire(3, 1, 1); }},
        {"recoil record beyond the list", [&] { return v.setRecoil(v.recoil, pattern, 0, 0, 0, 0, 0); }},
        {"layer 0", [&] { return v.setKey(0, 1, 0, 0, 0, 0); }},
        {"layer beyond the profiles", [&] { return v.setKey(v.profiles + 1, 1, 0, 0, 0, 0); }},
        {"button 0", [&] { return v.setKey(1, 0, 0, 0, 0, 0); }},
        {"button 17", [&] { return v.setKey(1, 17, 0, 0, 0, 0); }},
        {"delete a macro slot that is not there", [&] { return v.setMacro(9, nullptr, nullptr, 0); }},
        {"append an empty macro", [&] { return v.setMacro(-1, const_cast<uint8_t*>(name.data()), data, 0); }},
        {"rename an unknown id", [&] { return v.rename(0x7777, const_cast<uint8_t*>(name.data())); }},
        {"read stage 7", [&] { return v.getValue(7, &out); }},
        {"read layer 0", [&] { return v.getKey(0, 1, &b0, &b1, &b2, &b3); }},
        {"read rapid-fire slot -1", [&] { return v.getFire(-1, &out, &out2); }},
        {"length check of a missing slot", [&] { return v.checkLength(5, 10); }},
    };
    const Image before = Save();
    // The image is compared after all the calls, so any one refused call that still wrote
    // something fails the test.
    for (const auto& [what, call] : calls) EXPECT_NE(call(), 0) << what;
    EXPECT_EQ(Save(), before);
}

TEST_P(VdqDeviceTest, MacrosAppendDeleteRenameWithSixteenBitIds) {
    std::vector<int32_t> ids;
    std::vector<int32_t> lengths;
    uint8_t name[18], data[512];
    // Walks the slots from 0 until getMacro refuses one, collecting each macro's id and length.
    for (int32_t slot = 0;; ++slot) {
        int32_t id = -1, length = -1;
        if (v.getMacro(slot, name, data, &id, &length) != 0) break;
        ids.push_back(id);
        lengths.push_back(length);
    }
    ASSERT_EQ(ids.size(), 2u) << "the factory settings hold two macros";
    EXPECT_NE(ids[0], ids[1]);
    // Ids are non-zero and fit in 16 bits.
    for (int32_t id : ids) EXPECT_TRUE(id > 0 && id <= 0xFFFF);

    // Append: the new macro comes last and reads back as written, name high byte first.
    auto newName = Name16("AB");
    uint8_t newData[] = {0xFD, 0x02, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00};
    // A slot of -1 appends the macro.
    ASSERT_EQ(v.setMacro(-1, newName.data(), newData, sizeof newData), 0);
    int32_t id = -1, length = -1;
    // The new macro lands in slot 2, after the two factory macros.
    ASSERT_EQ(v.getMacro(2, name, data, &id, &length), 0);
    EXPECT_EQ(length, static_cast<int32_t>(sizeof newData));
    EXPECT_EQ(0, std::memcmp(data, newData, sizeof newData));
    EXPECT_EQ(0, std::memcmp(name, newName.data(), 16));
    // 'A' in byte 1 confirms the Name16 layout is stored as given, with the character in the odd
    // byte.
    EXPECT_EQ(name[1], 'A');
    const int32_t appendedId = id;

    // Rename by id.
    auto otherName = Name16("Renamed");
    ASSERT_EQ(v.rename(appendedId, otherName.data()), 0);
    ASSERT_EQ(v.getMacro(2, name, data, &id, &length), 0);
    EXPECT_EQ(0, std::memcmp(name, otherName.data(), 16));

    // Length check: the replaced macro must still fit in the device's storage.
    EXPECT_EQ(v.checkLength(0, 100), 0);
    EXPECT_NE(v.checkLength(0, 4000), 0);

    // Delete the first: the others move up and the appended one gets a new id.
    ASSERT_EQ(v.setMacro(0, nullptr, nullptr, 0), 0);
    ASSERT_EQ(v.getMacro(1, name, data, &id, &length), 0);
    EXPECT_EQ(0, std::memcmp(name, otherName.data(), 16));
    EXPECT_NE(id, appendedId);
    EXPECT_NE(v.getMacro(2, name, data, &id, &length), 0);
}

// Appends macros of the family's longest length until storage refuses one. Then it deletes one
// macro and shows that a body one byte over the limit is still refused.
TEST_P(VdqDeviceTest, MacroStorageRefusesWhatDoesNotFitAndKeepsTheRest) {
    auto n = Name16("Big");
    std::vector<uint8_t> big(emu::Info(v.emuFamily).macroDataMax, 0x21);
    int appended = 0;
    while (v.setMacro(-1, n.data(), big.data(), static_cast<int32_t>(big.size())) == 0) ++appended;
    EXPECT_GT(appended, 0);
    const Image full = Save();
    EXPECT_NE(v.setMacro(-1, n.data(), big.data(), static_cast<int32_t>(big.size())), 0);
    // One byte more than the family's longest macro is refused even when there is room.
    ASSERT_EQ(v.setMacro(0, nullptr, nullptr, 0), 0);
    std::vector<uint8_t> tooLong(big.size() + 1, 0x21);
    const Image afterDelete = Save();
    EXPECT_NE(v.setMacro(-1, n.data(), tooLong.data(), static_cast<int32_t>(tooLong.size())), 0);
    EXPECT_EQ(Save(), afterDelete);
    // Because the image after the delete differs from the full one, the last refusal must come
    // from the length and not from lack of space.
    EXPECT_NE(afterDelete, full);
}

TEST_P(VdqDeviceTest, ImageSaveAndWriteRestoreTheSettingsAndRestartTheDevice) {
    const Image saved = Save();
    ASSERT_EQ(v.setCount(7), 0);
    ASSERT_NE(Save(), saved);
    // Writing the saved image undoes the stage-count change and restarts the device.
    ASSERT_EQ(v.writeImage(const_cast<uint8_t*>(saved.data()), 0), 0);
    // Restarting: absent for a moment, then back with the image's settings.
    EXPECT_NE(v.init(kCommonVendorId, kMouseProductId, 1), 0);
    ASSERT_TRUE(emutest::WaitUntil([&] { return v.init(kCommonVendorId, kMouseProductId, 1) == 0; }));
    EXPECT_EQ(Save(), saved);
}

TEST_P(VdqDeviceTest, DamagedConfigurationIsUnusableUntilAnImageIsWritten) {
    EXPECT_EQ(v.readAll(), 0);
    const Image good = Save();
    // After the corruption, every full read reports kUnusableConfiguration. A setting change does
    // not clear it; only writing a whole image and waiting for the restart does.
    ASSERT_TRUE(emu::CorruptConfiguration(Files()));
    EXPECT_EQ(v.readAll(), kUnusableConfiguration);
    // A setting changed meanwhile does not make it usable again.
    ASSERT_EQ(v.setCount(2), 0);
    EXPECT_EQ(v.readAll(), kUnusableConfiguration);
    ASSERT_EQ(v.writeImage(const_cast<uint8_t*>(good.data()), 1), 0);
    ASSERT_TRUE(emutest::WaitUntil([&] { return v.init(kCommonVendorId, kMouseProductId, 1) == 0; }));
    EXPECT_EQ(v.readAll(), 0);
}

TEST_P(VdqDeviceTest, OwnButtonPressesReachTheChangeCallbackFromTheLibrarysThread) {
    emutest::CallbackProbe probe;
    ASSERT_EQ(v.setCallback(&emutest::CallbackProbe::Change, &probe), 0);
    int32_t gear = 0, count = 0;
    ASSERT_EQ(v.getGear(&gear), 0);
    ASSERT_EQ(v.getCount(&count), 0);
    ASSERT_TRUE(emu::PressButton(Files(), emu::Button::Dpi));
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Changes() >= 1; }));
    {
        std::lock_guard<std::mutex> g(probe.mutex);
        // Stages count from 1, so a press moves to gear % count + 1 and wraps around. For example,
        // with count 4, gear 2 becomes 3 and gear 4 becomes 1.
        EXPECT_EQ(probe.lastStage, gear % count + 1);
        EXPECT_EQ(probe.lastProfile, 0);
        // The callback runs on a thread of the library's own, never on the test's thread.
        EXPECT_NE(probe.thread, std::this_thread::get_id());
    }
    ASSERT_TRUE(emu::PressButton(Files(), emu::Button::Profile));
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Changes() >= 2; }));
    int32_t profile = -1;
    ASSERT_EQ(v.getMode(&profile), 0);
    // This guard stays held until the end of the test, after the last probe reads.
    std::lock_guard<std::mutex> g(probe.mutex);
    EXPECT_EQ(probe.lastProfile, 1);
    EXPECT_EQ(profile, 1);
}

TEST_P(VdqDeviceTest, AnUnpluggedDeviceAnswersNothing) {
    // While unplugged, init, reads and writes all fail. After plugging back in, init succeeds only
    // for the mouse's own product id.
    ASSERT_TRUE(Files().SetPlugged(false));
    int32_t out = 0;
    EXPECT_NE(v.init(kCommonVendorId, kMouseProductId, 1), 0);
    EXPECT_NE(v.getCount(&out), 0);
    EXPECT_NE(v.setCount(3), 0);
    ASSERT_TRUE(Files().SetPlugged(true));
    EXPECT_EQ(v.init(kCommonVendorId, kMouseProductId, 1), 0);
    EXPECT_NE(v.init(kCommonVendorId, kMouseProductId + 1, 1), 0) << "another product id is another device";
}

TEST_P(VdqDeviceTest, SettingsPersistInTheStateFolder) {
    // Stage 3's value is written in the fixture's folder. The inner ScopedStateDir shows that
    // another folder does not have it.
    ASSERT_EQ(v.setValue(3, 777), 0);
    // Another folder is another device; coming back finds the value again.
    {
        emutest::ScopedStateDir other;
        int32_t value = 0;
        ASSERT_EQ(v.getValue(3, &value), 0);
        EXPECT_NE(value, 777);
    }
    // Pointing NORVELA_EMULATOR_DIR back at the fixture's folder makes the next read find 777
    // again.
    emutest::SetEnv("NORVELA_EMULATOR_DIR", dir.path().string());
    int32_t value = 0;
    ASSERT_EQ(v.getValue(3, &value), 0);
    EXPECT_EQ(value, 777);
}

// Each instance is named after its family's tag, so failures show which mouse failed.
INSTANTIATE_TEST_SUITE_P(Families, VdqDeviceTest, ::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                         [](const auto& info) { return std::string(Info(info.param).tag); });

// ---- what differs between the three --------------------------------------------------------

class VelkOnlyTest : public ::testing::Test {
protected:
    // Each Velk-only test starts with the mouse brought up. TearDown clears the reset callback in
    // case a test registered one.
    void SetUp() override { ASSERT_EQ(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0); }
    void TearDown() override {
        // Clearing here keeps the library from calling a probe whose test has already ended.
        Devices().Call(&VelkEntryPoints::Device_SetResetCallBack_Velk, nullptr, nullptr);
    }
    emutest::ScopedStateDir dir;
};

// The status word reads 0 for the basic mouse and 1 after the Strip variant is set. The basic
// mouse has no LED strip and accepts profile index 2.
TEST_F(VelkOnlyTest, StatusWordTellsTheVariantsApartAndTheStripHasTwoProfiles) {
    int32_t status = -1;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &status), 0);
    EXPECT_EQ(status, 0);
    uint8_t b0, b1, b2;
    EXPECT_NE(Devices().Call(&VelkEntryPoints::Devcie_Get_Uart_Led_Data_Velk, 0, &b0, &b1, &b2), 0)
        << "the basic mouse has no LED strip";
    EXPECT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Key_Mode_Velk, 2), 0);

    ASSERT_TRUE(emu::DeviceFiles(dir.path(), emu::Family::Velk).SetVariant(emu::Variant::Strip));
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &status), 0);
    EXPECT_EQ(status, 1);
    // In the Strip variant, layer 3 and recoil record 7 are refused while record 6 works, so it
    // has two layers and seven records. LED strip indexes 0..31 are accepted and 32 is refused.
    EXPECT_NE(Devices().Call(&VelkEntryPoints::Devcie_Set_Macro_Key_Velk, 3, 1, 0, 0, 0, 0), 0);
    uint8_t pattern[24];
    int32_t a, b, c, d, e;
    EXPECT_NE(Devices().Call(&VelkEntryPoints::Device_Get_Fire_Macro_Data_Velk, 7, pattern, &a, &b, &c, &d, &e), 0);
    EXPECT_EQ(Devices().Call(&VelkEntryPoints::Device_Get_Fire_Macro_Data_Velk, 6, pattern, &a, &b, &c, &d, &e), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Uart_Led_Data_Velk, 31, 1, 2, 3), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Get_Uart_Led_Data_Velk, 31, &b0, &b1, &b2), 0);
    EXPECT_EQ((std::array<int, 3>{b0, b1, b2}), (std::array<int, 3>{1, 2, 3}));
    EXPECT_NE(Devices().Call(&VelkEntryPoints::Devcie_Set_Uart_Led_Data_Velk, 32, 1, 2, 3), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Set_Uart_Led_Voice_Control_Velk, 9, 1, 0), 0);
    uint8_t level, on, test;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Get_Uart_Led_Voice_Control_Velk, &level, &on, &test), 0);
    EXPECT_EQ((std::array<int, 3>{level, on, test}), (std::array<int, 3>{9, 1, 0}));
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_LED_Power_Velk, 1), 0);
    int32_t power = -1;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Get_LED_Power_Velk, &power), 0);
    EXPECT_EQ(power, 1);
    uint8_t table[8] = {7, 6, 5, 4, 3, 2, 1, 0}, back[8] = {};
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Led_Mode_Data_Velk, table), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Get_Led_Mode_Data_Velk, back), 0);
    EXPECT_EQ(0, std::memcmp(table, back, 8));
}

// Writing the polling rate restarts the mouse, so init fails at once. The reset callback then
// arrives exactly once, with status 0 and from the library's thread. After that, init succeeds and
// the new rate reads back.
TEST_F(VelkOnlyTest, PollingRateWriteRestartsAndTheResetCallbackArrivesWithStatusZero) {
    emutest::CallbackProbe probe;
    // The program registers the reset callback right before the command that restarts.
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_SetResetCallBack_Velk, &emutest::CallbackProbe::Reset, &probe), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Report_Rate_Velk, 1), 0);
    EXPECT_NE(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0);
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Resets() == 1; }));
    {
        std::lock_guard<std::mutex> g(probe.mutex);
        EXPECT_EQ(probe.lastStatus, 0);
        EXPECT_NE(probe.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0);
    int32_t level = -1;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Get_Report_Rate_Velk, &level), 0);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(probe.Resets(), 1);
}

// With NORVELA_EMULATOR_RESTART_MS at "0", the restart can end before any callback is registered.
// WaitUntil makes sure the mouse is back before the probes are set.
TEST_F(VelkOnlyTest, ARestartOverBeforeTheCallbackIsRegisteredIsNotReported) {
    emutest::SetEnv("NORVELA_EMULATOR_RESTART_MS", "0");
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Report_Rate_Velk, 2), 0);
    ASSERT_TRUE(emutest::WaitUntil([] {
        return Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1) == 0;
    }));
    emutest::CallbackProbe probe;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_SetResetCallBack_Velk, &emutest::CallbackProbe::Reset, &probe), 0);
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, &emutest::CallbackProbe::Change, &probe), 0);
    // The library's thread reports a pending restart before a button press of the same round; the
    // press arriving alone shows that the past restart is not reported.
    ASSERT_TRUE(emu::PressButton(emu::DeviceFiles(dir.path(), emu::Family::Velk), emu::Button::Dpi));
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Changes() == 1; }));
    EXPECT_EQ(probe.Resets(), 0);
    // A restart that begins now is.
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Set_Report_Rate_Velk, 1), 0);
    ASSERT_TRUE(emutest::WaitUntil([&] { return probe.Resets() == 1; }));
    // Both callbacks are cleared here because the probe is local and TearDown clears only the
    // reset callback.
    Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, nullptr, nullptr);
    Devices().Call(&VelkEntryPoints::Device_SetResetCallBack_Velk, nullptr, nullptr);
}

// Velk's breath rate holds two values, a speed and a brightness, and a brightness of 0 must
// survive.
TEST_F(VelkOnlyTest, BreathRateCarriesSpeedAndBrightness) {
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Set_LED_Breath_Rate_Velk, 9, 0), 0);
    int32_t speed = -1, brightness = -1;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Get_LED_Breath_Rate_Velk, &speed, &brightness), 0);
    EXPECT_EQ(speed, 9);
    EXPECT_EQ(brightness, 0);
}

// Quill accepts combination groups 2 and 4 and refuses group 3. A random time of 10 is accepted
// and 256 is refused. For breath rate, a third argument of 1 is accepted and 2 is refused, and the
// getter takes that same third argument.
TEST(QuillOnlyTest, CombinationGroupsRandomTimeAndLightingKind) {
    emutest::ScopedStateDir dir;
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Devcie_Set_Combo_Key_Quill, 2, 0x07, 0xD1, 0xF0, 0x18), 0);
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Devcie_Set_Combo_Key_Quill, 4, 0x0E, 0, 0, 0), 0);
    EXPECT_NE(Devices().Call(&QuillEntryPoints::Devcie_Set_Combo_Key_Quill, 3, 1, 1, 1, 1), 0);
    uint8_t b[4] = {};
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Devcie_Get_Combo_Key_Quill, 2, &b[0], &b[1], &b[2], &b[3]), 0);
    EXPECT_EQ((std::array<int, 4>{b[0], b[1], b[2], b[3]}), (std::array<int, 4>{0x07, 0xD1, 0xF0, 0x18}));
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Devcie_Get_Combo_Key_Quill, 4, &b[0], &b[1], &b[2], &b[3]), 0);
    EXPECT_EQ(b[0], 0x0E);

    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_Set_Increased_Random_Time, 10), 0);
    int32_t time = 0;
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_Get_Increased_Random_Time, &time), 0);
    EXPECT_EQ(time, 10);
    EXPECT_NE(Devices().Call(&QuillEntryPoints::Device_Set_Increased_Random_Time, 256), 0);

    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_Set_LED_Breath_Rate_Quill, 5, 1, 1), 0);
    EXPECT_NE(Devices().Call(&QuillEntryPoints::Device_Set_LED_Breath_Rate_Quill, 5, 1, 2), 0);
    int32_t speed = 0, brightness = 0;
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_Get_LED_Breath_Rate_Quill, &speed, &brightness, 1), 0);
    EXPECT_EQ(speed, 5);
    EXPECT_EQ(brightness, 1);
}

// Dorn's breath rate is a single speed value. 6 is accepted and 300 is refused.
TEST(DornOnlyTest, BreathRateIsTheSpeedAlone) {
    emutest::ScopedStateDir dir;
    ASSERT_EQ(Devices().Call(&DornEntryPoints::Device_Set_LED_Breath_Rate_Dorn, 6), 0);
    int32_t speed = 0;
    ASSERT_EQ(Devices().Call(&DornEntryPoints::Device_Get_LED_Breath_Rate_Dorn, &speed), 0);
    EXPECT_EQ(speed, 6);
    EXPECT_NE(Devices().Call(&DornEntryPoints::Device_Set_LED_Breath_Rate_Dorn, 300), 0);
}

}  // namespace
