// The accessible tree over a window's controls: which controls are elements, roles and names per
// control class, states, values, screen locations, navigation in layout order, hit testing, the
// default action through the click path, child numbers and the announcements of changes.
#include <algorithm>

#include "kit/Accessible.h"
#include "tests/kit/KitTestSupport.h"

namespace {

using namespace kittest;
namespace ac = kit::access;
namespace hl = kit::headless;

class AccessTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    auto& t = kit::TextTable::Global();
    t.Set(L"*010", L"Settings");
    t.Set(L"*011", L"Go");
    t.Set(L"*012", L"Start now");
    t.Set(L"*013", L"Stage");
    t.Set(L"*014", L"Sensitivity");
    t.Set(L"*897", L"Press");
    t.Set(L"*898", L"Check");
    t.Set(L"*899", L"Uncheck");
    t.Set(L"*900", L"Select");
    t.Set(L"*901", L"Open");
    t.Set(L"*902", L"Close");
    t.Set(L"*903", L"Expand");
    t.Set(L"*904", L"Collapse");
    // Away from the screen's corner, so that client and screen coordinates differ.
    w = std::make_unique<TestWindow>(L"AccessWindow", L"XML\\access.xml");
    ASSERT_TRUE(w->Create(nullptr, L"Access test", kit::WindowKind::kOverlapped, false, {100, 50, 500, 450}));
    w->ShowWindow();
    backend->Pump();
    w->GetPaintManager().LayoutIfNeeded();
    dynamic_cast<kit::Combo*>(C(L"cmb"))->SelectItem(1, false);
  }
  void TearDown() override {
    ac::SetAnnouncer(std::move(previousAnnouncer));
    w.reset();
    KitTest::TearDown();
  }
  kit::Control* C(std::wstring_view name) { return w->FindControl(name); }
  ac::Node N(std::wstring_view name) { return ac::NodeOf(C(name)); }
  // Every element below `node`, depth first in layout order.
  static void Walk(const ac::Node& node, std::vector<ac::Node>& out) {
    for (const auto& child : ac::Children(node)) {
      out.push_back(child);
      Walk(child, out);
    }
  }
  std::vector<std::wstring> AllNames() {
    std::vector<ac::Node> all;
    Walk(ac::WindowNode(*w), all);
    std::vector<std::wstring> names;
    for (const auto& n : all) names.push_back(ac::NameOf(n));
    return names;
  }
  std::unique_ptr<TestWindow> w;
  // The backend's own (the Win32 one in the Windows test binary), put back after each test.
  ac::Announcer previousAnnouncer = ac::SetAnnouncer(nullptr);
};

TEST_F(AccessTest, RoleAndNamePerControlClass) {
  struct Row {
    const wchar_t* control;
    ac::Role role;
    const wchar_t* name;
    const wchar_t* description;
  };
  const Row rows[] = {
      {L"title", ac::Role::kStaticText, L"Settings", L""},    // text after the language look-up
      {L"btn_go", ac::Role::kPushButton, L"Go", L"Start now"},  // the tooltip describes it
      {L"spot", ac::Role::kPushButton, L"Start now", L""},    // no text: the tooltip names it
      {L"tab_a", ac::Role::kPageTab, L"Tab A", L""},          // role from the layout
      {L"opt_1", ac::Role::kRadioButton, L"One", L""},        // an option of a group
      {L"chk", ac::Role::kCheckButton, L"Loud", L""},
      {L"stage_1", ac::Role::kCheckButton, L"Stage 1", L""},  // option without group; accname with a part
      {L"sld", ac::Role::kSlider, L"Sensitivity", L""},       // accname as an id
      {L"edt", ac::Role::kText, L"Count", L""},               // the text is the value, not the name
      {L"edt_ro", ac::Role::kText, L"Fixed value", L""},
      {L"cmb", ac::Role::kComboBox, L"Device", L""},
      {L"pic", ac::Role::kGraphic, L"Picture", L""},
      {L"lst", ac::Role::kList, L"", L""},
      {L"row_a", ac::Role::kListItem, L"Row A", L""},
      {L"tree", ac::Role::kOutline, L"", L""},
      {L"folder", ac::Role::kOutlineItem, L"Group", L""},
      {L"grp", ac::Role::kGrouping, L"Panel", L""},
      {L"btn_off", ac::Role::kPushButton, L"Off", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.control);
    ac::Node n = N(r.control);
    ASSERT_TRUE(n.Valid());
    EXPECT_EQ(ac::RoleOf(n), r.role);
    EXPECT_EQ(ac::NameOf(n), r.name);
    EXPECT_EQ(ac::DescriptionOf(n), r.description);
  }
  ac::Node window = ac::WindowNode(*w);
  EXPECT_EQ(ac::RoleOf(window), ac::Role::kClient);
  EXPECT_EQ(ac::NameOf(window), L"Access test");
  // A language change is seen at once.
  kit::TextTable::Global().Set(L"*013", L"Stufe");
  EXPECT_EQ(ac::NameOf(N(L"stage_1")), L"Stufe 1");
}

TEST_F(AccessTest, TreeHoldsShownControlsInLayoutOrder) {
  // Nameless layouts, spacers and the nameless animation are see-through; hidden controls are absent.
  EXPECT_EQ(AllNames(), (std::vector<std::wstring>{
                            L"Settings", L"Go", L"Start now", L"Tab A", L"One", L"Two", L"Loud", L"Stage 1",
                            L"Sensitivity", L"Count", L"Fixed value", L"Device", L"Device", L"Alpha", L"Beta",
                            L"Picture", L"", L"Row A", L"Row B", L"", L"Group", L"Macro 1", L"Panel", L"Inner",
                            L"Off"}));
  // The combo's one child is its list, closed and so invisible, with the combo's items.
  ac::Node combo = N(L"cmb");
  auto kids = ac::Children(combo);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(ac::RoleOf(kids[0]), ac::Role::kList);
  EXPECT_TRUE(ac::StateOf(kids[0]) & ac::state::kInvisible);
  EXPECT_TRUE(ac::ScreenRect(kids[0]).Empty());
  // A tab that is shown later joins the tree.
  C(L"btn_hidden")->SetVisible(true);
  EXPECT_TRUE(N(L"btn_hidden").Valid());
  EXPECT_EQ(AllNames()[4], L"Hidden");
}

TEST_F(AccessTest, ParentChildrenAndNavigationAgree) {
  std::vector<ac::Node> all;
  Walk(ac::WindowNode(*w), all);
  ASSERT_GT(all.size(), 20u);
  for (const auto& n : all) {
    SCOPED_TRACE(ac::NameOf(n));
    ac::Node parent = ac::Parent(n);
    ASSERT_TRUE(parent.Valid());
    auto siblings = ac::Children(parent);
    auto at = std::find(siblings.begin(), siblings.end(), n);
    ASSERT_NE(at, siblings.end());
    ac::Node next = ac::Navigate(n, ac::Direction::kNext);
    ac::Node previous = ac::Navigate(n, ac::Direction::kPrevious);
    if (at + 1 == siblings.end()) EXPECT_FALSE(next.Valid());
    else EXPECT_EQ(next, *(at + 1));
    if (at == siblings.begin()) EXPECT_FALSE(previous.Valid());
    else EXPECT_EQ(previous, *(at - 1));
    auto kids = ac::Children(n);
    if (kids.empty()) {
      EXPECT_FALSE(ac::Navigate(n, ac::Direction::kFirstChild).Valid());
    } else {
      EXPECT_EQ(ac::Navigate(n, ac::Direction::kFirstChild), kids.front());
      EXPECT_EQ(ac::Navigate(n, ac::Direction::kLastChild), kids.back());
    }
  }
  EXPECT_FALSE(ac::Parent(ac::WindowNode(*w)).Valid());
  // On screen: the button right of "Go" is the spot, the row below "Go" is the options'.
  EXPECT_EQ(ac::Navigate(N(L"btn_go"), ac::Direction::kRight), N(L"spot"));
  EXPECT_EQ(ac::Navigate(N(L"btn_go"), ac::Direction::kLeft), N(L"title"));
  EXPECT_FALSE(ac::Navigate(N(L"btn_go"), ac::Direction::kUp).Valid());
}

TEST_F(AccessTest, StatesFollowTheControls) {
  using namespace ac::state;
  struct Row {
    const wchar_t* control;
    std::uint32_t set;
    std::uint32_t clear;
  };
  const Row rows[] = {
      {L"btn_go", kFocusable, kUnavailable | kChecked | kInvisible},
      {L"btn_off", kUnavailable, 0},  // its layout is disabled
      {L"opt_2", kChecked | kFocusable, 0},
      {L"opt_1", kFocusable, kChecked},
      {L"edt_ro", kReadOnly | kFocusable, 0},
      {L"edt", kFocusable, kReadOnly},
      {L"cmb", kHasPopup | kCollapsed | kFocusable, kExpanded},
      {L"title", kReadOnly, kFocusable},
      {L"row_a", kSelectable, kSelected},
      {L"folder", kSelectable | kExpanded, kCollapsed},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.control);
    const std::uint32_t s = ac::StateOf(N(r.control));
    EXPECT_EQ(s & r.set, r.set);
    EXPECT_EQ(s & r.clear, 0u);
  }
  // Combo items: the selected one, all invisible while the list is closed.
  auto items = ac::Children(ac::Children(N(L"cmb"))[0]);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(ac::StateOf(items[1]) & (kSelected | kInvisible), kSelected | kInvisible);
  EXPECT_EQ(ac::StateOf(items[0]) & kSelected, 0u);
  // Focus and selection as they change.
  C(L"edt")->SetFocus();
  EXPECT_TRUE(ac::StateOf(N(L"edt")) & kFocused);
  EXPECT_EQ(ac::Focused(*w), N(L"edt"));
  ASSERT_TRUE(hl::Click(C(L"row_b")));
  EXPECT_TRUE(ac::StateOf(N(L"row_b")) & kSelected);
  EXPECT_EQ(ac::Selection(N(L"lst")), std::vector<ac::Node>{N(L"row_b")});
  C(L"btn_go")->SetEnabled(false);
  EXPECT_TRUE(ac::StateOf(N(L"btn_go")) & kUnavailable);
}

TEST_F(AccessTest, ValuesOfSliderEditComboAndTreeNode) {
  EXPECT_EQ(ac::ValueOf(N(L"sld")), L"7");
  EXPECT_EQ(ac::ValueOf(N(L"edt")), L"12");
  EXPECT_EQ(ac::ValueOf(N(L"cmb")), L"Beta");
  EXPECT_EQ(ac::ValueOf(N(L"folder")), L"0");
  EXPECT_EQ(ac::ValueOf(N(L"leaf")), L"1");
  EXPECT_FALSE(ac::ValueOf(N(L"btn_go")).has_value());
  ASSERT_TRUE(hl::DragSlider(dynamic_cast<kit::Slider*>(C(L"sld")), 12));
  EXPECT_EQ(ac::ValueOf(N(L"sld")), L"12");
  ASSERT_TRUE(hl::SelectComboItem(dynamic_cast<kit::Combo*>(C(L"cmb")), 0));
  EXPECT_EQ(ac::ValueOf(N(L"cmb")), L"Alpha");
}

TEST_F(AccessTest, LocationsAreScreenPixelsAndHitTestFindsTheDeepestElement) {
  const kit::Point origin = w->ClientToScreen({0, 0});
  ASSERT_NE(origin, (kit::Point{0, 0}));
  for (const wchar_t* name : {L"btn_go", L"sld", L"row_a", L"inner"}) {
    SCOPED_TRACE(name);
    const kit::Rect client = C(name)->GetPos();
    ASSERT_FALSE(client.Empty());
    EXPECT_EQ(ac::ScreenRect(N(name)), client.Offset(origin.x, origin.y));
    EXPECT_EQ(ac::HitTest(*w, ac::ScreenRect(N(name)).Center()), N(name));
  }
  // Between the controls: the window itself; outside it: nothing.
  const kit::Rect spacer = C(L"title")->GetPos();
  EXPECT_EQ(ac::HitTest(*w, {origin.x + spacer.right + 5, origin.y + spacer.top + 5}), ac::WindowNode(*w));
  EXPECT_FALSE(ac::HitTest(*w, {origin.x - 5, origin.y - 5}).Valid());
}

TEST_F(AccessTest, DefaultActionTakesTheClickPath) {
  struct Row {
    const wchar_t* control;
    const wchar_t* verb;
    std::vector<std::wstring> seen;  // "type:sender" of what the window hears
  };
  const Row rows[] = {
      {L"btn_go", L"Press", {L"click:btn_go"}},
      {L"opt_1", L"Select", {L"click:opt_1", L"selectchanged:opt_1"}},
      {L"chk", L"Check", {L"click:chk", L"selectchanged:chk"}},
      {L"row_a", L"Select", {L"itemselect:lst", L"itemclick:lst"}},
      {L"btn_off", L"Press", {}},  // unavailable: nothing happens
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.control);
    ac::Node n = N(r.control);
    EXPECT_EQ(ac::DefaultActionOf(n), r.verb);
    w->seen.clear();
    EXPECT_EQ(ac::DoDefaultAction(n), !r.seen.empty());
    EXPECT_EQ(Types(w->seen, {L"click", L"selectchanged", L"itemselect", L"itemclick"}), r.seen);
  }
  EXPECT_EQ(ac::DefaultActionOf(N(L"chk")), L"Uncheck");
  EXPECT_EQ(ac::DefaultActionOf(N(L"sld")), L"");
  EXPECT_FALSE(ac::DoDefaultAction(N(L"sld")));
  // A combo item is chosen as from the open list; the combo opens and closes by its own action.
  auto items = ac::Children(ac::Children(N(L"cmb"))[0]);
  w->seen.clear();
  EXPECT_TRUE(ac::DoDefaultAction(items[0]));
  EXPECT_EQ(Types(w->seen, {L"itemselect"}), std::vector<std::wstring>{L"itemselect:cmb"});
  auto* combo = dynamic_cast<kit::Combo*>(C(L"cmb"));
  EXPECT_EQ(ac::DefaultActionOf(N(L"cmb")), L"Open");
  EXPECT_TRUE(ac::DoDefaultAction(N(L"cmb")));
  EXPECT_TRUE(combo->IsDropDownOpen());
  EXPECT_EQ(ac::StateOf(N(L"cmb")) & ac::state::kExpanded, ac::state::kExpanded);
  EXPECT_FALSE(ac::StateOf(items[1]) & ac::state::kInvisible);
  EXPECT_FALSE(ac::ScreenRect(items[1]).Empty());
  EXPECT_EQ(ac::DefaultActionOf(N(L"cmb")), L"Close");
  // A folder of the tree collapses.
  EXPECT_EQ(ac::DefaultActionOf(N(L"folder")), L"Collapse");
  combo->CloseDropDown();
  backend->Pump();
  EXPECT_TRUE(ac::DoDefaultAction(N(L"folder")));
  EXPECT_FALSE(N(L"leaf").Valid());
}

TEST_F(AccessTest, RequestedDefaultActionRunsFromTheLoop) {
  ac::Node n = N(L"btn_go");
  w->seen.clear();
  ASSERT_TRUE(ac::RequestDefaultAction(n));
  EXPECT_TRUE(Types(w->seen, {L"click"}).empty());
  backend->Pump();
  EXPECT_EQ(Types(w->seen, {L"click"}), std::vector<std::wstring>{L"click:btn_go"});
  EXPECT_FALSE(ac::RequestDefaultAction(N(L"sld")));
  // The control goes before the loop comes round: nothing happens, nothing breaks.
  ASSERT_TRUE(ac::RequestDefaultAction(N(L"inner")));
  auto* grp = dynamic_cast<kit::Container*>(C(L"grp"));
  grp->RemoveAll();
  w->seen.clear();
  backend->Pump();
  EXPECT_TRUE(Types(w->seen, {L"click"}).empty());
}

TEST_F(AccessTest, ChildNumbersFindTheirElementWhileItLives) {
  for (const wchar_t* name : {L"btn_go", L"sld", L"row_b"}) {
    SCOPED_TRACE(name);
    const long id = ac::ChildIdOf(N(name));
    EXPECT_GE(id, ac::kFirstChildId);
    EXPECT_EQ(ac::ChildIdOf(N(name)), id);
    EXPECT_EQ(ac::NodeOfChildId(*w, id), N(name));
  }
  ac::Node list = ac::Children(N(L"cmb"))[0];
  EXPECT_EQ(ac::NodeOfChildId(*w, ac::ChildIdOf(list)), list);
  EXPECT_EQ(ac::NodeOfChildId(*w, 0), ac::WindowNode(*w));
  const long inner = ac::ChildIdOf(N(L"inner"));
  dynamic_cast<kit::Container*>(C(L"grp"))->RemoveAll();
  EXPECT_FALSE(ac::NodeOfChildId(*w, inner).Valid());
  EXPECT_FALSE(ac::NodeOfChildId(*w, 5).Valid());
}

TEST_F(AccessTest, ChangesAreAnnounced) {
  std::vector<std::pair<std::wstring, ac::Event>> heard;
  ac::SetAnnouncer([&](const ac::Node& n, ac::Event e) {
    heard.emplace_back(n.control ? n.control->GetName() : L"(window)", e);
    // Each one names an element a client can find by its number.
    EXPECT_EQ(ac::NodeOfChildId(*n.window, ac::ChildIdOf(n)), n);
  });
  using E = ac::Event;
  using Heard = std::vector<std::pair<std::wstring, E>>;
  struct Row {
    const wchar_t* what;
    std::function<void()> act;
    Heard expected;
  };
  const Row rows[] = {
      {L"click on an option", [&] { hl::Click(C(L"opt_1")); },
       Heard{{L"opt_1", E::kFocus}, {L"opt_1", E::kStateChange}, {L"opt_2", E::kStateChange}}},
      {L"slider key", [&] { hl::PressKey(C(L"sld"), kit::key::kRight); }, Heard{}},
      {L"label text", [&] { C(L"title")->SetText(L"Other"); }, Heard{{L"title", E::kNameChange}}},
      {L"edit text", [&] { C(L"edt")->SetText(L"13"); }, Heard{{L"edt", E::kValueChange}}},
      {L"slider value", [&] { dynamic_cast<kit::Slider*>(C(L"sld"))->SetValue(3); }, Heard{{L"sld", E::kValueChange}}},
      {L"combo choice", [&] { dynamic_cast<kit::Combo*>(C(L"cmb"))->SelectItem(0, false); },
       Heard{{L"", E::kStateChange}, {L"", E::kStateChange}, {L"cmb", E::kValueChange}}},
      {L"list row", [&] { dynamic_cast<kit::List*>(C(L"lst"))->SelectItem(1, false); },
       Heard{{L"row_b", E::kStateChange}, {L"row_b", E::kSelection}}},
      {L"disabled", [&] { C(L"btn_go")->SetEnabled(false); }, Heard{{L"btn_go", E::kStateChange}}},
      {L"tree folder", [&] { dynamic_cast<kit::TreeNode*>(C(L"folder"))->SetExpanded(false); },
       Heard{{L"folder", E::kStateChange}}},
      {L"accessible name", [&] { C(L"pic")->SetAccessibleName(L"Photo"); }, Heard{{L"pic", E::kNameChange}}},
      {L"hidden control", [&] { C(L"hidden_child")->SetText(L"Still gone"); }, Heard{}},
      {L"focus by Tab", [&] { C(L"edt")->SetFocus(); hl::Tab(C(L"edt")); }, Heard{{L"edt", E::kFocus}, {L"edt_ro", E::kFocus}}},
      // The open list takes the focus in its own window, then the combo says it is expanded.
      {L"combo opens", [&] { dynamic_cast<kit::Combo*>(C(L"cmb"))->ShowDropDown(); },
       Heard{{L"", E::kFocus}, {L"cmb", E::kStateChange}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    heard.clear();
    r.act();
    if (std::wstring(r.what) == L"slider key") {
      // The slider did not have the focus: the key went elsewhere. Focused, it moves and says so.
      C(L"sld")->SetFocus();
      heard.clear();
      hl::PressKey(C(L"sld"), kit::key::kRight);
      EXPECT_EQ(heard, (Heard{{L"sld", E::kValueChange}}));
      continue;
    }
    EXPECT_EQ(heard, r.expected);
  }
  // Without a receiver nothing is kept for later.
  ac::SetAnnouncer(nullptr);
  heard.clear();
  C(L"title")->SetText(L"Quiet");
  EXPECT_TRUE(heard.empty());
}

TEST_F(AccessTest, ModalWindowIsADialog) {
  ac::Role role = ac::Role::kNone;
  std::vector<std::wstring> names;
  std::vector<std::wstring> seen;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& d) {
    ac::Node root = ac::WindowNode(d);
    role = ac::RoleOf(root);
    for (const auto& n : ac::Children(root)) names.push_back(ac::NameOf(n));
    // Its OK button by its name, pressed as a screen reader would.
    for (const auto& n : ac::Children(root)) {
      if (ac::NameOf(n) == L"OK") ac::RequestDefaultAction(n);
    }
  });
  TestWindow dialog(L"MessageBox", L"XML\\dialog.xml");
  dialog.onNotify = [&](kit::Notification& n) {
    if (n.Is(L"click")) {
      seen.push_back(n.SenderName());
      dialog.Close(kit::msg::kIdOk);
    }
  };
  ASSERT_TRUE(dialog.Create(w->GetHWND(), L"Question", kit::WindowKind::kPopup, true));
  EXPECT_EQ(dialog.ShowModal(), kit::msg::kIdOk);
  EXPECT_EQ(role, ac::Role::kDialog);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"OK", L"Cancel", L"x"}));
  EXPECT_EQ(seen, std::vector<std::wstring>{L"btn_ok"});
}

}  // namespace

namespace {

TEST_F(AccessTest, PopupMenuIsAMenuOfItemsThatActLikeAClick) {
  kit::MenuWindow* menu = kit::MenuWindow::Show(w->GetPaintManager(), {50, 50}, L"XML\\menu.xml", C(L"lst"));
  ASSERT_NE(menu, nullptr);
  backend->Pump();
  ac::Node root = ac::WindowNode(*menu);
  EXPECT_EQ(ac::RoleOf(root), ac::Role::kMenuPopup);
  std::vector<std::wstring> items;
  ac::Node deleteItem;
  for (const auto& n : ac::Children(root)) {
    EXPECT_EQ(ac::RoleOf(n), ac::Role::kMenuItem);
    EXPECT_EQ(ac::DefaultActionOf(n), L"Press");
    items.push_back(ac::NameOf(n));
    if (ac::NameOf(n) == L"Delete") deleteItem = n;
  }
  EXPECT_EQ(items, (std::vector<std::wstring>{L"New", L"Delete"}));
  // Pressed as a screen reader would: the window that opened the menu hears the item, the menu closes.
  w->seen.clear();
  ASSERT_TRUE(ac::RequestDefaultAction(deleteItem));
  backend->Pump();
  EXPECT_EQ(Types(w->seen, {L"menu_Name_Delete"}), std::vector<std::wstring>{L"menu_Name_Delete:lst"});
  EXPECT_TRUE(kit::MenuWindow::OpenMenus().empty());
}

// While a modal dialog is open its owner takes no input: neither a default action asked for now
// nor one asked for before the dialog opened and run from its loop reaches the owner's controls.
TEST_F(AccessTest, OwnerOfAnOpenModalDialogTakesNoAction) {
  std::vector<bool> answers;
  std::vector<std::wstring> clicksWhileOpen;
  ASSERT_TRUE(ac::RequestDefaultAction(N(L"btn_go")));  // queued before the dialog opens
  backend->SetModalScript(L"MessageBox", [&](kit::Window& d) {
    backend->Pump();  // the modal loop runs what was queued
    answers.push_back(ac::DoDefaultAction(N(L"btn_go")));
    answers.push_back(ac::DoDefaultAction(N(L"chk")));
    answers.push_back(ac::RequestDefaultAction(N(L"btn_go")));
    backend->Pump();
    clicksWhileOpen = Types(w->seen, {L"click", L"selectchanged"});
    d.Close(kit::msg::kIdCancel);
  });
  w->seen.clear();
  TestWindow dialog(L"MessageBox", L"XML\\dialog.xml");
  ASSERT_TRUE(dialog.Create(w->GetHWND(), L"Question", kit::WindowKind::kPopup, true));
  dialog.ShowModal();
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(clicksWhileOpen.empty()) << clicksWhileOpen.front();
  // Closed: the owner acts again.
  w->seen.clear();
  EXPECT_TRUE(ac::DoDefaultAction(N(L"btn_go")));
  EXPECT_EQ(Types(w->seen, {L"click"}), std::vector<std::wstring>{L"click:btn_go"});
}

}  // namespace
