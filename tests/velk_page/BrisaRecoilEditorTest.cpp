// The Brisa recoil editor over the headless kit and the emulated Brisa mouse: what a preset shows
// from the mouse's records, what each edit stores (the mouse's memory compared byte for byte after
// the editor's commit), the limits typed values are held to, and the colour.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "keys/dialogs/FireKeyEdit_Brisa.h"
#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "mouse/BrisaDevice.h"
#include "tests/emulator/EmulatorTestSupport.h"

namespace {

namespace hl = kit::headless;
namespace emu = halvren::emu;
namespace b = halvren::emu::brisa;
namespace hk = halvren::keys;
namespace hm = halvren::mouse;
using halvren::device::Family;

std::wstring SkinFolder() { return kit::FromUtf8(std::string(HALVREN_SOURCE_DIR)) + L"/res/Skin/"; }

// A window whose whole content is the editor, as the Brisa page's recoil tab would hold it.
class EditorWindow : public kit::Window {
 public:
  // The services are copied into the window so that their callbacks, which capture the fixture,
  // are still available when CreateRoot runs later during Create.
  explicit EditorWindow(hk::BrisaRecoilServices services) : services_(std::move(services)) {}
  std::wstring GetWindowClassName() const override { return L"RecoilOwner"; }
  kit::Control* CreateRoot() override {
    // The Brisa tag is what makes the factory return an editor; the factory test below shows that
    // other tags give null.
    editor = hk::CreateBrisaRecoilEditor(L"FireMacroSettingPage_Brisa", services_);
    return editor;
  }
  // Stays null until CreateRoot runs inside Create, so SetUp checks it only after the first Pump.
  hk::FireKeyEdit_Brisa* editor = nullptr;

 private:
  hk::BrisaRecoilServices services_;
};

class BrisaRecoilEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The steps run in order: the emulated mouse must be loaded before the library opens it, and
    // all of it must be read before the fire records are decoded into the model the editor edits.
    ASSERT_TRUE(emutest::Devices().IsLoaded(Family::Brisa));
    ASSERT_EQ(library_.Open(hm::DriverLedCpiData{}), 0);
    ASSERT_EQ(library_.ReadAll(), 0);
    ASSERT_TRUE(hm::ReadFireRecords(model_, library_));
    // Ten records are what Changed scans and what the presets' columns index into.
    ASSERT_EQ(model_.fireMacros.size(), 10u);
    backend_ = std::make_unique<hl::HeadlessBackend>();
    kit::PaintManager::SetInstancePath(SkinFolder());
    kit::PaintManager::SetResourcePath(SkinFolder());
    kit::PaintManager::SetAllScale(100);
    hk::BrisaRecoilServices services;
    // The editor edits the model's record vector in place, so tests can seed records before
    // showing and read them back after edits.
    services.records = [this] { return &model_.fireMacros; };
    // Returning null when connected_ is false stands for an unplugged mouse; edits should then
    // reach only the model.
    services.library = [this]() -> const hm::BrisaLibrary* { return connected_ ? &library_ : nullptr; };
    // Records the colour the picker was opened with, then answers with colourAnswer_; an empty
    // optional acts as a cancelled picker.
    services.pickColour = [this](std::uint32_t current) {
      picked_ = current;
      return colourAnswer_;
    };
    window_ = new EditorWindow(services);
    ASSERT_NE(window_->Create(nullptr, L"owner", kit::WindowKind::kOverlapped, false, {0, 0, 1000, 700}), nullptr);
    window_->ShowWindow();
    backend_->Pump();
    ASSERT_NE(window_->editor, nullptr);
  }
  void TearDown() override {
    // The window may already be gone, so DestroyNow runs only while it is alive; the backend is
    // reset last because the window belongs to it.
    if (window_ != nullptr && window_->IsAlive()) window_->DestroyNow();
    delete window_;
    backend_.reset();
  }

  // Reloads the emulated mouse's files on each call, so the image shows exactly what has been
  // written up to that moment.
  emu::Image Device() const { return emu::DeviceFiles(state_.path(), emu::Family::Brisa).Load(); }
  // Byte `offset` of record `r` as the mouse stores it (the pattern starts at 8, the colour at 3).
  static std::size_t At(int r, std::size_t offset) { return b::kFire + b::kFireBytes * static_cast<std::size_t>(r) + offset; }
  // The mouse's bytes that differ between two images, as "record offset" pairs.
  static std::set<std::pair<int, std::size_t>> Changed(const emu::Image& before, const emu::Image& after) {
    std::set<std::pair<int, std::size_t>> changed;
    // Only the fire area is compared, record by record: at most 10 × kFireBytes bytes.
    for (int r = 0; r < 10; ++r) {
      for (std::size_t i = 0; i < b::kFireBytes; ++i) {
        if (before[At(r, i)] != after[At(r, i)]) changed.insert({r, i});
      }
    }
    return changed;
  }
  kit::Control* Find(const std::wstring& name) const { return window_->FindControl(name); }
  void Type(const std::wstring& name, const std::wstring& text) {
    auto* edit = dynamic_cast<kit::Edit*>(Find(name));
    ASSERT_NE(edit, nullptr) << kit::ToUtf8(name);
    edit->SetText(L"");
    ASSERT_TRUE(hl::TypeText(edit, text));
    backend_->Pump();
  }
  void Gun(const wchar_t* name) {
    ASSERT_TRUE(hl::Click(Find(std::wstring(name) + L"_Brisa")));
    backend_->Pump();
  }

  emutest::ScopedStateDir state_{150};
  hm::BrisaLibrary library_{emutest::Devices(), Family::Brisa};
  hm::BrisaDeviceModel model_;
  std::unique_ptr<hl::HeadlessBackend> backend_;
  EditorWindow* window_ = nullptr;
  bool connected_ = true;
  std::optional<std::uint32_t> colourAnswer_;
  std::uint32_t picked_ = 0;
};

// The model's buffer starts at record offset 8. buffer[1] holds count−1, buffer[2] and buffer[3]
// are signed bytes (0xFD reads as −3), and buffer[4] is the delay in 8 ms steps: 12 × 8 = 96.
TEST_F(BrisaRecoilEditorTest, ShowsEachPresetsRecordsInItsColumns) {
  // Record 7 of the mouse: stop set, 12 shots, movement -3, offset 5, 96 ms.
  model_.fireMacros[7].buffer[0] = 1;
  model_.fireMacros[7].buffer[1] = 11;
  model_.fireMacros[7].buffer[2] = 0xFD;
  model_.fireMacros[7].buffer[3] = 5;
  model_.fireMacros[7].buffer[4] = 12;
  // With no preset chosen yet, the editor falls back to preset 0, which has a single column.
  window_->editor->ShowIfNone();
  EXPECT_EQ(window_->editor->SelectedPreset(), 0);
  EXPECT_TRUE(Find(L"fire_column1_Brisa")->IsVisible());
  EXPECT_FALSE(Find(L"fire_column2_Brisa")->IsVisible());
  const hm::BrisaFireRecord& first = model_.fireMacros[0];
  EXPECT_EQ(Find(L"result_fire_count1_Brisa")->GetText(), std::to_wstring(first.buffer[1] + 1));
  EXPECT_EQ(Find(L"result_fire_color1_Brisa")->GetBkColor(),
            0xFF000000u | static_cast<std::uint32_t>(first.red) << 16 | static_cast<std::uint32_t>(first.green) << 8 |
                static_cast<std::uint32_t>(first.blue));

  // 762mm is preset 6 with three columns. Its first column shows record 7, seeded above, and its
  // third shows record 9.
  Gun(L"gun_762mm_Fire");
  EXPECT_EQ(window_->editor->SelectedPreset(), 6);
  for (const wchar_t* column : {L"fire_column1_Brisa", L"fire_column2_Brisa", L"fire_column3_Brisa"}) {
    EXPECT_TRUE(Find(column)->IsVisible()) << kit::ToUtf8(column);
  }
  // Checked because record 7's stop byte was set to 1.
  EXPECT_TRUE(dynamic_cast<kit::Option*>(Find(L"fire_stop_check_1_Brisa"))->IsSelected());
  EXPECT_EQ(Find(L"result_fire_count1_Brisa")->GetText(), L"12");
  EXPECT_EQ(Find(L"result_fire_Y-Axis1_Brisa")->GetText(), L"-3");
  EXPECT_EQ(Find(L"result_fire_Y-Axis_offset1_Brisa")->GetText(), L"5");
  EXPECT_EQ(Find(L"result_fire_delay_times1_Brisa")->GetText(), L"96");
  EXPECT_EQ(Find(L"result_fire_count3_Brisa")->GetText(), std::to_wstring(model_.fireMacros[9].buffer[1] + 1));

  // Switching to a two-column preset must hide the third column again.
  Gun(L"gun_556mm_Fire");
  EXPECT_TRUE(Find(L"fire_column2_Brisa")->IsVisible());
  EXPECT_FALSE(Find(L"fire_column3_Brisa")->IsVisible());
}

// What one edit stores: the shown text afterwards and the mouse's bytes of the record.
struct EditCase {
  const char* name;
  // Gun button name without the "_Brisa" suffix, which Gun appends.
  const wchar_t* gun;
  const wchar_t* control;
  const wchar_t* typed;
  const wchar_t* shown;  // the text left in the edit
  int record;
  std::size_t offset;    // in the record as the mouse stores it (pattern from 8)
  // Byte expected on the mouse after the commit; it is also checked in the model at offset − 8.
  std::uint8_t stored;
};

// Lets gtest print the case's name instead of dumping the struct's bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class BrisaRecoilEdits : public BrisaRecoilEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(BrisaRecoilEdits, StoreTheFieldInItsRecordAndNothingElse) {
  const EditCase& c = GetParam();
  // Taken before the gun is clicked, so a write caused by merely selecting a preset would also
  // show up in the comparison.
  const emu::Image before = Device();
  Gun(c.gun);
  Type(c.control, c.typed);
  EXPECT_EQ(Find(c.control)->GetText(), c.shown);
  const emu::Image after = Device();
  EXPECT_EQ(after[At(c.record, c.offset)], c.stored);
  // If the factory byte already equals the expected value, the write leaves no visible difference,
  // so no change is expected.
  const std::set<std::pair<int, std::size_t>> expected =
      before[At(c.record, c.offset)] == c.stored ? std::set<std::pair<int, std::size_t>>{}
                                                 : std::set<std::pair<int, std::size_t>>{{c.record, c.offset}};
  // The preset's other record (556mm) is written back as it was.
  std::set<std::pair<int, std::size_t>> changed = Changed(before, after);
  // Bytes the editor owns but the factory left outside their ranges are put right with the write.
  std::erase_if(changed, [&](const auto& rc) { return rc.second == 8 && before[At(rc.first, 8)] > 1; });
  // After stop bytes above 1 are dropped, only the edited byte may differ.
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(model_.fireMacros[static_cast<std::size_t>(c.record)].buffer[c.offset - 8], c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BrisaRecoilEdits,
    ::testing::Values(
        EditCase{"CountStoredMinusOne", L"gun_AKM", L"result_fire_count1_Brisa", L"5", L"5", 0, 9, 4},
        EditCase{"CountAbove256HeldThere", L"gun_M16", L"result_fire_count1_Brisa", L"300", L"256", 1, 9, 255},
        EditCase{"CountZeroBecomesOne", L"gun_M4", L"result_fire_count1_Brisa", L"0", L"1", 2, 9, 0},
        EditCase{"NegativeMovement", L"gun_UMP9", L"result_fire_Y-Axis1_Brisa", L"-5", L"-5", 3, 10, 0xFB},
        EditCase{"OffsetAbove127HeldThere", L"gun_SCAR-L", L"result_fire_Y-Axis_offset1_Brisa", L"200", L"127", 4, 11, 127},
        EditCase{"OffsetBelowMinus128HeldThere", L"gun_AKM", L"result_fire_Y-Axis_offset1_Brisa", L"-300", L"-128", 0, 11, 0x80},
        EditCase{"DelayStoredInStepsOf8", L"gun_AKM", L"result_fire_delay_times1_Brisa", L"100", L"100", 0, 12, 12},
        EditCase{"DelayAbove2040HeldThere", L"gun_M16", L"result_fire_delay_times1_Brisa", L"5000", L"2040", 1, 12, 255},
        EditCase{"SecondColumnOf556mm", L"gun_556mm_Fire", L"result_fire_count2_Brisa", L"7", L"7", 6, 9, 6},
        EditCase{"ThirdColumnOf762mm", L"gun_762mm_Fire", L"result_fire_delay_times3_Brisa", L"40", L"40", 9, 12, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Emptying an edit while typing another number: nothing is put in its place and nothing reaches the
// mouse until a number stands there; leaving it empty shows the stored value again.
TEST_F(BrisaRecoilEditorTest, AnEmptiedEditWaitsForTheNextDigit) {
  struct Case {
    const wchar_t* control;
    const wchar_t* typed;  // after emptying
    const wchar_t* shown;  // after leaving
    std::uint8_t stored;   // record 0 at offset `offset`
    std::size_t offset;
  } const cases[] = {
      {L"result_fire_count1_Brisa", L"3", L"3", 2, 9},
      {L"result_fire_Y-Axis1_Brisa", L"-7", L"-7", 0xF9, 10},
      {L"result_fire_delay_times1_Brisa", L"64", L"64", 8, 12},
      {L"result_fire_count1_Brisa", L"", nullptr, 0, 9},  // left empty: the stored count shows again
  };
  // AKM uses record 0, so each case's stored byte is read from record 0.
  Gun(L"gun_AKM");
  for (const Case& c : cases) {
    SCOPED_TRACE(kit::ToUtf8(std::wstring(c.control) + L" " + c.typed));
    auto* edit = dynamic_cast<kit::Edit*>(Find(c.control));
    ASSERT_NE(edit, nullptr);
    // Saved for the last case, which expects this text back after leaving the edit empty. That
    // text is "3", left by the first case.
    const std::wstring before = edit->GetText();
    const emu::Image device = Device();
    ASSERT_TRUE(hl::Click(edit));
    // Empties the native editor directly, as deleting every digit would, without a commit.
    ASSERT_TRUE(hl::WindowOf(edit)->SetEditorText(L""));
    backend_->Pump();
    EXPECT_EQ(edit->GetText(), L"") << "nothing is put in place of the deleted digits";
    // An empty edit must not be committed as zero or as any other value.
    EXPECT_EQ(Changed(device, Device()), (std::set<std::pair<int, std::size_t>>{})) << "nothing written";
    // An empty typed string means the edit is left empty.
    if (*c.typed != 0) {
      ASSERT_TRUE(hl::WindowOf(edit)->TypeInEditor(c.typed));
    }
    backend_->Pump();
    // Leaving the edit is what commits it: 3 is stored as 2, −7 as 0xF9, and 64 as 8.
    ASSERT_TRUE(hl::LeaveEdit(edit));
    backend_->Pump();
    if (c.shown != nullptr) {
      EXPECT_EQ(edit->GetText(), c.shown);
      EXPECT_EQ(Device()[At(0, c.offset)], c.stored);
    } else {
      EXPECT_EQ(edit->GetText(), before);
      EXPECT_EQ(Changed(device, Device()), (std::set<std::pair<int, std::size_t>>{}));
    }
  }
}

TEST_F(BrisaRecoilEditorTest, StopBoxAndColourReachTheMouse) {
  // M4 uses record 2.
  Gun(L"gun_M4");
  auto* stop = dynamic_cast<kit::Option*>(Find(L"fire_stop_check_1_Brisa"));
  ASSERT_NE(stop, nullptr);
  const bool was = stop->IsSelected();
  ASSERT_TRUE(hl::Click(stop));
  backend_->Pump();
  // The stop box toggles offset 8 between 0 and 1.
  EXPECT_EQ(Device()[At(2, 8)], was ? 0 : 1);

  colourAnswer_ = 0xFF102030u;
  const hm::BrisaFireRecord& r = model_.fireMacros[2];
  // Computed from the model before the click, because the pick rewrites the model's colour.
  const std::uint32_t shown = 0xFF000000u | static_cast<std::uint32_t>(r.red) << 16 |
                              static_cast<std::uint32_t>(r.green) << 8 | static_cast<std::uint32_t>(r.blue);
  ASSERT_TRUE(hl::Click(Find(L"result_fire_color1_Brisa")));
  backend_->Pump();
  EXPECT_EQ(picked_, shown) << "the picker starts from the record's colour";
  const emu::Image after = Device();
  // The picker answers 0xFF102030; alpha is dropped and red, green and blue land at offsets 3, 4
  // and 5.
  EXPECT_EQ(after[At(2, 3)], 0x10);
  EXPECT_EQ(after[At(2, 4)], 0x20);
  EXPECT_EQ(after[At(2, 5)], 0x30);
  EXPECT_EQ(Find(L"result_fire_color1_Brisa")->GetBkColor(), 0xFF102030u);

  // A cancelled picker changes nothing.
  colourAnswer_.reset();
  ASSERT_TRUE(hl::Click(Find(L"result_fire_color1_Brisa")));
  backend_->Pump();
  // The whole image is compared, so a cancelled pick may not write anything at all.
  EXPECT_EQ(Device(), after);
}

TEST_F(BrisaRecoilEditorTest, WithoutTheMouseEditsStayInTheModel) {
  // Makes the library service return null for this test only.
  connected_ = false;
  const emu::Image before = Device();
  Gun(L"gun_AKM");
  Type(L"result_fire_count1_Brisa", L"9");
  // The typed "9" still reaches the model as count−1, that is 8, while the mouse's bytes stay
  // untouched.
  EXPECT_EQ(model_.fireMacros[0].buffer[1], 8);
  EXPECT_EQ(Device(), before);
}

TEST(BrisaRecoilEditorFactory, MakesTheEditorOnlyForTheBrisaTag) {
  EXPECT_EQ(hk::CreateBrisaRecoilEditor(L"FireMacroSettingPage_Velk", {}), nullptr);
  // Another Brisa page's tag is refused, so the match is on the whole tag and not just its suffix.
  EXPECT_EQ(hk::CreateBrisaRecoilEditor(L"MacroSettingFilePage_Brisa", {}), nullptr);
  // The lowercase tag is accepted, so the tag is compared without regard to case. The unique_ptr
  // owns the editor because no window takes it.
  std::unique_ptr<hk::FireKeyEdit_Brisa> editor(hk::CreateBrisaRecoilEditor(L"firemacrosettingpage_brisa", {}));
  EXPECT_NE(editor, nullptr);
}

}  // namespace
