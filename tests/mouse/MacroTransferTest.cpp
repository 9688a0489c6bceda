// Library macros kept in step with the emulated devices: a changed, renamed or deleted macro on
// the device, the ids the device gives afterwards, and the button assignments of every profile
// that follow them. What the device holds is read back through the device library.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/NameBuffer.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"
#include "macro/MacroTransfer.h"
#include "mouse/MacroDevicePorts.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/VelkDevice.h"
#include "tests/emulator/EmulatorTestSupport.h"
#include "tests/mouse/RecordingDevice.h"

namespace {

namespace mc = halvren::macro;
namespace dev = halvren::device;
using namespace halvren::mouse;
using halvren::keys::ButtonAssignment;
using mousetest::RecordingDevice;

// Number of buttons per profile, used for the session and for the checks that walk every entry of
// the model's key tables.
constexpr int kButtons = 10;

// Velk data of a macro that presses and releases `key` `times` times (FD 01 ... FC 00).
std::vector<std::uint8_t> KeyMacro(std::uint8_t key, int times) {
  // Each pass appends four bytes, so the macro is 4 + 4 * times bytes long. For example,
  // KeyMacro(0x04, 3) is 16 bytes, and a larger `times` gives the longer macros the length tests
  // need.
  std::vector<std::uint8_t> d = {0xFD, 0x01};
  for (int i = 0; i < times; ++i) d.insert(d.end(), {0x82, key, 0x02, key});
  d.insert(d.end(), {0xFC, 0x00});
  return d;
}

// Splits the id into two bytes, high byte first: id 0x0102 gives param1 0x01 and param2 0x02.
// DevicePlays joins them back with p1 << 8 | p2.
ButtonAssignment MacroKey(std::int32_t id, std::uint32_t button) {
  ButtonAssignment a;
  a.type = halvren::keys::fn4::kMacro;
  a.param1 = static_cast<std::uint8_t>(id >> 8);
  a.param2 = static_cast<std::uint8_t>(id & 0xFF);
  a.param3 = 0;
  a.buttonIndex = button;
  return a;
}

class VelkMacroTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // library_ talks to the emulated device directly, while device_ wraps it and logs each entry
    // point call. Checks that read through library_ therefore never show up in device_->calls.
    library_ = LibraryMouseDevice(emutest::Devices(), dev::Family::Velk);
    ASSERT_NE(library_, nullptr);
    ASSERT_TRUE(emutest::Devices().IsLoaded(dev::Family::Velk));
    device_ = std::make_unique<RecordingDevice>(*library_);
    port_ = std::make_unique<MouseMacroPort>(*device_);
    session_.buttonCount = kButtons;
    session_.programFolder = emutest::LibraryFolder();
    session_.pointer = &pointer_;
    session_.pointerSystem = &pointerSystem_;
    model_ = EmptyModel(dev::Family::Velk);
    // model_ takes what the connection reads; ReadMacros is called again after the append below so
    // that model_.macros includes the third macro.
    ASSERT_EQ(ConnectMouseDevice(model_, *device_, session_).outcome, ConnectOutcome::Connected);
    // The factory macros "Copy" and "Triple click" and a third one of our own.
    MouseMacroPort port(*device_);
    // A return of 0 is success. The extra macro gives a third id, so that moves and renumbering
    // can be seen past the first two.
    ASSERT_EQ(port.Append(L"Third", KeyMacro(0x06, 1)), 0);
    ASSERT_TRUE(ReadMacros(model_, *device_));
    ASSERT_EQ(model_.macros.size(), 3u);
    // The library holds the same three; every one is on the device.
    for (const auto& m : model_.macros) {
      // Copies start unlinked (id -1), so the assertion below proves that LinkLibraryToDevice set
      // every id itself.
      auto r = std::make_unique<mc::MacroRecord>(m);
      r->macroId = -1;
      lib_.records.push_back(std::move(r));
    }
    mc::LinkLibraryToDevice(lib_, model_.macros);
    for (const auto& r : lib_.records) ASSERT_NE(r->macroId, -1) << "library macro linked to its device copy";
    // A button of each profile on each macro: profile 1 button 3 -> first, profile 2 button 4 ->
    // second, profile 3 button 5 -> third; profile 1 button 6 -> third as well.
    Bind(0, 2, 0);
    Bind(1, 3, 1);
    Bind(2, 4, 2);
    Bind(0, 5, 2);
    // The calls made during setup are dropped, so each test sees only the calls its own transfer
    // makes.
    device_->calls.clear();
  }

  // Sets the model entry and writes that one button to the device, so model and device agree
  // before a test starts. Profile and button are 0-based here.
  void Bind(int profile, std::uint32_t button, int macro) {
    auto& entry = model_.keyTables[static_cast<std::size_t>(profile)][button];
    entry = MacroKey(model_.macros[static_cast<std::size_t>(macro)].macroId, button);
    ASSERT_TRUE(WriteButton(model_, *device_, profile, static_cast<int>(button)));
  }

  // Built anew on each call, so the transfer always works on the live model_, its key tables and
  // lib_.
  mc::TransferTarget Target() {
    mc::TransferTarget t;
    t.family = mc::MacroFamily::Velk;
    t.port = port_.get();
    t.deviceMacros = &model_.macros;
    t.keyTables = &model_.keyTables;
    t.profiles = 3;
    t.library = &lib_;
    return t;
  }

  // The name of the device macro a button of the device plays now ("" when none).
  std::wstring DevicePlays(int profile, int button) {
    // Reads through library_ rather than device_, so the lookup adds no recorded calls. GetButton
    // takes profile and button 1-based, hence the + 1.
    MouseProfileModel fresh = EmptyModel(dev::Family::Velk);
    EXPECT_TRUE(ReadMacros(fresh, *library_));
    std::uint8_t t = 0, p1 = 0, p2 = 0, p3 = 0;
    EXPECT_EQ(library_->GetButton(profile + 1, button + 1, &t, &p1, &p2, &p3), 0);
    // Any assignment that is not a macro counts as playing nothing.
    if (t != halvren::keys::fn4::kMacro) return L"";
    for (const auto& m : fresh.macros) {
      if (m.macroId == (p1 << 8 | p2)) return m.name;
    }
    return L"";
  }

  // Returns the device order of the macros, read back fresh, to see where a changed macro was
  // placed.
  std::vector<std::wstring> DeviceNames() {
    MouseProfileModel fresh = EmptyModel(dev::Family::Velk);
    EXPECT_TRUE(ReadMacros(fresh, *library_));
    std::vector<std::wstring> names;
    for (const auto& m : fresh.macros) names.push_back(m.name);
    return names;
  }

  mc::MacroRecord& Lib(int i) { return *lib_.records[static_cast<std::size_t>(i)]; }

  emutest::ScopedStateDir state_{150};
  // library_ is declared before device_, and device_ before port_, and each of the later ones
  // holds a reference to the one before. Members are destroyed in reverse order, so no wrapper
  // outlives what it wraps.
  std::unique_ptr<MouseDevice> library_;
  std::unique_ptr<RecordingDevice> device_;
  MouseSession session_;
  MouseProfileModel model_;
  PointerSettings pointer_;
  platform::InMemoryPointerSystem pointerSystem_;
  mc::MacroLibrary lib_{mc::MacroFamily::Velk};
  std::unique_ptr<MouseMacroPort> port_;
};

TEST_F(VelkMacroTransferTest, ChangedFirstMacroMovesToTheEndAndEveryProfileFollowsTheNewIds) {
  // The names are saved first because the transfer reorders both the device and the model.
  const std::wstring first = Lib(0).name, second = Lib(1).name, third = Lib(2).name;
  const auto grown = KeyMacro(0x04, 3);
  // The new data goes to the end of the device; the names below read second, third, first
  // afterwards.
  EXPECT_EQ(mc::UpdateDeviceMacro(Target(), Lib(0), grown), mc::TransferStatus::Done);

  EXPECT_EQ(DeviceNames(), (std::vector<std::wstring>{second, third, first}));
  EXPECT_EQ(model_.macros.back().data, grown);
  EXPECT_EQ(Lib(0).data, grown);
  // Every library record carries the id its device copy has now.
  for (int i = 0; i < 3; ++i) {
    bool found = false;
    for (const auto& m : model_.macros) found = found || (m.macroId == Lib(i).macroId && m.name == Lib(i).name);
    EXPECT_TRUE(found) << "library macro " << i;
  }
  // The buttons of all three profiles still play the macros they played.
  EXPECT_EQ(DevicePlays(0, 2), first);
  EXPECT_EQ(DevicePlays(1, 3), second);
  EXPECT_EQ(DevicePlays(2, 4), third);
  EXPECT_EQ(DevicePlays(0, 5), third);
  // ... and the key tables of the model say the same as the device.
  EXPECT_EQ(mc::AssignmentMacroId(model_.keyTables[2][4]), model_.macros[1].macroId);
  EXPECT_EQ(mc::AssignmentMacroId(model_.keyTables[0][2]), model_.macros[2].macroId);
}

TEST_F(VelkMacroTransferTest, DeviceRefusingTheNewLengthChangesNothing) {
  // Fill the device's macro memory so that the first macro cannot grow much.
  MouseMacroPort port(*library_);
  // Appends through library_ until the device returns non-zero, so the macro memory ends up full
  // and none of these appends is recorded.
  while (port.Append(L"Fill", KeyMacro(0x05, 20)) == 0) {
  }
  // The model is read again so that Target() also sees the filler macros.
  ASSERT_TRUE(ReadMacros(model_, *library_));
  const auto macrosBefore = model_.macros;
  const auto tablesBefore = model_.keyTables;
  const auto dataBefore = Lib(0).data;
  const auto idBefore = Lib(0).macroId;
  device_->calls.clear();

  // With 40 presses the first macro would be far longer than before. The device refuses it before
  // anything is deleted or appended.
  EXPECT_EQ(mc::UpdateDeviceMacro(Target(), Lib(0), KeyMacro(0x04, 40)), mc::TransferStatus::LengthRefused);

  EXPECT_EQ(Lib(0).data, dataBefore);
  EXPECT_EQ(Lib(0).macroId, idBefore);
  ASSERT_EQ(model_.macros.size(), macrosBefore.size());
  // Every id must be compared, because no macro may have moved.
  for (std::size_t i = 0; i < macrosBefore.size(); ++i) EXPECT_EQ(model_.macros[i].macroId, macrosBefore[i].macroId);
  for (int p = 0; p < 3; ++p) {
    for (int b = 0; b < kButtons; ++b) {
      // SameFunction compares the assignments themselves, so every button of all three profiles
      // must keep its function.
      EXPECT_TRUE(model_.keyTables[p][b].SameFunction(tablesBefore[p][b]));
    }
  }
  EXPECT_EQ(device_->Named("SetMacro").size(), 0u) << "nothing was deleted or appended";
  EXPECT_EQ(device_->Named("SetButton").size(), 0u);
}

TEST_F(VelkMacroTransferTest, FailedAppendPutsTheOldMacroBackAndSaysSo) {
  const std::wstring first = Lib(0).name;
  const auto dataBefore = Lib(0).data;
  const auto grown = KeyMacro(0x04, 3);
  int appends = 0;
  // The counter is only reached when the first two conditions hold, so it counts appends alone.
  // The first append, the one of the new data, fails, and any later append goes through.
  device_->fail = [&](const mousetest::Call& c) {
    return c.name == "SetMacro" && c.args[0] == -1 && ++appends == 1;  // only the new data's append
  };

  // After the failure the old data is appended back, so the macro still ends up last on the
  // device, with its old bytes and a new id.
  EXPECT_EQ(mc::UpdateDeviceMacro(Target(), Lib(0), grown), mc::TransferStatus::DeviceFailed);

  EXPECT_EQ(Lib(0).data, dataBefore) << "the library keeps what the device has";
  EXPECT_EQ(DeviceNames().back(), first);
  EXPECT_EQ(model_.macros.back().data, dataBefore);
  // The library record takes the id that the restored copy has now.
  EXPECT_EQ(Lib(0).macroId, model_.macros.back().macroId);
  EXPECT_EQ(DevicePlays(0, 2), first) << "its button follows it to its new id";
}

TEST_F(VelkMacroTransferTest, DeletedMacroLeavesItsButtonsWithoutFunctionPerProfile) {
  const std::wstring first = Lib(0).name;
  // Profile 2 and 3 buttons on the first macro too.
  Bind(1, 7, 0);
  // Now each of the three profiles has a button on the first macro, so the deletion must clear a
  // button in each of them.
  Bind(2, 8, 0);
  const std::wstring third = Lib(2).name;

  EXPECT_EQ(mc::DeleteDeviceMacro(Target(), Lib(0)), mc::TransferStatus::Done);
  // The library record of a deleted macro is left unlinked from the device.
  EXPECT_EQ(Lib(0).macroId, -1);

  // The bytes start at 9, so a GetButton that wrote nothing cannot pass for zeros.
  std::uint8_t t = 9, p1 = 9, p2 = 9, p3 = 9;
  // Profile 1 button 3 (1-based) is the button bound at index 2 during setup.
  ASSERT_EQ(library_->GetButton(1, 3, &t, &p1, &p2, &p3), 0);
  EXPECT_EQ((std::vector<int>{t, p1, p2, p3}), (std::vector<int>{0, 0, 0, 0})) << "first profile: all bytes 0";
  // Profile 2 button 8 and profile 3 button 9 are the buttons bound just above. The test pins the
  // exact bytes each profile holds for a button without a function.
  ASSERT_EQ(library_->GetButton(2, 8, &t, &p1, &p2, &p3), 0);
  EXPECT_EQ((std::vector<int>{t, p1, p2, p3}), (std::vector<int>{0, 1, 1, 0})) << "second profile";
  ASSERT_EQ(library_->GetButton(3, 9, &t, &p1, &p2, &p3), 0);
  EXPECT_EQ((std::vector<int>{t, p1, p2, p3}), (std::vector<int>{0, 1, 1, 0})) << "third profile";
  // The third macro moved down one place when the first was removed, yet both buttons bound to it
  // still find it by its new id.
  EXPECT_EQ(DevicePlays(2, 4), third) << "the others are renumbered and still found";
  EXPECT_EQ(DevicePlays(0, 5), third);
  EXPECT_EQ(model_.macros.size(), 2u);
}

TEST_F(VelkMacroTransferTest, RenameReachesTheDeviceOnlyForMacrosOnIt) {
  // Lib(1) is on the device, so the new name reaches the device and the model, and the button
  // bound to it plays the new name.
  EXPECT_EQ(mc::RenameDeviceMacro(Target(), Lib(1), L"Paste"), mc::TransferStatus::Done);
  EXPECT_EQ(DeviceNames()[1], L"Paste");
  EXPECT_EQ(DevicePlays(1, 3), L"Paste");
  EXPECT_EQ(model_.macros[1].name, L"Paste");

  // A record with id -1 is not on the device, so only its own name changes.
  mc::MacroRecord offDevice{L"Loose", {0xFC, 0x00}, -1};
  device_->calls.clear();
  EXPECT_EQ(mc::RenameDeviceMacro(Target(), offDevice, L"Free"), mc::TransferStatus::NotOnDevice);
  EXPECT_EQ(offDevice.name, L"Free");
  EXPECT_TRUE(device_->calls.empty()) << "no entry point called";

  // A refused SetMacroName leaves the old name in both the library record and the model.
  device_->fail = [](const mousetest::Call& c) { return c.name == "SetMacroName"; };
  EXPECT_EQ(mc::RenameDeviceMacro(Target(), Lib(2), L"Other"), mc::TransferStatus::DeviceFailed);
  EXPECT_NE(Lib(2).name, L"Other");
  EXPECT_NE(model_.macros[2].name, L"Other");
}

// ---- Brisa and Brisa_Driver ---------------------------------------------------------------------

TEST(BrisaMacroIds, AreAddressesChainedByLength) {
  // Each id is the previous id plus the previous macro's length plus 32: 0x121 + 10 + 32 = 0x14B,
  // and 0x14B + 20 + 32 = 0x17F. The first id is 0x121.
  const std::vector<std::size_t> lengths = {10, 20, 5};
  EXPECT_EQ(mc::BrisaMacroIds(lengths), (std::vector<std::int32_t>{0x121, 0x14B, 0x17F}));
}

class BrisaMacroTransferTest : public ::testing::TestWithParam<dev::Family> {
 protected:
  void SetUp() override {
    const auto ids = emutest::Devices().Identity();
    // The two families are set up through different entry points, and the driver family takes more
    // arguments.
    if (Driver()) {
      ASSERT_EQ(emutest::Devices().Call(&dev::BrisaDriverEntryPoints::InitMCUDevice_Brisa_Driver,
                                        ids.Ids(dev::Family::Brisa_Driver).vendor,
                                        ids.Ids(dev::Family::Brisa_Driver).product, 1, 2, 0xFF, 4),
                0);
    } else {
      ASSERT_EQ(emutest::Devices().Call(&dev::BrisaEntryPoints::InitMCUDevice_Brisa, ids.Ids(dev::Family::Brisa).vendor,
                                        ids.Ids(dev::Family::Brisa).product),
                0);
    }
    // Reads the device's working state once, so each test starts from what the device holds.
    ASSERT_EQ(ReadWorking(), 0);
  }
  // The test parameter picks the family, and every helper below branches on it.
  bool Driver() const { return GetParam() == dev::Family::Brisa_Driver; }
  mc::MacroFamily Family() const { return Driver() ? mc::MacroFamily::Brisa_Driver : mc::MacroFamily::Brisa; }
  std::int32_t ReadWorking() {
    return Driver() ? emutest::Devices().Call(&dev::BrisaDriverEntryPoints::ReadMCUDevice_Brisa_Driver)
                    : emutest::Devices().Call(&dev::BrisaEntryPoints::ReadMCUDevice_Brisa);
  }
  // The macro at an address: name and data (its own length), or nothing.
  std::optional<mc::MacroRecord> At(std::int32_t id) {
    // The data buffer has a fixed size per family, 2016 or 224 bytes, so the returned data is
    // longer than the macro and callers compare only its first length bytes.
    std::array<std::uint8_t, 32> name{};
    std::vector<std::uint8_t> data(Driver() ? 2016 : 224, 0);
    const std::int32_t rc =
        Driver() ? emutest::Devices().Call(&dev::BrisaDriverEntryPoints::Device_Get_Macro_Buffer_Brisa_Driver, id,
                                           name.data(), data.data())
                 : emutest::Devices().Call(&dev::BrisaEntryPoints::Device_Get_Macro_Buffer_Brisa, id, name.data(),
                                           data.data());
    // Any non-zero return means there is no macro at that address.
    if (rc != 0) return std::nullopt;
    mc::MacroRecord r;
    // The name bytes are read high byte first and turned from UTF-16 into a wide string.
    r.name = mc::Utf16ToWide(dev::ReadNameHighByteFirst(name));
    r.data = data;
    r.macroId = id;
    return r;
  }
  emutest::ScopedStateDir state_{150};

  ButtonAssignment Key(int table, int button) {
    std::uint8_t b0 = 0, b1 = 0, b2 = 0;
    // Re-reads the device on every call and expects 0, so keys committed between two lookups are
    // seen.
    EXPECT_EQ(ReadWorking(), 0);
    if (Driver()) {
      emutest::Devices().Call(&dev::BrisaDriverEntryPoints::Device_Get_Pro_File_Data_Brisa_Driver, table, button, &b0,
                              &b1, &b2);
    } else {
      emutest::Devices().Call(&dev::BrisaEntryPoints::Device_Get_Pro_File_Data_Brisa, table, button, &b0, &b1, &b2);
    }
    ButtonAssignment a;
    // Only three bytes are read, so param3 keeps its default.
    a.type = b0;
    a.param1 = b1;
    a.param2 = b2;
    a.buttonIndex = static_cast<std::uint32_t>(button);
    return a;
  }
  // Bytes the device keeps of a macro of `presses` key presses and releases.
  std::size_t L(int presses) const { return 6u + 4u * static_cast<std::size_t>(presses) + (Driver() ? 1u : 0u); }
  // Builds two rows per press and encodes them with the loop and stop settings. Only the first
  // L(presses) bytes matter: L(1) is 10 bytes (11 for the driver family) and L(4) is 22 (23). The
  // ids are chained by these lengths.
  std::vector<std::uint8_t> Encoded(int presses, int key = 0x04) {
    std::vector<mc::MacroRow> rows;
    halvren::keys::MapTextLookup texts;
    for (int i = 0; i < presses; ++i) {
      rows.push_back(mc::MakeRow(Family(), 0x82, key, texts));
      rows.push_back(mc::MakeRow(Family(), 0x02, key, texts));
    }
    auto data = mc::EncodeMacro(Family(), rows, mc::MacroLoop{mc::kLoopCount, 2}, mc::kBrisaStop);
    // Because of this padding, WriteAt below is given only the first L(presses) bytes.
    if (Driver()) data.resize(2016, 0);  // as the library keeps it
    return data;
  }
};

TEST_P(BrisaMacroTransferTest, GrowingMacroMovesItsNeighbourInsteadOfOverwritingIt) {
  BrisaMacroPort port(emutest::Devices(), GetParam());
  std::vector<mc::MacroRecord> device;
  device.push_back({L"Grow", Encoded(1), -1});
  device.push_back({L"Next", Encoded(2), -1});
  device.push_back({L"Last", Encoded(1), -1});
  const std::vector<std::size_t> lengths = {L(1), L(2), L(1)};
  const auto ids = mc::BrisaMacroIds(lengths);
  // Writes the three macros back to back at the chained ids, so the first one cannot grow without
  // moving the others.
  for (std::size_t i = 0; i < device.size(); ++i) {
    device[i].macroId = ids[i];
    ASSERT_EQ(port.WriteAt(ids[i], device[i].name, std::span(device[i].data).first(lengths[i])), 0);
  }
  mc::MacroLibrary lib(Family());
  for (const auto& m : device) lib.records.push_back(std::make_unique<mc::MacroRecord>(m));
  // Only two profiles are used: the third table stays empty and t.profiles is 2.
  std::array<std::vector<ButtonAssignment>, 3> tables;
  tables[0].resize(14);
  tables[1].resize(14);
  // Every entry starts with its own button index, so all 14 entries of both tables can be written.
  for (std::uint32_t b = 0; b < 14; ++b) tables[0][b].buttonIndex = tables[1][b].buttonIndex = b;
  // Profile 1 button 3 plays Next and profile 2 button 4 plays Last, each with a different macro
  // type, so a move must change the id while keeping each type.
  tables[0][3] = {halvren::keys::fn3::kMacro, static_cast<std::uint8_t>(ids[1] >> 8),
                  static_cast<std::uint8_t>(ids[1] & 0xFF), 0, 3};
  tables[1][4] = {halvren::keys::fn3::kMacroSecondKind, static_cast<std::uint8_t>(ids[2] >> 8),
                  static_cast<std::uint8_t>(ids[2] & 0xFF), 0, 4};
  for (int p = 0; p < 2; ++p) {
    for (const auto& e : tables[static_cast<std::size_t>(p)]) ASSERT_EQ(port.WriteKey(p, e), 0);
  }
  ASSERT_EQ(port.CommitKeys(), 0);

  mc::TransferTarget t;
  t.family = Family();
  t.port = &port;
  t.deviceMacros = &device;
  t.keyTables = &tables;
  t.profiles = 2;
  t.library = &lib;
  const auto grown = Encoded(4);
  // Growing from L(1) to L(4) adds 12 bytes, so Next and Last must move up by that much.
  EXPECT_EQ(mc::UpdateDeviceMacro(t, *lib.records[0], grown), mc::TransferStatus::Done);

  // The first macro is longer now; the two after it moved up and are intact at their new ids.
  const std::vector<std::size_t> newLengths = {L(4), L(2), L(1)};
  const auto newIds = mc::BrisaMacroIds(newLengths);
  ASSERT_EQ(device.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(device[i].macroId, newIds[i]);
    EXPECT_EQ(lib.records[i]->macroId, newIds[i]) << "library record " << i;
    auto stored = At(newIds[i]);
    ASSERT_TRUE(stored.has_value()) << "macro " << i << " at its new address";
    EXPECT_EQ(stored->name, device[i].name);
    const std::size_t length = newLengths[i];
    EXPECT_TRUE(std::equal(stored->data.begin(), stored->data.begin() + static_cast<std::ptrdiff_t>(length),
                           device[i].data.begin()))
        << "macro " << i << " data";
  }
  EXPECT_EQ(lib.records[0]->data, grown);
  // Both tables follow the moved macros.
  const ButtonAssignment k1 = Key(0, 3), k2 = Key(1, 4);
  EXPECT_EQ(mc::AssignmentMacroId(k1), newIds[1]);
  EXPECT_EQ(k1.type, halvren::keys::fn3::kMacro);
  EXPECT_EQ(mc::AssignmentMacroId(k2), newIds[2]);
  EXPECT_EQ(k2.type, halvren::keys::fn3::kMacroSecondKind);
  // The in-memory table is updated along with the device.
  EXPECT_EQ(mc::AssignmentMacroId(tables[1][4]), newIds[2]);

  // A change of the same length is written in place.
  const auto sameLength = Encoded(4, 0x05);
  EXPECT_EQ(mc::UpdateDeviceMacro(t, *lib.records[0], sameLength), mc::TransferStatus::Done);
  // The neighbour's id stays the same, which shows the write happened in place.
  EXPECT_EQ(device[1].macroId, newIds[1]);
  // The byte holding the key of the first press now reads 0x05; it is at index 6 for the driver
  // family and at index 5 otherwise.
  EXPECT_EQ(At(newIds[0])->data[Driver() ? 6 : 5], 0x05);
  EXPECT_EQ(At(newIds[1])->name, L"Next");

  // Deleting the first macro moves the others back down; a button on it loses its function.
  tables[0][5] = {halvren::keys::fn3::kMacro, static_cast<std::uint8_t>(newIds[0] >> 8),
                  static_cast<std::uint8_t>(newIds[0] & 0xFF), 0, 5};
  ASSERT_EQ(port.WriteKey(0, tables[0][5]), 0);
  ASSERT_EQ(port.CommitKeys(), 0);
  EXPECT_EQ(mc::DeleteDeviceMacro(t, *lib.records[0]), mc::TransferStatus::Done);
  // The button on the deleted macro is left with type 0.
  EXPECT_EQ(Key(0, 5).type, 0);
  // Next is now the first macro, so it sits at 0x121 and the button on it was renumbered to that
  // id.
  EXPECT_EQ(mc::AssignmentMacroId(Key(0, 3)), 0x121);
  EXPECT_EQ(At(0x121)->name, L"Next");
}

TEST_P(BrisaMacroTransferTest, FailedWriteWhileMovingPutsTheOldLayoutBack) {
  BrisaMacroPort port(emutest::Devices(), GetParam());
  // A macro that the device must refuse at its new place: far beyond the macro area.
  class FailingSecond final : public mc::MacroDevicePort {
   public:
    // Passes every call through, except that the second WriteAt returns -1 without reaching the
    // device. writes counts every attempt, including the ones made while restoring.
    explicit FailingSecond(mc::MacroDevicePort& in) : in_(in) {}
    std::int32_t WriteAt(std::int32_t id, std::wstring_view name, std::span<const std::uint8_t> data) override {
      if (++writes == 2) return -1;
      return in_.WriteAt(id, name, data);
    }
    std::int32_t WriteKey(int p, const ButtonAssignment& e) override { return in_.WriteKey(p, e); }
    int writes = 0;

   private:
    mc::MacroDevicePort& in_;
  } failing(port);
  std::vector<mc::MacroRecord> device;
  device.push_back({L"Grow", Encoded(1), 0x121});
  // Next is placed where BrisaMacroIds would put it after a macro of length L(1).
  device.push_back({L"Next", Encoded(1), 0x121 + static_cast<std::int32_t>(L(1)) + 32});
  for (const auto& m : device) ASSERT_EQ(port.WriteAt(m.macroId, m.name, std::span(m.data).first(L(1))), 0);
  mc::MacroLibrary lib(Family());
  lib.records.push_back(std::make_unique<mc::MacroRecord>(device[0]));
  mc::TransferTarget t;
  t.family = Family();
  t.port = &failing;
  t.deviceMacros = &device;
  t.library = &lib;
  // A copy of the layout before the transfer, to compare against after the failed move.
  const auto before = device;

  // Growing to L(3) forces Next to move; the second write fails, and the old layout must be
  // written back through the same port.
  EXPECT_EQ(mc::UpdateDeviceMacro(t, *lib.records[0], Encoded(3)), mc::TransferStatus::DeviceFailed);
  EXPECT_EQ(lib.records[0]->data, before[0].data);
  ASSERT_EQ(device.size(), 2u);
  EXPECT_EQ(device[1].macroId, before[1].macroId);
  auto next = At(before[1].macroId);
  ASSERT_TRUE(next.has_value()) << "the neighbour is back at its address";
  EXPECT_EQ(next->name, L"Next");
  auto first = At(0x121);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(std::equal(before[0].data.begin(), before[0].data.begin() + static_cast<std::ptrdiff_t>(L(1)),
                         first->data.begin()))
      << "the first macro has its old data again";
}

// Runs each TEST_P once per family, with these names as the test suffixes.
INSTANTIATE_TEST_SUITE_P(Families, BrisaMacroTransferTest,
                         ::testing::Values(dev::Family::Brisa, dev::Family::Brisa_Driver),
                         [](const auto& info) { return info.param == dev::Family::Brisa ? "Brisa" : "Brisa_Driver"; });

}  // namespace
