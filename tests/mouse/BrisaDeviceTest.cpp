// The Brisa and Brisa_Driver models and their library layer against the two emulated mice,
// through the program's library manager. Edits go to the library's working copy; the emulated
// device's memory is compared byte for byte before and after the commit.
#include "tests/support/HugeFile.h"
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "mouse/BrisaDevice.h"
#include "mouse/PointerSettings.h"
#include "platform/PointerSystem.h"
#include "tests/emulator/EmulatorTestSupport.h"
#include "tests/mouse/ImageDiff.h"

namespace {

namespace emu = halvren::emu;
namespace b = halvren::emu::brisa;
namespace fs = std::filesystem;
using namespace halvren::mouse;
using halvren::device::Family;

using mousetest::ChangedBytes;

// Button count handed to the session; the connect test expects each of the two key tables to hold
// this many entries.
constexpr int kBrisaButtons = 9;

// Converts by integer value, so it relies on both Family enums numbering their families alike.
emu::Family Emu(Family f) { return static_cast<emu::Family>(static_cast<int>(f)); }

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes through a temporary stream opened for output without append, so an existing file is
// truncated.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Fixture parameterised by family. It keeps both models, but only the one matching the family is
// used; Driver() picks the connect, command and write overloads for it. The session points at the
// library folder for default images and at a macro folder under the state directory that SetUp
// does not create.
class BrisaDeviceTest : public ::testing::TestWithParam<Family> {
 public:
  void SetUp() override {
    ASSERT_TRUE(emutest::Devices().IsLoaded(family())) << "no emulated library in " << emutest::LibraryFolder();
    macroFolder_ = state_.path() / "macros";
    session_.buttonCount = kBrisaButtons;
    session_.programFolder = emutest::LibraryFolder();
    session_.macroFolder = macroFolder_;
    session_.pointer = &pointer_;
    session_.pointerSystem = &pointerSystem_;
    session_.connected = true;
  }
  // Clears the injected faults, then waits until the library opens again with the session's host
  // bytes.
  void TearDown() override {
    emu::StoreFaults(Files(), {});
    emutest::WaitUntil([&] { return library_.Open(session_.hostBytes) == 0; });
  }

  Family family() const { return GetParam(); }
  bool Driver() const { return family() == Family::Brisa_Driver; }
  emu::DeviceFiles Files() const { return emu::DeviceFiles(state_.path(), Emu(family())); }
  emu::Image DeviceImage() const { return Files().Load(); }
  // Makes the library entry named by entry plus the family's suffix return result, with count
  // giving how many calls the fault covers.
  void Fail(const std::string& entry, long count, std::int32_t result = -1) {
    emu::FaultSet faults;
    faults.fails.push_back({entry + std::string(halvren::device::Info(family()).suffix), result, count});
    ASSERT_TRUE(emu::StoreFaults(Files(), faults));
  }

  // Connects into `common` (the family's model) and answers the outcome.
  BrisaConnectOutcome Connect() {
    return Driver() ? ConnectBrisaDriver(driver_, library_, session_).outcome
                    : ConnectBrisa(brisa_, library_, session_).outcome;
  }
  // BrisaDeviceModel binds to the base reference directly, so callers see the shared fields of
  // whichever model is active.
  BrisaCommonModel& Common() { return Driver() ? static_cast<BrisaCommonModel&>(driver_) : brisa_; }
  BrisaCommandOutcome Run(BrisaCommand command) {
    return Driver() ? RunBrisaDriverCommand(static_cast<int>(command), driver_, library_, session_)
                    : RunBrisaCommand(static_cast<int>(command), brisa_, library_, session_);
  }
  bool Sensitivity() { return Driver() ? WriteSensitivity(driver_, library_) : WriteSensitivity(brisa_, library_); }

  emutest::ScopedStateDir state_{150};
  BrisaLibrary library_{emutest::Devices(), GetParam()};
  BrisaSession session_;
  BrisaDeviceModel brisa_;
  BrisaDriverDeviceModel driver_;
  PointerSettings pointer_;
  platform::InMemoryPointerSystem pointerSystem_;
  fs::path macroFolder_;
};

// ---- connect ---------------------------------------------------------------------------------------

TEST_P(BrisaDeviceTest, ConnectFillsTheModelFromTheDevice) {
  const emu::Image im = DeviceImage();
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  const BrisaCommonModel& m = Common();
  // Each scalar field of the model mirrors one byte of the device image, at the offset named by
  // b::.
  EXPECT_EQ(m.profileIndex, im[b::kKeyMode]);
  EXPECT_EQ(m.cpiCount, im[b::kCpiCount]);
  EXPECT_EQ(m.cpiGear, im[b::kCpiCurrent]);
  EXPECT_EQ(m.fireCount, im[b::kFireCount]);
  EXPECT_EQ(m.fireTime, im[b::kFireTime]);
  for (int i = 0; i < kBrisaStages; ++i) {
    const BrisaCpiStage& s = m.cpiStages[static_cast<std::size_t>(i)];
    // Stage i's value is 16 bits at kStageValue + 2i, and its colour is three bytes at kStageColor
    // + 3i; for stage 2 that means offsets +4 and +6.
    EXPECT_EQ(s.value, emu::Get16(im, b::kStageValue + 2 * static_cast<std::size_t>(i))) << "stage " << i;
    const std::size_t c = b::kStageColor + 3 * static_cast<std::size_t>(i);
    EXPECT_EQ((std::array<int, 3>{s.red, s.green, s.blue}), (std::array<int, 3>{im[c], im[c + 1], im[c + 2]}));
  }
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(m.keyTables[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kBrisaButtons));
    // The two key tables are compared entry by entry: each entry's three bytes come from
    // KeyEntryAt, and its buttonIndex must equal its position k.
    for (int k = 0; k < kBrisaButtons; ++k) {
      const std::size_t at = emu::KeyEntryAt(Emu(family()), t, k);
      const auto& e = m.keyTables[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      EXPECT_EQ((std::array<int, 4>{e.type, e.param1, e.param2, static_cast<int>(e.buttonIndex)}),
                (std::array<int, 4>{im[at], im[at + 1], im[at + 2], k}))
          << "table " << t << " button " << k;
    }
  }
  // A third table exists but connect leaves it empty.
  EXPECT_TRUE(m.keyTables[2].empty());
  EXPECT_FALSE(m.macros.empty()) << "the factory device holds two macros";
  if (!m.macros.empty()) {
    EXPECT_EQ(m.macros[0].macroId, 0x121);
  }
  if (Driver()) {
    // Brisa_Driver takes its host bytes from the session rather than from the image.
    EXPECT_EQ(driver_.driverLedCpiData, session_.hostBytes);
  } else {
    EXPECT_EQ(brisa_.ledOff, im[b::kLedOff]);
    EXPECT_EQ(brisa_.ledBrightness, im[b::kLedBright]);
    EXPECT_EQ(brisa_.ledMode, im[b::kLedMode]);
    EXPECT_EQ(brisa_.ledSpeed, im[b::kLedSpeed]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(brisa_.specialKeys[static_cast<std::size_t>(i)], im[b::kSpecialKeys + static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(brisa_.pressTypes[static_cast<std::size_t>(i)], im[b::kPressTypes + static_cast<std::size_t>(i)]);
    ASSERT_EQ(brisa_.fireMacros.size(), static_cast<std::size_t>(kBrisaRecoilRecords));
    for (int r = 0; r < kBrisaRecoilRecords; ++r) {
      // Fire record r starts at kFire + r·kFireBytes; the macro is its first three bytes, yAxis is
      // at +6, and the buffer starts at +8.
      const std::size_t at = b::kFire + b::kFireBytes * static_cast<std::size_t>(r);
      const BrisaFireRecord& rec = brisa_.fireMacros[static_cast<std::size_t>(r)];
      EXPECT_EQ(rec.macro, (std::array<std::uint8_t, 3>{im[at], im[at + 1], im[at + 2]})) << "record " << r;
      EXPECT_EQ(rec.yAxis, im[at + 6]);
      EXPECT_TRUE(std::equal(rec.buffer.begin(), rec.buffer.end(), im.begin() + static_cast<long>(at + 8)));
    }
  }
}

TEST_P(BrisaDeviceTest, AnAbsentDeviceLeavesTheModelAsItWas) {
  ASSERT_TRUE(Files().SetPlugged(false));
  // 77 is only a marker; it must still be there after the failed connect.
  Common().fireTime = 77;
  EXPECT_EQ(Connect(), BrisaConnectOutcome::NotPresent);
  EXPECT_EQ(Common().fireTime, 77);
}

// ---- edits: the working copy, then the commit ------------------------------------------------------

struct EditCase {
  const char* name;
  bool brisaOnly;
  // Edits the model and sends the group to the library; answers the operation's result.
  std::function<bool(BrisaDeviceTest&, BrisaCommonModel&, BrisaDeviceModel&, const BrisaLibrary&)> edit;
  std::function<std::set<std::size_t>(Family)> bytes;  // device bytes the commit changes
};

class BrisaEditTest : public BrisaDeviceTest {
 public:
  static const std::vector<EditCase>& Cases();
};

// Builds the offsets from..from+n-1; when n is 0 the set is empty.
std::set<std::size_t> Span(std::size_t from, std::size_t n) {
  std::set<std::size_t> s;
  for (std::size_t i = 0; i < n; ++i) s.insert(from + i);
  return s;
}

const std::vector<EditCase>& BrisaEditTest::Cases() {
  static const std::vector<EditCase> cases = {
      {"stage 3 value and colour", false,
       [](BrisaDeviceTest& t, BrisaCommonModel& m, BrisaDeviceModel&, const BrisaLibrary&) {
         // Stage 3 is index 2, so the commit may touch only its two value bytes at kStageValue + 4
         // and its three colour bytes at kStageColor + 6.
         m.cpiStages[2] = {0x11, 0x22, 0x33, 0x0456};  // blue, green, red, value
         return t.Sensitivity();
       },
       [](Family) {
         std::set<std::size_t> s = Span(b::kStageValue + 4, 2);
         for (std::size_t i : Span(b::kStageColor + 6, 3)) s.insert(i);
         return s;
       }},
      {"two stages, the second current", false,
       [](BrisaDeviceTest& t, BrisaCommonModel& m, BrisaDeviceModel&, const BrisaLibrary&) {
         m.cpiCount = 2;
         m.cpiGear = 1;
         // On Brisa_Driver the current stage also lives in host byte b0, so the expected set adds
         // kHostBytes for that family only.
         t.driver_.driverLedCpiData.bytes[0] = 1;
         return t.Sensitivity();
       },
       [](Family f) {
         std::set<std::size_t> s{b::kCpiCount, b::kCpiCurrent};
         if (f == Family::Brisa_Driver) s.insert(b::kHostBytes);
         return s;
       }},
      {"button 4 of table 1", false,
       [](BrisaDeviceTest&, BrisaCommonModel& m, BrisaDeviceModel&, const BrisaLibrary& lib) {
         // Table 1, button 4 is index 3; only the three bytes of that entry may change.
         m.keyTables[1][3].type = 0x02;
         m.keyTables[1][3].param1 = 0x00;
         m.keyTables[1][3].param2 = 0x1D;  // the key Z
         return WriteButtonTables(m, lib, kBrisaButtons);
       },
       [](Family f) { return Span(emu::KeyEntryAt(Emu(f), 1, 3), 3); }},
      {"continuous rapid fire, time 200", false,
       [](BrisaDeviceTest&, BrisaCommonModel& m, BrisaDeviceModel&, const BrisaLibrary& lib) {
         m.fireCount = kBrisaContinuousFire;
         m.fireTime = 200;
         return WriteRapidFire(m, lib);
       },
       [](Family) { return std::set<std::size_t>{b::kFireCount, b::kFireTime}; }},
      {"second profile", false,
       [](BrisaDeviceTest&, BrisaCommonModel& m, BrisaDeviceModel&, const BrisaLibrary& lib) {
         // profileIndex maps to the kKeyMode byte, as the connect test shows.
         m.profileIndex = 1;
         return WriteProfile(m, lib);
       },
       [](Family) { return std::set<std::size_t>{b::kKeyMode}; }},
      {"lighting off, half, sport, speed 9, special keys", true,
       [](BrisaDeviceTest&, BrisaCommonModel&, BrisaDeviceModel& m, const BrisaLibrary& lib) {
         m.ledOff = 1;
         m.ledBrightness = 0;
         m.ledMode = kBrisaLedRandomSport;
         m.ledSpeed = 9;
         m.specialKeys = {1, 0, 1, 1};
         return WriteLighting(m, lib);
       },
       [](Family) { return Span(b::kLedOff, 8); }},
      {"press types", true,
       [](BrisaDeviceTest&, BrisaCommonModel&, BrisaDeviceModel& m, const BrisaLibrary& lib) {
         m.pressTypes = {1, 1, 1};
         return WritePressTypes(m, lib);
       },
       [](Family) { return Span(b::kPressTypes, 3); }},
  };
  return cases;
}

// All cases run on one fixture. The device is reconnected before each edit, so the model starts
// from whatever earlier commits left on the device.
TEST_P(BrisaEditTest, EachEditReachesTheDeviceOnlyWithTheCommit) {
  for (const EditCase& c : Cases()) {
    if (c.brisaOnly && Driver()) continue;
    SCOPED_TRACE(c.name);
    // Brisa_Driver's current stage is its host byte b0: the one the device has.
    session_.hostBytes.bytes[0] = DeviceImage()[b::kCpiCurrent];
    // Connecting only after b0 is set makes the model's current stage agree with the device, so
    // the edit under test is the only difference.
    ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
    const emu::Image before = DeviceImage();
    // Make sure the edit really changes something before it is judged.
    ASSERT_TRUE(c.edit(*this, Common(), brisa_, library_));
    // The write functions only fill the library's working copy; the device image must stay the
    // same until Commit.
    EXPECT_EQ(ChangedBytes(before, DeviceImage()), std::set<std::size_t>{}) << "reached the device before the commit";
    const BrisaCommandOutcome out = Run(BrisaCommand::Commit);
    EXPECT_TRUE(out.known);
    EXPECT_TRUE(out.succeeded);
    std::set<std::size_t> expected = c.bytes(family());
    std::set<std::size_t> changed = ChangedBytes(before, DeviceImage());
    // Brisa_Driver's commit also sends its four host bytes; they are judged in their own test.
    if (Driver()) {
      // Host bytes that a case does not expect are dropped from the changed set, so their
      // differences are not counted here.
      for (std::size_t i = 0; i < 4; ++i) {
        if (!expected.count(b::kHostBytes + i)) changed.erase(b::kHostBytes + i);
      }
    }
    // Bytes that already held the new value do not change; every change must be expected.
    for (std::size_t at : changed) EXPECT_TRUE(expected.count(at)) << "unexpected byte 0x" << std::hex << at;
    EXPECT_FALSE(changed.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Families, BrisaEditTest, ::testing::Values(Family::Brisa, Family::Brisa_Driver),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param).tag); });

TEST_P(BrisaDeviceTest, AFailedCommitLeavesTheDeviceAsItWas) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  // The fire-time edit gives the commit something to send, so its failure can be seen.
  Common().fireTime = 3;
  ASSERT_TRUE(WriteRapidFire(Common(), library_));
  const emu::Image before = DeviceImage();
  // Only the first WriteMCUDevice call fails, and that is the commit's write.
  Fail("WriteMCUDevice", 1);
  const BrisaCommandOutcome out = Run(BrisaCommand::Commit);
  EXPECT_TRUE(out.known);
  EXPECT_FALSE(out.succeeded);
  EXPECT_FALSE(out.hostBytes.has_value());
  EXPECT_EQ(ChangedBytes(before, DeviceImage()), std::set<std::size_t>{});
  EXPECT_FALSE(fs::exists(macroFolder_ / kDriverSideFileName)) << "no side file for a write that failed";
}

TEST_P(BrisaDeviceTest, SensitivityStopsAtTheFirstFailureAndButtonsAreAllSent) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  // A stage value refused: the colours after it are never sent.
  Fail("Device_Set_CPI_Value", 1);
  // Every stage's red is set to 0x5A. With the first value write refused, the colour read back for
  // stage 1 must not be 0x5A, which shows the sequence stopped.
  for (auto& s : Common().cpiStages) s.red = 0x5A;
  EXPECT_FALSE(Sensitivity());
  std::int32_t r = 0, g = 0, bl = 0;
  ASSERT_EQ(library_.GetCpiRgb(&r, &g, &bl, 1), 0);
  EXPECT_NE(r, 0x5A) << "stage 1's colour comes after its refused value";

  // One button refused: every other entry of both tables still reaches the working copy.
  Fail("Device_Set_Pro_File_Data", 1);
  for (auto& t : {0, 1}) {
    for (auto& e : Common().keyTables[static_cast<std::size_t>(t)]) e = {0x02, 0x00, 0x04, 0, e.buttonIndex};
  }
  EXPECT_FALSE(WriteButtonTables(Common(), library_, kBrisaButtons));
  int written = 0;
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < kBrisaButtons; ++k) {
      std::uint8_t x = 0, y = 0, z = 0;
      ASSERT_EQ(library_.GetKey(t, k, &x, &y, &z), 0);
      written += (x == 0x02 && z == 0x04) ? 1 : 0;
    }
  }
  // Unlike the sensitivity write, the button writer carries on past a refusal: 2 × 9 entries minus
  // the one refused gives 17.
  EXPECT_EQ(written, 2 * kBrisaButtons - 1);
}

// ---- the host bytes and the side file (Brisa_Driver) -----------------------------------------------

using BrisaDriverTest = BrisaDeviceTest;

TEST_P(BrisaDriverTest, CommitSendsTheHostBytesAndRewritesTheSideFile) {
  // These are the defaults the side-file test expects when no file exists; the connect must not
  // write the side file.
  session_.hostBytes.bytes = {0x01, 0x02, 0xFF, 0x04};
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  EXPECT_FALSE(fs::exists(macroFolder_ / kDriverSideFileName));
  // Stage 3 checked with its slider at 40, effect "random sport", lighting off.
  driver_.driverLedCpiData.bytes[0] = 2;
  driver_.driverLedCpiData.bytes[3] = 40;
  // SetEffect then SetLightingOff turn b1 = 0x02 into 0x0C; per the LED-byte cases, bits 0–2 hold
  // the effect and bit 3 is the off flag.
  driver_.driverLedCpiData.SetEffect(kBrisaLedRandomSport);
  driver_.driverLedCpiData.SetLightingOff(true);
  const BrisaCommandOutcome out = Run(BrisaCommand::Commit);
  ASSERT_TRUE(out.succeeded);
  const emu::Image im = DeviceImage();
  EXPECT_EQ((std::vector<std::uint8_t>(im.begin() + b::kHostBytes, im.begin() + b::kHostBytes + 4)),
            (std::vector<std::uint8_t>{0x02, 0x0C, 0xFF, 40}));
  // The same four bytes go to the device at kHostBytes and into the side file in the macro folder.
  EXPECT_EQ(FileBytes(macroFolder_ / kDriverSideFileName), (std::vector<std::uint8_t>{0x02, 0x0C, 0xFF, 40}));
  ASSERT_TRUE(out.hostBytes.has_value());
  EXPECT_EQ(*out.hostBytes, driver_.driverLedCpiData);
}

TEST_P(BrisaDriverTest, NothingIsSentOrSavedWhileNotConnected) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  // Disconnecting after a successful connect checks that the commands look at the session's
  // connected flag, not just the library state.
  session_.connected = false;
  driver_.driverLedCpiData.bytes[3] = 99;
  const emu::Image before = DeviceImage();
  EXPECT_FALSE(Run(BrisaCommand::Commit).succeeded);
  session_.imagePath = state_.path() / "never.bin";
  EXPECT_FALSE(Run(BrisaCommand::SaveImage).succeeded);
  EXPECT_FALSE(fs::exists(session_.imagePath));
  EXPECT_EQ(ChangedBytes(before, DeviceImage()), std::set<std::size_t>{});
  EXPECT_FALSE(fs::exists(macroFolder_ / kDriverSideFileName));
}

INSTANTIATE_TEST_SUITE_P(Driver, BrisaDriverTest, ::testing::Values(Family::Brisa_Driver),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param).tag); });

TEST(BrisaSideFile, IsReadFromTheMacroFolderThenTheProgramFolderElseDefaults) {
  emutest::ScopedStateDir state;
  const fs::path macros = state.path() / "macros";
  const fs::path program = state.path() / "program";
  fs::create_directories(macros);
  fs::create_directories(program);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> inMacros;   // empty: no file
    std::vector<std::uint8_t> inProgram;
    std::array<std::uint8_t, 4> expected;
  };
  // The macro folder is read first, then the program folder, then the defaults. A two-byte file is
  // treated as no file, so with no program copy the defaults are used.
  const std::vector<Case> cases = {
      {"macro folder first", {0x03, 0x0E, 0x10, 0x20}, {0x05, 0x05, 0x05, 0x05}, {0x03, 0x0E, 0x10, 0x20}},
      {"program folder copy", {}, {0x05, 0x06, 0x07, 0x08}, {0x05, 0x06, 0x07, 0x08}},
      {"neither: defaults", {}, {}, {0x01, 0x02, 0xFF, 0x04}},
      {"a short file counts as none", {0x03, 0x0E}, {}, {0x01, 0x02, 0xFF, 0x04}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(macros / kDriverSideFileName);
    fs::remove(program / kDriverSideFileName);
    if (!c.inMacros.empty()) WriteBytes(macros / kDriverSideFileName, c.inMacros);
    if (!c.inProgram.empty()) WriteBytes(program / kDriverSideFileName, c.inProgram);
    EXPECT_EQ(ReadDriverSideFile(macros, program).bytes, c.expected);
  }
  // A huge (sparse) side file counts as none and is not read.
  WriteBytes(program / kDriverSideFileName, {0x05, 0x06, 0x07, 0x08});
  // resize_file extends the empty file sparsely, so it is huge on paper without its data being
  // written. It must be treated as absent, which makes the program folder's copy win.
  std::ofstream(macros / kDriverSideFileName, std::ios::binary).close();
  fs::resize_file(macros / kDriverSideFileName, halvren::testsupport::kHugeFileBytes);
  EXPECT_EQ(ReadDriverSideFile(macros, program).bytes, (std::array<std::uint8_t, 4>{0x05, 0x06, 0x07, 0x08}));
  fs::remove(macros / kDriverSideFileName);
  // Written whole into the macro folder, which is made when it is missing; nothing is left beside it.
  const fs::path fresh = state.path() / "new" / "macros";
  // The new/macros path does not exist yet, so the write has to create it. Afterwards the folder
  // must hold only the side file, with no temporary file left behind.
  ASSERT_TRUE(WriteDriverSideFile(fresh, DriverLedCpiData{{0x02, 0x0C, 0xFF, 0x28}}));
  EXPECT_EQ(FileBytes(fresh / kDriverSideFileName), (std::vector<std::uint8_t>{0x02, 0x0C, 0xFF, 0x28}));
  EXPECT_EQ(std::distance(fs::directory_iterator(fresh), fs::directory_iterator()), 1);
}

TEST(BrisaLedBytes, EffectAndLightingBitsOfB1) {
  struct Case {
    std::uint8_t b1;
    int effect;   // 0: keep
    int off;      // -1 keep, 0 on, 1 off
    std::uint8_t expected;
  };
  // Effect 0 skips SetEffect and off -1 skips SetLightingOff; the effect is applied before the
  // flag. For example, 0xF1 with effect DpiBreath and the flag cleared gives 0xF5: the high nibble
  // is kept and the low three bits are replaced.
  const Case cases[] = {
      {0x0B, kBrisaLedRandomSport, -1, 0x0C},  // effect bits replaced, bit 3 kept
      {0x0C, 0, 1, 0x0C},                      // already off
      {0x0C, 0, 0, 0x04},
      {0x02, kBrisaLedOff, 1, 0x0F},
      {0xF1, kBrisaLedDpiBreath, 0, 0xF5},     // bits above 3 are kept
  };
  for (const Case& c : cases) {
    DriverLedCpiData d{{0, c.b1, 0xFF, 0}};
    if (c.effect != 0) d.SetEffect(c.effect);
    if (c.off >= 0) d.SetLightingOff(c.off == 1);
    EXPECT_EQ(d.bytes[1], c.expected) << std::hex << int(c.b1);
  }
}

// ---- images ---------------------------------------------------------------------------------------

TEST_P(BrisaDeviceTest, SavedImageIsTheDevicesImageWithTheHostBytes) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  driver_.driverLedCpiData.bytes = {0x03, 0x0A, 0xFF, 0x33};
  session_.imagePath = state_.path() / "saved.bin";
  const BrisaCommandOutcome out = Run(BrisaCommand::SaveImage);
  ASSERT_TRUE(out.succeeded) << static_cast<int>(out.image->status);
  // Saving only reads the device, so imageWritten stays false.
  EXPECT_FALSE(out.imageWritten);
  const std::vector<std::uint8_t> file = FileBytes(session_.imagePath);
  std::vector<std::uint8_t> device = DeviceImage();
  // The saved file is 40960 bytes for Brisa_Driver and 2048 for Brisa. For Brisa_Driver, its four
  // host bytes come from the model rather than from the device.
  ASSERT_EQ(file.size(), Driver() ? 40960u : 2048u);
  if (Driver()) {
    for (std::size_t i = 0; i < 4; ++i) device[b::kHostBytes + i] = driver_.driverLedCpiData.bytes[i];
  }
  EXPECT_EQ(file, device);
}

TEST_P(BrisaDeviceTest, ImportWritesTheFileAndTheDeviceIsReadAgain) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  // An image of the device with another fire time (and, for Brisa_Driver, other host bytes).
  emu::Image image = DeviceImage();
  // A changed fire time of 123 is the marker that shows the device was read again after the
  // import.
  image[b::kFireTime] = 123;
  if (Driver()) {
    for (std::size_t i = 0; i < 4; ++i) image[b::kHostBytes + i] = static_cast<std::uint8_t>(0x21 + i);
  }
  emu::Seal(Emu(family()), image);
  session_.imagePath = state_.path() / "import.bin";
  WriteBytes(session_.imagePath, image);
  const BrisaCommandOutcome out = Run(BrisaCommand::ImportImage);
  ASSERT_TRUE(out.succeeded);
  EXPECT_TRUE(out.imageWritten);
  // The library must be reopened after an image write before the next connect can read the device.
  ASSERT_TRUE(ReopenAfterImageWrite(library_, session_));
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  EXPECT_EQ(Common().fireTime, 123);
  if (Driver()) {
    ASSERT_TRUE(out.hostBytes.has_value());
    EXPECT_EQ(out.hostBytes->bytes, (std::array<std::uint8_t, 4>{0x21, 0x22, 0x23, 0x24}));
    // The host bytes from the imported image are returned and also written to the side file.
    EXPECT_EQ(FileBytes(macroFolder_ / kDriverSideFileName), (std::vector<std::uint8_t>{0x21, 0x22, 0x23, 0x24}));
  }
}

TEST_P(BrisaDeviceTest, RestoreResetsThePointerAndWritesTheDefaultImage) {
  ASSERT_EQ(Connect(), BrisaConnectOutcome::Connected);
  // Committing a non-default fire time first means the restore has to change the device before it
  // can match the default image.
  Common().fireTime = 250;
  ASSERT_TRUE(WriteRapidFire(Common(), library_));
  ASSERT_TRUE(Run(BrisaCommand::Commit).succeeded);
  // Setting wheelLines to 1 makes the pointer reset visible.
  pointerSystem_.wheelLines = 1;
  const BrisaCommandOutcome out = Run(BrisaCommand::RestoreProfile2);
  ASSERT_TRUE(out.succeeded);
  EXPECT_EQ(out.image->path, emutest::LibraryFolder() / (Driver() ? "Driver_VLDXBrisaData_Cfg2.bin" : "VLDXBrisaData_Cfg2.bin"));
  EXPECT_EQ(pointerSystem_.wheelLines, kDefaultWheelLines) << "pointer settings back to their defaults";
  // Brisa_Driver is opened again with the host bytes of the restored image, as its page does.
  if (Driver()) {
    ASSERT_TRUE(out.hostBytes.has_value());
    // The session is reopened with the restored image's host bytes, so TearDown and the reopen
    // below use the same ones.
    session_.hostBytes = *out.hostBytes;
  }
  ASSERT_TRUE(emutest::WaitUntil([&] { return library_.Open(session_.hostBytes) == 0; }));
  const std::vector<std::uint8_t> cfg2 = FileBytes(out.image->path);
  std::vector<std::uint8_t> device = DeviceImage();
  // After the restore, the device must match the profile-2 default image from the program folder
  // byte for byte.
  EXPECT_EQ(ChangedBytes(cfg2, device), std::set<std::size_t>{});
}

// ---- recovery of an unusable configuration ------------------------------------------------------------

TEST_P(BrisaDeviceTest, UnusableSettingsGetTheDefaultImageOnceAndTheDeviceIsRead) {
  ASSERT_TRUE(emu::CorruptConfiguration(Files()));
  const BrisaConnectResult r = Driver() ? ConnectBrisaDriver(driver_, library_, session_)
                                        : ConnectBrisa(brisa_, library_, session_);
  EXPECT_EQ(r.outcome, BrisaConnectOutcome::Connected);
  // One default image is written, after which the configuration is usable and the connect goes on
  // to read the device.
  EXPECT_EQ(r.restores, 1);
  EXPECT_EQ(Common().keyTables[0].size(), static_cast<std::size_t>(kBrisaButtons));
  if (Driver()) {
    ASSERT_TRUE(r.hostBytes.has_value());
    // On Brisa_Driver the recovery also writes a four-byte side file.
    EXPECT_EQ(FileBytes(macroFolder_ / kDriverSideFileName).size(), 4u);
  }
}

TEST_P(BrisaDeviceTest, SettingsThatStayUnusableEndTheRecoveryAfterItsLimit) {
  // The device keeps answering "unusable" whatever image it gets.
  Fail("ReadMCUDevice", 0, static_cast<std::int32_t>(0x8000FFFFu));
  struct Case {
    int before;
    int restores;
  };
  // The fourth connect argument counts restores already made, so the restores in one connect plus
  // it never exceed kBrisaRecoveryLimit. For example, starting from 1 allows limit − 1 more, and
  // starting at the limit allows none.
  for (const Case c : {Case{0, kBrisaRecoveryLimit}, Case{1, kBrisaRecoveryLimit - 1}, Case{kBrisaRecoveryLimit, 0}}) {
    SCOPED_TRACE(c.before);
    const BrisaConnectResult r = Driver() ? ConnectBrisaDriver(driver_, library_, session_, c.before)
                                          : ConnectBrisa(brisa_, library_, session_, c.before);
    EXPECT_EQ(r.outcome, BrisaConnectOutcome::GaveUp);
    EXPECT_EQ(r.restores, c.restores);
  }
}

TEST_P(BrisaDeviceTest, AMissingDefaultImageEndsTheRecoveryAndSaysWhy) {
  ASSERT_TRUE(emu::CorruptConfiguration(Files()));
  // The program folder is pointed at a path that is never created, so no default image can be
  // read.
  session_.programFolder = state_.path() / "empty";
  const BrisaConnectResult r = Driver() ? ConnectBrisaDriver(driver_, library_, session_)
                                        : ConnectBrisa(brisa_, library_, session_);
  EXPECT_EQ(r.outcome, BrisaConnectOutcome::RecoveryFailed);
  ASSERT_TRUE(r.image.has_value());
  // The result carries the image status, which explains why the recovery failed.
  EXPECT_EQ(r.image->status, ImageStatus::FileUnreadable);
}

INSTANTIATE_TEST_SUITE_P(Families, BrisaDeviceTest, ::testing::Values(Family::Brisa, Family::Brisa_Driver),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param).tag); });

}  // namespace
