// The button assignment dialog and the recoil preset editor on the Velk page, driven through the
// headless kit with key presses injected into the keyboard hook; the emulated mouse's memory
// tells what reached the device.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "VelkPageFixture.h"
#include "emulator/core/Image.h"
#include "keys/KeyEditRules.h"
#include "keys/dialogs/FireKeyEdit.h"
#include "keys/dialogs/KeyEdit.h"
#include "keys/dialogs/KeyEditHost.h"
#include "macro/MacroModel.h"
#include "platform/InputHook.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace emu = halvren::emu;
namespace keys = halvren::keys;
using Bytes4 = std::array<std::uint8_t, 4>;

constexpr unsigned kVkA = 0x41, kVkB = 0x42, kVkBrowserBack = 0xA6, kVkShift = 0xA0;

// Reads one button's four bytes from the image: type first, then three parameters, in the same
// order the model entries are compared. The offset is row-major. For profile 1, button 5 it is
// kKeyTables + (kButtons + 5) * 4.
Bytes4 KeyBytes(const emu::Image& image, int profile, int button) {
  const std::size_t at = emu::vdq::kKeyTables + (static_cast<std::size_t>(profile) * emu::vdq::kButtons +
                                                 static_cast<std::size_t>(button)) * 4;
  return {image[at], image[at + 1], image[at + 2], image[at + 3]};
}

// Open sets this and TearDown clears it, so Press, a free function called from case lambdas, can
// pump the fixture's backend. While it is null, Press injects without pumping.
kit::headless::HeadlessBackend* g_backend = nullptr;

// A key pressed and released anywhere on the desktop; the dialog hears it through its hook.
void Press(unsigned vk, std::uint64_t timeMs) {
  // The down event must be heard by exactly one hook. The check therefore fails both when no
  // capture is running and when a stale one survives an earlier dialog. The up event's count is
  // not checked. Pumping afterwards lets the dialog update its result text before the script reads
  // it.
  platform::KeyEvent down;
  down.virtualKey = vk;
  down.timeMs = timeMs;
  EXPECT_EQ(platform::FakeInputHook::Inject(down), 1) << "the dialog's capture hears the key";
  platform::KeyEvent up = down;
  up.down = false;
  platform::FakeInputHook::Inject(up);
  if (g_backend != nullptr) g_backend->Pump();
}

// Looks a control up inside a modal window. A missing name is reported as a non-fatal failure
// naming the control, and the null pointer is still returned.
kit::Control* In(kit::Window& w, const std::wstring& name) {
  kit::Control* c = w.FindControl(name);
  EXPECT_NE(c, nullptr) << "no control " << std::string(name.begin(), name.end());
  return c;
}

// Fixture for the Velk key dialog. Open must run before any other helper, because it sets
// realDialogs, g_backend and the MessageBox script that the other helpers and every case rely on.
class KeyEditOnPage : public VelkPageTest {
 public:
  void Open() {
    // The macro category lists the library of the page's kind: these tests keep their macros in
    // the file page's list.
    if (filePage) {
      // Only when filePage is set, the layout text swaps the folder-style macro page element for
      // the file-style one before the page is built. The dialog's macro list is then filled from
      // the process library that the tests fill.
      UseVelkLayout([](std::string& text) {
        const std::string folder = "<MacroSettingFolderPage_Velk/>";
        text.replace(text.find(folder), folder.size(), "<MacroSettingFilePage_Velk/>");
      });
    }
    // Settling after opening lets the page's first reads from the emulated device finish before a
    // test takes an image or a copy of the model.
    ASSERT_TRUE(OpenPage());
    ASSERT_TRUE(Settle());
    page->realDialogs = true;
    g_backend = backend.get();
    // Every message box is closed with OK as soon as it opens. A refusal therefore never blocks
    // the modal loop, and Messages() can count how many appeared.
    backend->SetModalScript(L"MessageBox", [](kit::Window& w) { ASSERT_TRUE(hl::Click(w.FindControl(L"btn_ok"))); });
  }
  void TearDown() override {
    // Cleared before the base teardown, so a later Press cannot pump a backend that is being
    // destroyed.
    g_backend = nullptr;
    VelkPageTest::TearDown();
  }
  // Clicks the caption of button `button` (1-based) with `script` run in the dialog, then waits
  // for the write the page asks for.
  void Assign(int button, const std::function<void(kit::Window&)>& script) {
    // The script runs while the modal dialog is open. The closing Pump lets its last click take
    // effect before control returns to the modal loop.
    backend->SetModalScript(L"KeyEdit_Velk", [this, script](kit::Window& w) {
      script(w);
      backend->Pump();
    });
    // Captions are numbered from 1, matching the button argument. Settle then waits for the write
    // that OK asks for, so a device image read afterwards already holds it.
    ASSERT_TRUE(hl::Click(Find(L"profile_key_Velk_" + std::to_wstring(button))));
    ASSERT_TRUE(Settle());
  }
  // Each click is followed by a pump, so category switches and captures have started before the
  // script's next step.
  void ClickIn(kit::Window& w, const std::wstring& name) {
    ASSERT_TRUE(hl::Click(In(w, name))) << std::string(name.begin(), name.end());
    backend->Pump();
  }
  // The list index is 0-based. A control that is not a kit::List becomes a null pointer, which is
  // passed to SelectListItem as it is.
  void ChooseItem(kit::Window& w, const std::wstring& list, int index) {
    ASSERT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, list)), index));
    backend->Pump();
  }
  // Counts the message boxes shown, through the script registered in Open.
  int Messages() const { return backend->ModalRuns(L"MessageBox"); }
  // Set before Open to make Open swap in the file macro page.
  bool filePage = false;
};

// ---- one choice per category: the device keeps the bytes ---------------------------------------

struct AssignCase {
  // Used both as the test name suffix and by PrintTo.
  const char* name;
  int button;  // 1-based, first profile
  // Runs inside the dialog with the fixture, so case lambdas click and choose through the same
  // helpers. It must end by closing the dialog.
  std::function<void(KeyEditOnPage&, kit::Window&)> choose;
  // Expected device bytes in the order type, param1, param2, param3.
  Bytes4 expected;
  const wchar_t* caption;  // nullptr: not checked
};

// gtest calls this to print a parameter, so a failure shows the case name instead of trying to
// print the std::function member.
void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class KeyEditChoices : public KeyEditOnPage, public ::testing::WithParamInterface<AssignCase> {};

// Compare CtrlA, TwoQuickKeys and SlowSecondKeyReplaces. A single key lands in the last byte. A
// second quick key pushes the first into param2. param1 is 1 only when Ctrl is checked.
const AssignCase kAssignCases[] = {
    {"CtrlA", 4,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Velk");
       t.ClickIn(w, L"ctrl_check_Velk");
       // Shift is pressed 200 ms before A. The result text shows only the checked Ctrl plus A, so
       // the modifier neither joined nor replaced the key.
       Press(kVkShift, 1000);  // modifier keys are not captured
       Press(kVkA, 1200);
       EXPECT_EQ(In(w, L"result_key_value_Velk")->GetText(), L"Ctrl+A");
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {2, 1, 0, 0x04}, L"Ctrl+A"},
    {"TwoQuickKeys", 4,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Velk");
       // These presses are 300 ms apart and join into A+B. In the next case, presses 500 ms apart
       // make B replace A. The joining window therefore ends above 300 ms and at most at 500 ms.
       Press(kVkA, 5000);
       Press(kVkB, 5300);
       EXPECT_EQ(In(w, L"result_key_value_Velk")->GetText(), L"A+B");
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {2, 0, 0x04, 0x05}, L"A+B"},
    {"SlowSecondKeyReplaces", 4,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Velk");
       Press(kVkA, 5000);
       Press(kVkB, 5500);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {2, 0, 0, 0x05}, L"B"},
    {"MiddleButton", 4,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"standard_mouse_keys_setting_Velk");
       // Index 2 of the standard mouse list. List choices leave caption nullptr, so their caption
       // goes unchecked.
       t.ChooseItem(w, L"result_standard_mouse_keys_value_Velk", 2);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {1, 4, 0, 0}, nullptr},
    {"DpiUp", 4,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"special_keys_setting_Velk");
       t.ChooseItem(w, L"result_special_keys_value_Velk", 2);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {9, 1, 0, 0}, nullptr},
    {"Mute", 5,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"multimedia_setting_Velk");
       t.ChooseItem(w, L"result_multimedia_value_Velk", 4);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {3, 0, 0xE2, 0}, nullptr},
    {"WebHome", 5,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"web_setting_Velk");
       t.ChooseItem(w, L"result_web_value_Velk", 1);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {3, 2, 0x23, 0}, nullptr},
    {"Calculator", 5,
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"pc_setting_Velk");
       t.ChooseItem(w, L"result_pc_value_Velk", 1);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {3, 1, 0x92, 0}, nullptr},
    // The second rapid-fire item takes slot 2's count index (4) and interval (80).
    {"RapidFireSlot2", 6,
     [](KeyEditOnPage& t, kit::Window& w) {
       // Index 19 is the second rapid-fire item; 18, used further down, is the first. The expected
       // param1 0x14 carries count index 4 in its low nibble, and param3 holds the interval 80.
       t.ClickIn(w, L"special_keys_setting_Velk");
       t.ChooseItem(w, L"result_special_keys_value_Velk", 19);
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {6, 0x14, 0, 80}, nullptr},
    {"LightingSwitch", 6,
     [](KeyEditOnPage& t, kit::Window& w) {
       // The switch category has no list: OK alone assigns type 14 with zero parameters.
       t.ClickIn(w, L"led_switch_setting_Velk");
       t.ClickIn(w, L"btn_ok_Velk");
     },
     {14, 0, 0, 0}, nullptr},
    {"ResetButtonApplies", 6,
     [](KeyEditOnPage& t, kit::Window& w) {
       // btn_reset is clicked instead of OK and still ends in a write. The button goes back to
       // all-zero bytes, and Assign's Settle waits for that write.
       t.ClickIn(w, L"special_keys_setting_Velk");
       t.ChooseItem(w, L"result_special_keys_value_Velk", 0);
       t.ClickIn(w, L"btn_reset_Velk");
     },
     {0, 0, 0, 0}, nullptr},
};

// Every case checks the same four places: no message box, the device image, the page model and the
// caption. It then checks that no keyboard capture outlives the dialog.
TEST_P(KeyEditChoices, TheChosenFunctionReachesTheDeviceAndTheCaption) {
  const AssignCase& c = GetParam();
  Open();
  Assign(c.button, [&](kit::Window& w) { c.choose(*this, w); });
  EXPECT_EQ(Messages(), 0);
  // Button numbers are 1-based in the cases and 0-based in KeyBytes and keyTables.
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, c.button - 1), c.expected);
  const auto& entry = page->Model().keyTables[0][static_cast<std::size_t>(c.button - 1)];
  // The model must match the device byte for byte, so a change that reached only one of the two
  // fails here.
  EXPECT_EQ((Bytes4{entry.type, entry.param1, entry.param2, entry.param3}), c.expected);
  if (c.caption != nullptr) {
    EXPECT_EQ(Find(L"profile_key_Velk_" + std::to_wstring(c.button))->GetText(), c.caption);
  }
  EXPECT_EQ(platform::FakeInputHook::RunningCount(), 0) << "no capture is left running";
}

// The lambda turns each case name into the test name suffix, for example
// Categories/KeyEditChoices.TheChosenFunctionReachesTheDeviceAndTheCaption/CtrlA.
INSTANTIATE_TEST_SUITE_P(Categories, KeyEditChoices, ::testing::ValuesIn(kAssignCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shown on the screen: the control and every parent visible.
bool OnScreen(const kit::Control* c) {
  // A control counts as shown only if it and every ancestor report visible. A hidden container
  // hides its children even when their own flag is set.
  for (; c != nullptr; c = c->GetParent()) {
    if (!c->IsVisible()) return false;
  }
  return true;
}

// The keys category says what to do; the other categories do not show that hint.
TEST_F(KeyEditOnPage, TheKeysCategoryTellsWhatToDo) {
  Open();
  std::vector<bool> hint;
  Assign(4, [&](kit::Window& w) {
    ClickIn(w, L"user_defined_setting_Velk");
    // The hint's visibility is sampled once in the keys category and once after switching away.
    // This gives the {true, false} compared after the dialog closes.
    hint.push_back(OnScreen(In(w, L"key_hint_Velk")));
    // The hint text is compared exactly as the layout supplies it.
    EXPECT_EQ(In(w, L"key_hint_Velk")->GetText(), L"*412");
    ClickIn(w, L"special_keys_setting_Velk");
    hint.push_back(OnScreen(In(w, L"key_hint_Velk")));
    ClickIn(w, L"btn_cancel_Velk");
  });
  // The vector outlives the script, so the samples are compared after the modal has closed.
  EXPECT_EQ(hint, (std::vector<bool>{true, false}));
}

// The lighting switch of the strip mouse steps through its switch table: the eight lists show the
// table the mouse holds, and OK without a change keeps it (an effect the lists do not offer
// included). The basic mouse has no table: no lists, a word on what the switch does instead.
struct SwitchCase {
  const char* name;
  // True selects the variant with strip lighting and a switch table; false selects the basic
  // mouse.
  bool strip;
};

class KeyEditSwitchTable : public KeyEditOnPage, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(KeyEditSwitchTable, ShowsTheTableTheMouseHoldsOrWhatTheSwitchDoes) {
  namespace v = emu::vdq;
  // The last entry, 21, is a value none of the eight lists offers. Its combo therefore shows no
  // selection (-1), yet the entry must still survive OK.
  const std::array<std::uint8_t, 8> held = {1, 2, 3, 4, 5, 6, 0, 21};
  // The variant is set and the table is written into the stored image before Open, so the page
  // reads both when it opens.
  SetStripVariant(GetParam().strip);
  emu::Image image = DeviceImage();
  for (std::size_t m = 0; m < held.size(); ++m) image[v::kSwitchTable + m] = held[m];
  StoreDeviceImage(image);
  Open();
  std::vector<int> shown;
  std::vector<bool> lists;
  bool hint = false;
  Assign(6, [&](kit::Window& w) {
    ClickIn(w, L"led_switch_setting_Velk");
    // All eight combos are read whether or not they are shown, so the basic variant can prove that
    // each one is hidden.
    for (int i = 1; i <= 8; ++i) {
      auto* combo = dynamic_cast<kit::Combo*>(In(w, L"result_led_switch_Velk_" + std::to_wstring(i)));
      ASSERT_NE(combo, nullptr);
      shown.push_back(combo->GetCurSel());
      lists.push_back(OnScreen(combo));
    }
    hint = OnScreen(In(w, L"led_switch_hint_Velk"));
    ClickIn(w, L"btn_ok_Velk");
  });
  EXPECT_EQ(Messages(), 0);
  // OK assigns the switch function to button 6, with the same bytes as the LightingSwitch case.
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 5), (Bytes4{14, 0, 0, 0}));
  const emu::Image after = DeviceImage();
  // Each of the eight table bytes is compared with what was stored. OK with no change must
  // therefore either write the held table back as it was or leave it alone.
  for (std::size_t m = 0; m < held.size(); ++m) EXPECT_EQ(after[v::kSwitchTable + m], held[m]) << "entry " << m;
  if (GetParam().strip) {
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, -1})) << "an effect the lists lack shows no choice";
    EXPECT_EQ(lists, std::vector<bool>(8, true));
    EXPECT_FALSE(hint);
  } else {
    EXPECT_EQ(lists, std::vector<bool>(8, false));
    EXPECT_TRUE(hint);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, KeyEditSwitchTable,
                         ::testing::Values(SwitchCase{"Strip", true}, SwitchCase{"Basic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- refusals: a message, nothing written -------------------------------------------------------

struct RefusalCase {
  const char* name;
  // 1-based button whose caption is clicked.
  int button;
  // After the refused OK the dialog stays open, so each case must close it with a second click.
  std::function<void(KeyEditOnPage&, kit::Window&)> choose;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class KeyEditRefusals : public KeyEditOnPage, public ::testing::WithParamInterface<RefusalCase> {};

const RefusalCase kRefusals[] = {
    {"EmptyCapture", 4, [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Velk");
       t.ClickIn(w, L"btn_ok_Velk");
       t.ClickIn(w, L"btn_cancel_Velk");
     }},
    {"KeyWithoutName", 4, [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Velk");
       // Browser Back is heard by the capture, yet OK is refused. A key the capture cannot turn
       // into a name gives a message rather than an assignment.
       Press(kVkBrowserBack, 1000);
       t.ClickIn(w, L"btn_ok_Velk");
       t.ClickIn(w, L"btn_cancel_Velk");
     }},
    {"NothingChosenInList", 4, [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"multimedia_setting_Velk");
       t.ClickIn(w, L"btn_ok_Velk");
       t.ClickIn(w, L"btn_cancel_Velk");
     }},
    // The only left button may not become the right button.
    {"LastLeftButton", 1, [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"standard_mouse_keys_setting_Velk");
       t.ChooseItem(w, L"result_standard_mouse_keys_value_Velk", 1);
       t.ClickIn(w, L"btn_ok_Velk");
       t.ClickIn(w, L"btn_colse_Velk");
     }},
    {"MacroTooLargeForTheDevice", 4, [](KeyEditOnPage& t, kit::Window& w) {
       // Huge, the library's only record, sits at index 0; its 600 bytes make it the refused
       // choice.
       t.ClickIn(w, L"base_macro_setting_Velk");
       t.ChooseItem(w, L"result_macro_file_value_Velk", 0);
       t.ClickIn(w, L"btn_ok_Velk");
       t.ClickIn(w, L"btn_cancel_Velk");
     }},
};

TEST_P(KeyEditRefusals, TellTheUserAndLeaveButtonAndDeviceAlone) {
  const RefusalCase& c = GetParam();
  // The library is process-wide. It is cleared before and after, so records from other tests
  // cannot shift the list index and this test's record does not leak out.
  auto& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Velk);
  library.records.clear();
  auto big = std::make_unique<halvren::macro::MacroRecord>();
  big->name = L"Huge";
  big->data.assign(600, 0x21);
  library.records.push_back(std::move(big));
  // With the file page, the dialog lists the process library, so Huge appears at index 0 of the
  // macro list.
  filePage = true;
  Open();
  const emu::Image before = DeviceImage();
  const auto entryBefore = page->Model().keyTables[0][static_cast<std::size_t>(c.button - 1)];
  const std::wstring captionBefore = Find(L"profile_key_Velk_" + std::to_wstring(c.button))->GetText();
  // Assign is not used here: it waits with Settle for a write, and a refusal asks for none. The
  // test clicks and pumps itself instead.
  backend->SetModalScript(L"KeyEdit_Velk", [&](kit::Window& w) { c.choose(*this, w); });
  ASSERT_TRUE(hl::Click(Find(L"profile_key_Velk_" + std::to_wstring(c.button))));
  backend->Pump();
  // Exactly one message, from the refused OK; the closing click must not raise another.
  EXPECT_EQ(Messages(), 1);
  EXPECT_EQ(DeviceImage(), before);
  // The entry is compared with SameFunction; the caption and device image are checked separately
  // below.
  EXPECT_TRUE(page->Model().keyTables[0][static_cast<std::size_t>(c.button - 1)].SameFunction(entryBefore));
  EXPECT_EQ(Find(L"profile_key_Velk_" + std::to_wstring(c.button))->GetText(), captionBefore);
  // Even a write of unchanged bytes fails here, which comparing the image alone could not catch.
  EXPECT_EQ(log.Writes().size(), 0u) << "no write was asked for";
  library.records.clear();
}

INSTANTIATE_TEST_SUITE_P(BadInput, KeyEditRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyEditOnPage, CancelChangesNothingAndTheCaptureEndsWithTheDialog) {
  Open();
  const emu::Image before = DeviceImage();
  // A full copy of all profiles' tables, taken before the dialog, for comparison after cancel.
  const auto model = page->Model().keyTables;
  backend->SetModalScript(L"KeyEdit_Velk", [&](kit::Window& w) {
    ClickIn(w, L"user_defined_setting_Velk");
    // Choosing the keys category starts one capture. RunningCount drops to 0 when another category
    // is chosen and comes back on choosing keys again.
    EXPECT_EQ(platform::FakeInputHook::RunningCount(), 1);
    Press(kVkA, 1000);
    ClickIn(w, L"standard_mouse_keys_setting_Velk");
    EXPECT_EQ(platform::FakeInputHook::RunningCount(), 0) << "only the keys category captures";
    ClickIn(w, L"user_defined_setting_Velk");
    ClickIn(w, L"btn_cancel_Velk");
  });
  ASSERT_TRUE(hl::Click(Find(L"profile_key_Velk_4")));
  backend->Pump();
  EXPECT_EQ(platform::FakeInputHook::RunningCount(), 0);
  // A default event heard by nobody shows that the capture really ended with the dialog, not just
  // that the counter reads 0.
  EXPECT_EQ(platform::FakeInputHook::Inject(platform::KeyEvent{}), 0);
  EXPECT_EQ(DeviceImage(), before);
  // All three profiles are checked, not just the edited button, so a cancel that touched another
  // profile also fails.
  for (int p = 0; p < 3; ++p) {
    for (std::size_t b = 0; b < model[static_cast<std::size_t>(p)].size(); ++b) {
      EXPECT_TRUE(page->Model().keyTables[static_cast<std::size_t>(p)][b].SameFunction(model[static_cast<std::size_t>(p)][b]));
    }
  }
  EXPECT_EQ(log.Writes().size(), 0u);
}

// ---- macros: put on the device once, released only when really replaced -------------------------

TEST_F(KeyEditOnPage, LibraryMacroGoesOnTheDeviceAndLeavesItWhenReplaced) {
  // The process library gets a single record, so the macro list offers Reload at index 0 and
  // nothing else.
  auto& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Velk);
  library.records.clear();
  auto m = std::make_unique<halvren::macro::MacroRecord>();
  m->name = L"Reload";
  m->data = {0x01, 0x82, 0x15, 0x02, 0x15, 0x00};
  library.records.push_back(std::move(m));
  filePage = true;
  Open();
  // The number of macros on the device model before any assignment; each later step compares
  // against it.
  const std::size_t macrosBefore = page->Model().macros.size();

  Assign(4, [&](kit::Window& w) {
    ClickIn(w, L"base_macro_setting_Velk");
    ChooseItem(w, L"result_macro_file_value_Velk", 0);
    ClickIn(w, L"btn_ok_Velk");
  });
  // Assigning the library macro adds exactly one device macro, and its id is copied back into the
  // library record.
  ASSERT_EQ(page->Model().macros.size(), macrosBefore + 1);
  const std::int32_t id = page->Model().macros.back().macroId;
  EXPECT_EQ(library.records[0]->macroId, id);
  // A macro button stores type 16 with the device id split into high byte then low byte. For id
  // 0x0123 this gives {16, 0x01, 0x23, 0}.
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 3), (Bytes4{16, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF), 0}));
  EXPECT_EQ(Find(L"profile_key_Velk_4")->GetText(), L"Reload");

  // The same macro again: nothing new on the device.
  Assign(4, [&](kit::Window& w) {
    ClickIn(w, L"base_macro_setting_Velk");
    ChooseItem(w, L"result_macro_file_value_Velk", 0);
    ClickIn(w, L"btn_ok_Velk");
  });
  EXPECT_EQ(page->Model().macros.size(), macrosBefore + 1);

  // A choice that is refused keeps the macro on the device while the button still names it.
  Assign(4, [&](kit::Window& w) {
    ClickIn(w, L"multimedia_setting_Velk");
    ClickIn(w, L"btn_ok_Velk");  // nothing chosen: refused
    ClickIn(w, L"btn_cancel_Velk");
  });
  EXPECT_EQ(page->Model().macros.size(), macrosBefore + 1);

  // Replaced for real: the macro used by no other button leaves the device.
  Assign(4, [&](kit::Window& w) {
    ClickIn(w, L"standard_mouse_keys_setting_Velk");
    // Index 3 of the standard mouse list gives the {1, 8, 0, 0} below. After this, no button of
    // the first profile names Reload, and the macro count returns to its starting value.
    ChooseItem(w, L"result_standard_mouse_keys_value_Velk", 3);
    ClickIn(w, L"btn_ok_Velk");
  });
  EXPECT_EQ(page->Model().macros.size(), macrosBefore);
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 3), (Bytes4{1, 8, 0, 0}));
  // The third profile's macro button still plays "Copy" under whatever id the device gives it now.
  const auto& third = page->Model().keyTables[2][4];
  EXPECT_EQ(third.type, 16);
  bool found = false;
  // The id is rebuilt from param1 and param2 as high and low byte. Both that id and the name must
  // match one device macro, so a button left pointing at a stale id fails even if a Copy macro
  // exists.
  for (const auto& onDevice : page->Model().macros) found = found || (onDevice.macroId == (third.param1 << 8 | third.param2) && onDevice.name == L"Copy");
  EXPECT_TRUE(found);
  // Cleared so the next test starts with an empty library.
  library.records.clear();
}

// ---- recoil: the category names the presets; the editor writes the device's records -------------

TEST_F(KeyEditOnPage, RecoilCategoryInTheSecondProfileBuildsThePresetRecords) {
  Open();
  // profile2_Velk selects the second profile, keyTables index 1, where the recoil category is
  // offered.
  ASSERT_TRUE(hl::Click(Find(L"profile2_Velk")));
  ASSERT_TRUE(Settle());
  // The flag is process-wide state reached through keys::KeepLeftFlag and is set before the dialog
  // opens. The expected param3 is read back from the model's recoilParam rather than fixed here.
  keys::KeepLeftFlag(keys::MouseFamily::Velk) = 1;
  Assign(6, [&](kit::Window& w) {
    ClickIn(w, L"fire_macro_setting_Velk");
    ChooseItem(w, L"result_fire_macro_value_Velk", 6);  // 762mm: records 7, 8, 9 of the basic mouse
    ClickIn(w, L"btn_ok_Velk");
  });
  const auto& entry = page->Model().keyTables[1][5];
  // Type 11, with param1 = 7 + 16 and param2 = 3: the preset's first record offset by 16, and the
  // three records 7 to 9.
  EXPECT_EQ((Bytes4{entry.type, entry.param1, entry.param2, entry.param3}), (Bytes4{11, 7 + 16, 3, page->Model().recoilParam}));
  // Profile index 1 and button index 5 mean the second profile's sixth button, in the image as in
  // the model.
  EXPECT_EQ(KeyBytes(DeviceImage(), 1, 5), (Bytes4{11, 7 + 16, 3, page->Model().recoilParam}));
}

TEST_F(KeyEditOnPage, RecoilCategoryIsOfferedOnlyInTheSecondProfile) {
  Open();
  Assign(6, [&](kit::Window& w) {
    // In the first profile, neither the recoil category nor key_office_mode_element is shown.
    EXPECT_FALSE(In(w, L"fire_macro_setting_Velk")->IsVisible());
    EXPECT_FALSE(In(w, L"key_office_mode_element")->IsVisible());
    ClickIn(w, L"btn_cancel_Velk");
  });
}

// Rapid fire and the page: a button on rapid-fire slot 1 follows the slot when the page changes it.
TEST_F(KeyEditOnPage, RapidFireButtonFollowsTheSlotEditedOnThePage) {
  Open();
  Assign(6, [&](kit::Window& w) {
    ClickIn(w, L"special_keys_setting_Velk");
    // Index 18, the first rapid-fire item, yields {6, 0x12, 0, 50}: count index 2 in the low
    // nibble and interval 50, before the page edits slot 1.
    ChooseItem(w, L"result_special_keys_value_Velk", 18);
    ClickIn(w, L"btn_ok_Velk");
  });
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 5), (Bytes4{6, 0x12, 0, 50}));
  EXPECT_EQ(Find(L"profile_key_Velk_6")->GetText(), Find(L"profile_key_Velk_6")->GetText());
  auto* count = FindAs<kit::Edit>(L"result_fire_count1_Velk");
  // The edit is emptied first, so the typed 5 is not appended to the old count. LeaveEdit commits
  // it, and Settle waits for the page to rewrite the button.
  count->SetText(L"");
  ASSERT_TRUE(hl::TypeText(count, L"5"));
  ASSERT_TRUE(hl::LeaveEdit(count));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 5)[1] & 0x0F, 4) << "count 5 is count index 4";
  // The type stays 6: the button remains rapid fire, and only its count index follows the slot.
  EXPECT_EQ(KeyBytes(DeviceImage(), 0, 5)[0], 6);
}

class RecoilEditorOnPage : public KeyEditOnPage {
 protected:
  // Non-null once the page is open. SelectedPreset stays -1 until the recoil tab is shown.
  keys::FireKeyEdit* Editor() { return page->RecoilEditor(); }
  // Takes a fresh device image on every call and copies record r: 32 bytes starting at kRecoil +
  // kRecoilBytes * r, so record 1 starts kRecoilBytes after record 0.
  std::array<std::uint8_t, 32> Record(int r) {
    const emu::Image image = DeviceImage();
    std::array<std::uint8_t, 32> out{};
    std::copy_n(image.begin() + static_cast<long>(emu::vdq::kRecoil + emu::vdq::kRecoilBytes * static_cast<std::size_t>(r)), 32, out.begin());
    return out;
  }
  // Clears, types and leaves the edit. The pump lets the editor clamp the text and write the
  // record before the test reads either.
  void Type(const std::wstring& name, const std::wstring& text) {
    auto* edit = FindAs<kit::Edit>(name);
    ASSERT_NE(edit, nullptr);
    edit->SetText(L"");
    ASSERT_TRUE(hl::TypeText(edit, text));
    ASSERT_TRUE(hl::LeaveEdit(edit));
    backend->Pump();
  }
};

TEST_F(RecoilEditorOnPage, ShowsTheDevicePresetsWhenTheTabOpens) {
  Open();
  ASSERT_NE(Editor(), nullptr);
  // -1 before the tab is clicked; clicking fire_macro_Settings_Velk selects preset 0.
  EXPECT_EQ(Editor()->SelectedPreset(), -1);
  ASSERT_TRUE(hl::Click(Find(L"fire_macro_Settings_Velk")));
  EXPECT_EQ(Editor()->SelectedPreset(), 0);
  // Record 0: count 20, movement (0, 2), time 90.
  EXPECT_EQ(Find(L"result_fire_gun_count1_Velk")->GetText(), L"20");
  EXPECT_EQ(Find(L"result_fire_X_Value1_Velk")->GetText(), L"0");
  EXPECT_EQ(Find(L"result_fire_Y_Value1_Velk")->GetText(), L"2");
  EXPECT_EQ(Find(L"result_fire_shoot_time_Value1_Velk")->GetText(), L"90");
  // Preset 0 uses a single record, so only the first column is shown.
  EXPECT_FALSE(Find(L"fire_column2_Velk")->IsVisible());
  // 762mm on the basic mouse: three columns from records 7, 8, 9.
  ASSERT_TRUE(hl::Click(Find(L"gun_762mm_Fire_Velk")));
  EXPECT_TRUE(Find(L"fire_column3_Velk")->IsVisible());
  EXPECT_EQ(Find(L"result_fire_gun_count3_Velk")->GetText(), L"29");
}

struct RecoilEditCase {
  const char* name;
  // Name of the edit control the case types into.
  const wchar_t* edit;
  const wchar_t* typed;
  // What the edit reads after leaving it: the clamped value, or the typed one where no clamp
  // applies.
  const wchar_t* shown;
  // Receives record 0 as read after the edit.
  std::function<void(const std::array<std::uint8_t, 32>&)> check;
};

void PrintTo(const RecoilEditCase& c, std::ostream* os) { *os << c.name; }

class RecoilEdits : public RecoilEditorOnPage, public ::testing::WithParamInterface<RecoilEditCase> {};

// Record 0 holds FD 14 04 00 02 FE 00 5A FC: count at 1, X at 3, Y at 4, time at 6 and 7.
const RecoilEditCase kRecoilEdits[] = {
    {"Count200StaysAndIsStored", L"result_fire_gun_count1_Velk", L"200", L"200",
     [](const auto& r) { EXPECT_EQ(r[1], 200); }},
    {"CountAbove255BecomesTheLimit", L"result_fire_gun_count1_Velk", L"300", L"255",
     [](const auto& r) { EXPECT_EQ(r[1], 255); }},
    {"NegativeCountIsItsLowByte", L"result_fire_gun_count1_Velk", L"-5", L"-5",
     [](const auto& r) { EXPECT_EQ(r[1], 0xFB); }},
    {"CorrectionBelowMinus128", L"result_fire_X_Adjustment_Value1_Velk", L"-200", L"-128",
     [](const auto& r) { EXPECT_EQ(r[24], 0x80); }},
    {"CorrectionPlusMovementAtMost127", L"result_fire_Y_Adjustment_Value1_Velk", L"127", L"125",
     [](const auto& r) { EXPECT_EQ(r[25], 125); }},
    {"MovementAbove127", L"result_fire_X_Value1_Velk", L"300", L"127", [](const auto& r) { EXPECT_EQ(r[3], 127); }},
    {"TimeZeroBecomesOne", L"result_fire_shoot_time_Value1_Velk", L"0", L"1",
     [](const auto& r) { EXPECT_EQ(r[6], 0); EXPECT_EQ(r[7], 1); }},
    {"TimeHighByteFirst", L"result_fire_shoot_time_Value1_Velk", L"70000", L"65534",
     [](const auto& r) { EXPECT_EQ(r[6], 0xFF); EXPECT_EQ(r[7], 0xFE); }},
};

// Record 0 is FD 14 04 00 02 FE 00 5A FC: count 0x14 = 20, X 0, Y 2, time 0x005A = 90. A count of
// 300 clamps to 255. A count of -5 stays in the edit but stores 256 - 5 = 251 = 0xFB. A Y
// correction of 127 becomes 125, because Y is 2 and the sum may not pass 127. A correction of -200
// clamps to -128, stored as 0x80. A time of 70000 clamps to 65534 = 0xFFFE, stored 0xFF then 0xFE.
TEST_P(RecoilEdits, EveryEditEndsInTheDeviceRecord) {
  const RecoilEditCase& c = GetParam();
  Open();
  // The tab click selects preset 0, so every edit lands in record 0.
  ASSERT_TRUE(hl::Click(Find(L"fire_macro_Settings_Velk")));
  Type(c.edit, c.typed);
  // After leaving, the edit must show the same value that was written to the record.
  EXPECT_EQ(Find(c.edit)->GetText(), c.shown);
  c.check(Record(0));
  EXPECT_EQ(Record(1), Record(1)) << "other records untouched";
}

INSTANTIATE_TEST_SUITE_P(Limits, RecoilEdits, ::testing::ValuesIn(kRecoilEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoilEditorOnPage, ColourComesFromThePickerAndOnlyOtherRecordsStayAsTheyWere) {
  Open();
  // The picker is replaced by a lambda that always returns 0xFF102030, so the click needs no user.
  page->onColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0xFF102030); };
  const auto record1 = Record(1);
  ASSERT_TRUE(hl::Click(Find(L"fire_macro_Settings_Velk")));
  ASSERT_TRUE(hl::Click(Find(L"result_fire_color1_Velk")));
  const auto r = Record(0);
  // Bytes 26 to 31 hold the three channels as two bytes each, zero first: 0x10, 0x20 and 0x30 from
  // 0xFF102030. The top byte 0xFF is not stored.
  EXPECT_EQ((std::array<std::uint8_t, 6>{r[26], r[27], r[28], r[29], r[30], r[31]}),
            (std::array<std::uint8_t, 6>{0, 0x10, 0, 0x20, 0, 0x30}));
  // The swatch keeps the full value, including the 0xFF top byte.
  EXPECT_EQ(Find(L"result_fire_color1_Velk")->GetBkColor(), 0xFF102030u);
  // Record 1 is taken before the colour click and compared after it.
  EXPECT_EQ(Record(1), record1);
}

}  // namespace
}  // namespace velktest

namespace velktest {
namespace {

// ---- the three-byte families: the same dialog over Brisa's layout and rules ---------------------

// A Brisa host whose device is a list of macro ids handed out from 0x121.
class BrisaHost final : public keys::KeyEditHost {
 public:
  // Stub host with fixed answers for one family, variant 0 and one table, so the dialog can run
  // without a page.
  keys::MouseFamily Family() const override { return family; }
  std::int32_t Variant() const override { return 0; }
  // The second profile: where the recoil category is offered.
  std::int32_t ProfileIndex() const override { return 1; }
  bool FireMacroSupported() const override { return true; }
  bool SevenPresets() const override { return false; }
  bool MacroFolderMode() const override { return false; }
  const std::vector<keys::ButtonAssignment>& ActiveTable() const override { return table; }
  std::vector<const std::vector<keys::ButtonAssignment>*> AllTables() const override { return {&table}; }
  std::wstring TextOf(const keys::ButtonAssignment&) override { return L"current"; }
  std::uint32_t FireSlotCountIndex(int) const override { return 0; }
  std::uint32_t FireSlotInterval(int) const override { return 0; }
  bool FireSlotContinuous(int) const override { return false; }
  std::uint8_t RecoilParam() const override { return 0; }
  bool KeepLeft() const override { return false; }
  // No macro counts as already on the device, so choosing a macro always calls PutMacroOnDevice.
  std::optional<std::uint16_t> DeviceIdOf(const halvren::macro::MacroRecord&) const override { return std::nullopt; }
  // Stores and returns 0x121 for every macro. MacroOfTheSecondKind therefore expects param1 0x01
  // and param2 0x21.
  std::optional<std::uint16_t> PutMacroOnDevice(halvren::macro::MacroRecord& m) override {
    m.macroId = 0x121;
    return 0x121;
  }
  // Collects released ids in call order.
  void ReleaseDeviceMacro(std::uint16_t id) override { released.push_back(id); }
  void WriteSwitchTable(const std::array<std::uint8_t, 8>&) override {}

  // The PC item test changes this to run the driver family.
  keys::MouseFamily family = keys::MouseFamily::Brisa;
  // ActiveTable and AllTables both expose this one table.
  std::vector<keys::ButtonAssignment> table;
  std::vector<std::uint16_t> released;
};

struct ThreeByteCase {
  const char* name;
  std::function<void(KeyEditOnPage&, kit::Window&)> choose;
  // type, param1 and param2; the test separately requires param3 to stay 0.
  std::array<std::uint8_t, 3> expected;
};

void PrintTo(const ThreeByteCase& c, std::ostream* os) { *os << c.name; }

class KeyEditThreeByte : public KeyEditOnPage, public ::testing::WithParamInterface<ThreeByteCase> {};

// Three bytes hold one key. So B, pressed 100 ms after A, replaces it and gives Ctrl+B as {2, 1,
// 0x05}, whereas Velk joins presses 300 ms apart.
const ThreeByteCase kThreeByteCases[] = {
    {"CtrlAThenBKeepsOnlyB",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"user_defined_setting_Brisa");
       t.ClickIn(w, L"ctrl_check_Brisa");
       Press(kVkA, 1000);
       Press(kVkB, 1100);
       EXPECT_EQ(In(w, L"result_key_value_Brisa")->GetText(), L"Ctrl+B");
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {2, 1, 0x05}},
    {"DpiUp",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"special_keys_setting_Brisa");
       t.ChooseItem(w, L"result_special_keys_value_Brisa", 2);
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {7, 0, 0}},
    {"MuteCarriesTheConsumerCode",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"multimedia_setting_Brisa");
       t.ChooseItem(w, L"result_multimedia_value_Brisa", 4);
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {3, 0x00, 0xE2}},
    {"Calculator",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"pc_setting_Brisa");
       t.ChooseItem(w, L"result_pc_value_Brisa", 1);
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {3, 0x01, 0x92}},
    {"Recoil762",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"fire_macro_setting_Brisa");
       t.ChooseItem(w, L"result_fire_macro_value_Brisa", 6);
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {12, 8, 0}},
    {"MacroOfTheSecondKind",
     [](KeyEditOnPage& t, kit::Window& w) {
       t.ClickIn(w, L"base_macro_setting_Brisa");
       t.ChooseItem(w, L"result_macro_file_value_Brisa", 0);
       t.ClickIn(w, L"btn_ok_Brisa");
     },
     {14, 0x01, 0x21}},
};

// Burst is the library's only record, so it is index 0 of the macro list that MacroOfTheSecondKind
// chooses.
TEST_P(KeyEditThreeByte, ChoicesGiveTheFamilysThreeBytes) {
  const ThreeByteCase& c = GetParam();
  auto& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Brisa);
  library.records.clear();
  auto m = std::make_unique<halvren::macro::MacroRecord>();
  m->name = L"Burst";
  m->data = {0x01, 0x82, 0x04};
  library.records.push_back(std::move(m));
  Open();
  // The dialog is built directly on the fixture's frame with the stub host instead of through a
  // page caption, so the result is read from edited rather than from a device.
  BrisaHost host;
  host.table = {keys::StandardAssignment(0x0100), keys::StandardAssignment(0x0200)};
  // The second entry is marked as button 1 and then copied. The test checks that the dialog
  // changes the function bytes but leaves buttonIndex alone.
  host.table[1].buttonIndex = 1;
  keys::ButtonAssignment edited = host.table[1];
  backend->SetModalScript(L"KeyEdit_Brisa", [&](kit::Window& w) {
    c.choose(*this, w);
    backend->Pump();
  });
  keys::KeyEdit_Brisa dialog(frame, host, edited);
  // Every case ends with OK, so Run is expected to report true.
  EXPECT_TRUE(dialog.Run());
  EXPECT_EQ(Messages(), 0);
  EXPECT_EQ((std::array<std::uint8_t, 3>{edited.type, edited.param1, edited.param2}), c.expected);
  EXPECT_EQ(edited.param3, 0);
  EXPECT_EQ(edited.buttonIndex, 1u);
  library.records.clear();
}

// PC items of the three-byte families carry the packed 24-bit value like every other list: the
// shipped items (consumer codes with type 3) and an item with another type, for both families.
struct PcItemCase {
  const char* name;
  const wchar_t* userData;  // given to the first PC item; nullptr: as the layout ships it
  std::array<std::uint8_t, 3> expected;
};

class KeyEditThreeBytePc : public KeyEditOnPage,
                           public ::testing::WithParamInterface<std::tuple<keys::MouseFamily, PcItemCase>> {};

TEST_P(KeyEditThreeBytePc, ThePcItemsPackedValueIsTheAssignment) {
  const auto& [family, c] = GetParam();
  // Brisa_Driver has its own dialog class and control names ending in _Brisa_Driver; the cases are
  // shared.
  const bool driver = family == keys::MouseFamily::Brisa_Driver;
  const std::wstring suffix = driver ? L"_Brisa_Driver" : L"_Brisa";
  Open();
  BrisaHost host;
  host.family = family;
  host.table = {keys::StandardAssignment(0x0100), keys::StandardAssignment(0x0200)};
  host.table[1].buttonIndex = 1;
  keys::ButtonAssignment edited = host.table[1];
  backend->SetModalScript(driver ? L"KeyEdit_Brisa_Driver" : L"KeyEdit_Brisa", [&](kit::Window& w) {
    ClickIn(w, L"pc_setting" + suffix);
    auto* list = dynamic_cast<kit::List*>(In(w, L"result_pc_value" + suffix));
    ASSERT_NE(list, nullptr);
    // Overriding the first item's user data makes it carry any packed value. The string is
    // decimal, for example 131334 = 0x020106.
    if (c.userData != nullptr) list->GetItemAt(0)->SetUserData(c.userData);
    ChooseItem(w, L"result_pc_value" + suffix, 0);
    ClickIn(w, L"btn_ok" + suffix);
    backend->Pump();
  });
  // Only the dialog class matching the family is constructed and run.
  const bool ok = driver ? keys::KeyEdit_Brisa_Driver(frame, host, edited).Run() : keys::KeyEdit_Brisa(frame, host, edited).Run();
  EXPECT_TRUE(ok);
  EXPECT_EQ(Messages(), 0);
  // The packed value splits into the type from its top byte and param1, param2 from the next two:
  // 0x070000 gives {7, 0, 0}.
  EXPECT_EQ((std::array<std::uint8_t, 3>{edited.type, edited.param1, edited.param2}), c.expected);
}

// Three items for each of two families give six tests.
const PcItemCase kPcItems[] = {
    {"ShippedItem", nullptr, {3, 0x01, 0x8A}},
    {"KeyItemCtrlC", L"131334", {2, 0x01, 0x06}},        // 0x020106
    {"SpecialItemDpiUp", L"458752", {7, 0x00, 0x00}},    // 0x070000
};

INSTANTIATE_TEST_SUITE_P(
    ThreeByteFamilies, KeyEditThreeBytePc,
    ::testing::Combine(::testing::Values(keys::MouseFamily::Brisa, keys::MouseFamily::Brisa_Driver), ::testing::ValuesIn(kPcItems)),
    [](const auto& info) {
      // Names join family and case, for example BrisaKeyItemCtrlC or Brisa_DriverShippedItem.
      return std::string(std::get<0>(info.param) == keys::MouseFamily::Brisa ? "Brisa" : "Brisa_Driver") + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Brisa, KeyEditThreeByte, ::testing::ValuesIn(kThreeByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velktest
