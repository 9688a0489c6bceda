// A kit window as screen readers and automation tools see it on Windows: the IAccessible tree a
// client gets through WM_GETOBJECT (roles, names, values, states, locations), default actions
// pressed by a path of names, a modal dialog's own tree, and the WinEvents that announce changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "kit/win32/AccessClient.h"
#include "tests/kit_win32/Recorder.h"

namespace {

using namespace kitw32test;
namespace probe = kit::win32::probe;
namespace client = kit::win32::access_client;

// Roles and states as clients receive them (ROLE_SYSTEM_*, STATE_SYSTEM_*, EVENT_OBJECT_*).
constexpr long kClient = 0x0A, kDialog = 0x12, kGrouping = 0x14, kList = 0x21, kListItem = 0x22, kOutline = 0x23,
               kOutlineItem = 0x24, kPageTab = 0x25, kGraphic = 0x28, kStaticText = 0x29, kText = 0x2A,
               kPushButton = 0x2B, kCheckButton = 0x2C, kRadioButton = 0x2D, kComboBox = 0x2E, kSlider = 0x33;
constexpr std::uint32_t kSelected = 0x2, kFocused = 0x4, kChecked = 0x10, kReadOnly = 0x40, kInvisible = 0x8000,
                        kUnavailable = 0x1;
constexpr std::uint32_t kEventFocus = 0x8005, kEventValueChange = 0x800E;
// The object id WinEvents carry when they concern the window's client object.
constexpr long kObjidClient = -4;

// A modal dialog created with new that deletes itself in OnFinalMessage, so its creator never
// deletes it. onShown runs on window init while ShowModal is still running, which lets a test read
// or press the dialog before it closes.
class AccessDialog : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"KitTestAccessDialog"; }
  std::wstring GetSkinFile() override { return L"XML\\dialog.xml"; }
  void Notify(kit::Notification& msg) override {
    if (msg.Is(kit::notify::kWindowInit) && onShown) onShown(*this);
    // Closing with kIdOk makes ShowModal return that value, which the owner stores in
    // dialogResult.
    if (msg.Is(kit::notify::kClick) && msg.From(L"btn_ok")) Close(kit::msg::kIdOk);
  }
  void OnFinalMessage() override { delete this; }
  std::function<void(AccessDialog&)> onShown;
};

// Records every notification as "type:sender" in heard. Tests poll these strings to learn that an
// accessibility action actually reached a control's handler.
class AccessWindow : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"KitTestAccess"; }
  std::wstring GetSkinFile() override { return L"XML\\access.xml"; }
  void Notify(kit::Notification& msg) override {
    heard.push_back(msg.type + L":" + msg.SenderName());
    // Clicking tab_a opens the dialog. ShowModal blocks inside this Notify until the dialog
    // closes, then stores its result.
    if (msg.Is(kit::notify::kClick) && msg.From(L"tab_a")) {
      auto* dialog = new AccessDialog();
      dialog->onShown = onDialogShown;
      if (dialog->Create(GetHWND(), L"Question", kit::WindowKind::kPopup, true)) {
        dialog->CenterWindow();
        dialogResult = dialog->ShowModal();
      }
    }
  }
  bool Heard(const std::wstring& what) const {
    for (const auto& h : heard)
      if (h == what) return true;
    return false;
  }
  std::vector<std::wstring> heard;
  // -100 means the dialog has not returned yet; tests pump until it changes.
  int dialogResult = -100;
  std::function<void(AccessDialog&)> onDialogShown;
};

class AccessOnWin32 : public ::testing::Test {
 protected:
  // Saves the current backend and resource path so TearDown can restore them. It fills the text
  // table before Create so the skin's text keys resolve to the names the tests look up.
  void SetUp() override {
    previous_ = kit::CurrentBackend();
    previousResources_ = kit::PaintManager::GetResourcePath();
    kit::InstallBackend(&kit::win32::Win32());
    kit::PaintManager::SetResourcePath(SourcePath("tests/kit/fixtures/skin/"));
    const wchar_t* texts[][2] = {{L"*010", L"Settings"}, {L"*011", L"Go"},     {L"*012", L"Start now"},
                                 {L"*013", L"Stage"},    {L"*014", L"Sensitivity"}, {L"*897", L"Press"},
                                 {L"*900", L"Select"},   {L"*901", L"Open"},   {L"*898", L"Check"}};
    for (auto& t : texts) kit::TextTable::Global().Set(t[0], t[1]);
    ASSERT_TRUE(window_.Create(nullptr, L"Access test", kit::WindowKind::kOverlapped)) << kit::ToUtf8(window_.GetLastError());
    window_.CenterWindow();
    window_.ShowWindow(true, true);
    h_ = window_.GetHWND();
    ASSERT_TRUE(probe::WaitShown(h_));
    probe::Activate(h_);
    // The control tree exists only after the root's window-init notification, so FindControl must
    // wait for it.
    ASSERT_TRUE(probe::PumpUntil([&] { return window_.Heard(L"windowinit:access_root"); }));
    // Preselects index 1. The tree test expects "Beta" as the combo's value, and the
    // default-action tests move it back to index 0.
    dynamic_cast<kit::Combo*>(window_.FindControl(L"cmb"))->SelectItem(1, false);
  }
  // Undoes SetUp in reverse order, waiting up to 5000 ms for the window to die before the text
  // table, resource path and backend it relies on are restored.
  void TearDown() override {
    window_.DestroyNow();
    probe::PumpUntil([&] { return !window_.IsAlive(); }, 5000);
    kit::TextTable::Global().Clear();
    kit::PaintManager::SetResourcePath(previousResources_);
    kit::InstallBackend(previous_);
  }
  // Reads the whole accessible tree of a handle. A failed read fails the current test but still
  // returns an empty root, so callers get a value either way.
  client::Element Tree(kit::NativeHandle h) {
    client::Element root;
    std::wstring error;
    EXPECT_TRUE(client::ReadTree(h, root, error)) << kit::ToUtf8(error);
    return root;
  }

  // Declared before window_, so it is constructed before the window and destroyed after it.
  client::Session com_;
  AccessWindow window_;
  kit::NativeHandle h_ = nullptr;
  kit::Backend* previous_ = nullptr;
  std::wstring previousResources_;
};

TEST_F(AccessOnWin32, ClientReadsRolesNamesValuesAndStatesPerControlClass) {
  const client::Element root = Tree(h_);
  EXPECT_EQ(root.role, kClient);
  EXPECT_EQ(root.name, L"Access test");
  struct Row {
    const wchar_t* name;
    long role;
    const wchar_t* value;
    std::uint32_t state;  // bits that must be set
  };
  // The state column lists bits that must be present; other bits may be set too, and a 0 checks
  // nothing.
  const Row rows[] = {
      {L"Settings", kStaticText, L"", kReadOnly},
      {L"Go", kPushButton, L"", 0},
      {L"Start now", kPushButton, L"", 0},  // a picture spot named by its tooltip
      {L"Tab A", kPageTab, L"", 0},
      {L"One", kRadioButton, L"", 0},
      {L"Two", kRadioButton, L"", kChecked},
      {L"Loud", kCheckButton, L"", 0},
      {L"Stage 1", kCheckButton, L"", 0},  // named by the layout
      {L"Sensitivity", kSlider, L"7", 0},
      {L"Count", kText, L"12", 0},
      {L"Fixed value", kText, L"3200", kReadOnly},
      {L"Device", kComboBox, L"Beta", 0},
      {L"Picture", kGraphic, L"", 0},
      {L"Row A", kListItem, L"", 0},
      {L"Group", kOutlineItem, L"0", 0},
      {L"Panel", kGrouping, L"", 0},
      {L"Off", kPushButton, L"", kUnavailable},
  };
  // Accessible locations are in screen coordinates, so the control's client position is shifted by
  // the window's client origin before comparing.
  int originX = 0, originY = 0;
  probe::ClientOrigin(h_, originX, originY);
  for (const auto& r : rows) {
    SCOPED_TRACE(kit::ToUtf8(r.name));
    const client::Element* e = client::Find(root, {r.name});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->role, r.role);
    EXPECT_EQ(e->value, r.value);
    EXPECT_EQ(e->state & r.state, r.state);
  }
  // Where the button is on the screen, and what describes it.
  const client::Element* go = client::Find(root, {L"Go"});
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->location, window_.FindControl(L"btn_go")->GetPos().Offset(originX, originY));
  EXPECT_EQ(go->description, L"Start now");
  EXPECT_EQ(go->defaultAction, L"Press");
  // The combo's closed list holds its items; the chosen one is selected.
  const client::Element* combo = client::Find(root, {L"Device"});
  ASSERT_NE(combo, nullptr);
  // The combo exposes exactly one child: its list, marked invisible while closed, holding the
  // items with the current one selected.
  ASSERT_EQ(combo->children.size(), 1u);
  EXPECT_EQ(combo->children[0].role, kList);
  EXPECT_TRUE(combo->children[0].state & kInvisible);
  ASSERT_EQ(combo->children[0].children.size(), 2u);
  EXPECT_EQ(combo->children[0].children[1].name, L"Beta");
  EXPECT_TRUE(combo->children[0].children[1].state & kSelected);
  // The list and the tree, and a named container with its button.
  EXPECT_EQ(client::Find(root, {L"Panel", L"Inner"})->role, kPushButton);
  // Only direct children of the root are counted, so exactly one list and one outline must sit at
  // the top level.
  int lists = 0, outlines = 0;
  for (const auto& c : root.children) {
    lists += c.role == kList ? 1 : 0;
    outlines += c.role == kOutline ? 1 : 0;
  }
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(outlines, 1);
  // Hidden controls are not there.
  EXPECT_EQ(client::Find(root, {L"Hidden"}), nullptr);
  EXPECT_EQ(client::Find(root, {L"Gone"}), nullptr);
}

// Each path is pressed through DoDefaultAction, and the matching "type:sender" entry proves the
// press arrived as the control's own notification.
TEST_F(AccessOnWin32, DefaultActionByNameRaisesTheControlsNotification) {
  struct Row {
    std::vector<std::wstring> path;
    const wchar_t* heard;
  };
  const Row rows[] = {
      {{L"Go"}, L"click:btn_go"},
      {{L"Panel", L"Inner"}, L"click:inner"},
      {{L"Loud"}, L"selectchanged:chk"},
      {{L"Row B"}, L"itemselect:lst"},
      {{L"Device", L"Alpha"}, L"itemselect:cmb"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(kit::ToUtf8(r.heard));
    // Cleared for each row so that a notification left from an earlier row cannot satisfy this
    // one.
    window_.heard.clear();
    std::wstring error;
    ASSERT_TRUE(client::DoDefaultAction(h_, r.path, error)) << kit::ToUtf8(error);
    EXPECT_TRUE(probe::PumpUntil([&] { return window_.Heard(r.heard); }, 5000));
  }
  // The "Loud" row toggled the check box on, and the "Device"/"Alpha" row moved the combo from
  // index 1 to 0.
  EXPECT_EQ(window_.FindControl(L"chk") ? dynamic_cast<kit::CheckBox*>(window_.FindControl(L"chk"))->GetCheck() : false, true);
  EXPECT_EQ(dynamic_cast<kit::Combo*>(window_.FindControl(L"cmb"))->GetCurSel(), 0);
  // Names that lead nowhere, and a control without an action.
  std::wstring error;
  // An unknown name fails with an error that quotes it. The slider has no default action, so
  // pressing it fails with some message too.
  EXPECT_FALSE(client::DoDefaultAction(h_, {L"Nothing here"}, error));
  EXPECT_NE(error.find(L"Nothing here"), std::wstring::npos);
  error.clear();
  EXPECT_FALSE(client::DoDefaultAction(h_, {L"Sensitivity"}, error));
  EXPECT_FALSE(error.empty());
}

// A path whose first name also belongs to an element without the rest of the path below it (a
// label named like the combo beside it, as the caption bar's "Device" label and selector): the
// label is passed over, both when pressing and on a tree already read.
TEST_F(AccessOnWin32, PathPassesOverAnElementOfTheSameNameWithoutTheRest) {
  // The label is inserted at index 0 of the combo's parent, so in layout order it comes before the
  // combo and is the first element named "Device".
  auto* label = new kit::Label();
  label->SetText(L"Device");
  label->SetFixedWidth(60);
  kit::Control* combo = window_.FindControl(L"cmb");
  ASSERT_TRUE(static_cast<kit::Container*>(combo->GetParent())->AddAt(label, 0));
  // The tree is read again on each poll, because the new label shows up only once the window has
  // taken it in.
  ASSERT_TRUE(probe::PumpUntil([&] { return client::Find(Tree(h_), {L"Device"}) != nullptr &&
                                            client::Find(Tree(h_), {L"Device"})->role == kStaticText; }, 5000));
  const client::Element root = Tree(h_);
  const client::Element* alpha = client::Find(root, {L"Device", L"Alpha"});
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->role, kListItem);
  EXPECT_EQ(client::Find(root, {L"Device", L"Nothing here"}), nullptr);
  window_.heard.clear();
  std::wstring error;
  ASSERT_TRUE(client::DoDefaultAction(h_, {L"Device", L"Alpha"}, error)) << kit::ToUtf8(error);
  EXPECT_TRUE(probe::PumpUntil([&] { return window_.Heard(L"itemselect:cmb"); }, 5000));
  EXPECT_EQ(dynamic_cast<kit::Combo*>(combo)->GetCurSel(), 0);
  error.clear();
  EXPECT_FALSE(client::DoDefaultAction(h_, {L"Device", L"Nothing here"}, error));
  // The error quotes each name of the path, separated by a space.
  EXPECT_EQ(error, L"no element named \"Device\" \"Nothing here\"");
}

// The same rule on trees built by hand: the first element in layout order that has the name and the
// rest of the path below it.
TEST(AccessClientFind, FirstElementWithTheWholePathBelowIt) {
  // Builds one hand-made element with the given name, role and children.
  auto named = [](const wchar_t* name, long role, std::vector<client::Element> children = {}) {
    client::Element e;
    e.name = name;
    e.role = role;
    e.children = std::move(children);
    return e;
  };
  // Here the label and the combo share the name "Device", and so does the combo's inner list,
  // which lets "Device", "Device", "Beta" take the list level as well.
  const client::Element root = named(L"Root", kClient, {
      named(L"Device", kStaticText),
      named(L"Device", kComboBox, {named(L"Device", kList, {named(L"Alpha", kListItem), named(L"Beta", kListItem)})}),
      named(L"Panel", kGrouping, {named(L"Inner", kPushButton), named(L"Alpha", kPushButton)}),
  });
  struct Row {
    std::vector<std::wstring> path;
    const wchar_t* name;  // nullptr: not found
    long role;
  };
  // A lone "Alpha" finds the combo's list item, not Panel's button. The search goes down into the
  // combo before moving on to Panel, so a deeper match in an earlier sibling wins. The root itself
  // may match the first name, as "Root" shows.
  const Row rows[] = {
      {{L"device"}, L"Device", kStaticText},               // the first of the name, without case
      {{L"Device", L"Alpha"}, L"Alpha", kListItem},        // the label passed over
      {{L"Device", L"Device", L"Beta"}, L"Beta", kListItem},
      {{L"Alpha"}, L"Alpha", kListItem},
      {{L"Panel", L"Alpha"}, L"Alpha", kPushButton},
      {{L"Root", L"Panel", L"Inner"}, L"Inner", kPushButton},
      {{L"Device", L"Inner"}, nullptr, 0},                 // Inner is not below any Device
      {{L"Inner", L"Panel"}, nullptr, 0},                  // the order of the path counts
      {{}, nullptr, 0},
  };
  for (const auto& r : rows) {
    std::wstring path;
    // Joins the path with "/" only to label the trace.
    for (const auto& n : r.path) path += L"/" + n;
    SCOPED_TRACE(kit::ToUtf8(path));
    const client::Element* e = client::Find(root, r.path);
    if (r.name == nullptr) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, r.name);
    EXPECT_EQ(e->role, r.role);
  }
}

// onDialogShown runs inside ShowModal. It reads the dialog's own tree and presses its OK button
// there, so dialogResult changes only after the dialog has been read and closed.
TEST_F(AccessOnWin32, ModalDialogHasATreeOfItsOwn) {
  client::Element dialogTree;
  bool read = false;
  window_.onDialogShown = [&](AccessDialog& d) {
    dialogTree = Tree(d.GetHWND());
    read = true;
    std::wstring error;
    EXPECT_TRUE(client::DoDefaultAction(d.GetHWND(), {L"OK"}, error)) << kit::ToUtf8(error);
  };
  std::wstring error;
  // "Tab A" is tab_a, whose click opens the dialog.
  ASSERT_TRUE(client::DoDefaultAction(h_, {L"Tab A"}, error)) << kit::ToUtf8(error);
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.dialogResult != -100; }));
  ASSERT_TRUE(read);
  EXPECT_EQ(dialogTree.role, kDialog);
  EXPECT_EQ(dialogTree.name, L"Question");
  std::vector<std::wstring> names;
  for (const auto& c : dialogTree.children) names.push_back(c.name);
  // The dialog's direct children in layout order: two buttons and the caption's close button.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"OK", L"Cancel", L"x"}));
  EXPECT_EQ(window_.dialogResult, kit::msg::kIdOk);
}

TEST_F(AccessOnWin32, ChangesAreAnnouncedAsWinEvents) {
  client::EventLog log;
  // The log must be listening before the actions run, or their events would be missed.
  ASSERT_TRUE(log.Active());
  struct Row {
    const wchar_t* what;
    std::function<void()> act;
    std::uint32_t event;
    const wchar_t* name;
    const wchar_t* value;
  };
  const Row rows[] = {
      {L"slider value", [&] { dynamic_cast<kit::Slider*>(window_.FindControl(L"sld"))->SetValue(9); }, kEventValueChange,
       L"Sensitivity", L"9"},
      {L"edit text", [&] { window_.FindControl(L"edt")->SetText(L"44"); }, kEventValueChange, L"Count", L"44"},
      {L"focus", [&] { window_.FindControl(L"chk")->SetFocus(); }, kEventFocus, L"Loud", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(kit::ToUtf8(r.what));
    // The log is cleared per row. The wait looks for an event of the expected kind from this
    // window, and only the first such event is examined.
    log.Clear();
    r.act();
    ASSERT_TRUE(probe::PumpUntil([&] {
      for (const auto& e : log.Events())
        if (e.event == r.event && e.window == h_) return true;
      return false;
    }, 5000));
    for (const auto& e : log.Events()) {
      if (e.event != r.event || e.window != h_) continue;
      // Events are raised on the window's client object. ElementOf resolves each one to the
      // element it concerns, whose name and value identify the control that changed.
      EXPECT_EQ(e.objectId, kObjidClient);
      client::Element element;
      std::wstring error;
      ASSERT_TRUE(client::EventLog::ElementOf(e, element, error)) << kit::ToUtf8(error);
      EXPECT_EQ(element.name, r.name);
      EXPECT_EQ(element.value, r.value);
      if (r.event == kEventFocus) {
        EXPECT_TRUE(element.state & kFocused);
      }
      break;
    }
  }
}

}  // namespace
