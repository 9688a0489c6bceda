// Controls and notifications: option groups, raised and quiet selection, sliders, combos, edits, lists,
// trees, animations, menus, listener order, queued notifications and posts from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KitTestSupport.h"

namespace {

using kittest::KitTest;
using kittest::Seen;
namespace hl = kit::headless;

class KitControls : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    w = Open(L"XML\\controls.xml");
    ASSERT_TRUE(w);
    // Notifications raised while the layout loaded are dropped, so each test's log holds only what
    // the test itself caused.
    w->seen.clear();
  }
  void TearDown() override {
    // The window is released before the base class tears down, so it is destroyed while everything
    // the base set up still exists.
    w.reset();
    KitTest::TearDown();
  }
  // Filters the window's notification record to the given types. The tests compare the result as
  // type:sender strings in arrival order, for example click:opt_b.
  std::vector<std::wstring> Log(std::vector<std::wstring> keep) const { return Types(w->seen, std::move(keep)); }
  std::unique_ptr<kittest::TestWindow> w;
};

TEST_F(KitControls, OptionGroupKeepsOneSelectedAndRaisesOneEvent) {
  auto* a = Find<kit::Option>(*w, L"opt_a");
  auto* b = Find<kit::Option>(*w, L"opt_b");
  auto* c = Find<kit::Option>(*w, L"opt_c");
  auto* other = Find<kit::Option>(*w, L"opt_other");
  ASSERT_TRUE(a && b && c && other);
  // opt_a starts selected from the layout. opt_other is in a separate group and is checked below.
  EXPECT_TRUE(a->IsSelected());
  ASSERT_TRUE(hl::Click(b));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(c->IsSelected());
  EXPECT_TRUE(other->IsSelected());  // another group is untouched
  // One click gives exactly one click and then one selectchanged, both from the newly chosen
  // option. The option that loses the selection raises nothing.
  EXPECT_EQ(Log({L"click", L"selectchanged"}), (std::vector<std::wstring>{L"click:opt_b", L"selectchanged:opt_b"}));
  // Clicking the selected option again changes nothing.
  w->seen.clear();
  ASSERT_TRUE(hl::Click(b));
  EXPECT_TRUE(b->IsSelected());
  // The click is still reported, but with no change there is no selectchanged.
  EXPECT_EQ(Log({L"click", L"selectchanged"}), (std::vector<std::wstring>{L"click:opt_b"}));
}

// One row of the parameterised selection test: the control to set, the state to set it to, whether
// the call may raise an event, and whether one is expected.
struct SelectCase {
  const wchar_t* control;
  bool select;
  bool trigger;
  bool expectEvent;
};

// Reuses the KitControls fixture, so each case starts from the freshly loaded layout.
class KitSelect : public KitControls, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(KitSelect, SelectChangedOnlyWhenAskedAndChanged) {
  const SelectCase& s = GetParam();
  auto* o = Find<kit::Option>(*w, s.control);
  ASSERT_NE(o, nullptr);
  bool before = o->IsSelected();
  // The second argument asks for a notification. The cases show one is sent only when it was asked
  // for and the state actually changes.
  o->Selected(s.select, s.trigger);
  EXPECT_EQ(o->IsSelected(), s.select);
  auto log = Log({L"selectchanged"});
  if (s.expectEvent) {
    EXPECT_EQ(log, (std::vector<std::wstring>{std::wstring(L"selectchanged:") + s.control}));
  } else {
    // On failure, prints the state the control had before the call.
    EXPECT_TRUE(log.empty()) << "was " << before;
  }
  // Setting the selection from code never produces a click.
  EXPECT_EQ(Log({L"click"}).size(), 0u);
}

// opt_a is selected at load, so selecting it again raises nothing, and clearing it takes effect
// but raises nothing either. check_x starts clear, so only the raised set-to-true case sends an
// event.
INSTANTIATE_TEST_SUITE_P(Cases, KitSelect,
                         ::testing::Values(SelectCase{L"opt_b", true, false, false},  // quiet
                                           SelectCase{L"opt_b", true, true, true},
                                           SelectCase{L"opt_a", true, true, false},    // already selected
                                           SelectCase{L"opt_a", false, true, false},   // a group member clearing itself
                                           SelectCase{L"check_x", true, true, true},
                                           SelectCase{L"check_x", true, false, false},
                                           SelectCase{L"check_x", false, true, false}));  // already clear

// A quiet selection still clears the group's other member: opt_a loses the selection although no
// selectchanged is sent.
TEST_F(KitControls, QuietSelectionStillKeepsTheGroupSingle) {
  auto* a = Find<kit::Option>(*w, L"opt_a");
  auto* c = Find<kit::Option>(*w, L"opt_c");
  c->Selected(true, false);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(c->IsSelected());
  EXPECT_TRUE(Log({L"selectchanged"}).empty());
}

TEST_F(KitControls, CheckBoxTogglesAndReportsEachChange) {
  auto* x = Find<kit::CheckBox>(*w, L"check_x");
  ASSERT_NE(x, nullptr);
  std::vector<bool> states;
  // The handler reads the check state when the notification arrives. The recorded values are
  // therefore the state each event reports: checked after the first click, clear after the second.
  w->onNotify = [&](kit::Notification& n) {
    if (n.Is(L"selectchanged")) states.push_back(x->GetCheck());
  };
  ASSERT_TRUE(hl::Click(x));
  ASSERT_TRUE(hl::Click(x));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(KitControls, UnreachableControlsTakeNoInput) {
  auto* disabled = Find<kit::Button>(*w, L"btn_disabled");
  auto* ok = Find<kit::Button>(*w, L"btn_ok");
  ASSERT_TRUE(disabled && ok);
  // A click on a disabled control reports failure and leaves no click notification.
  EXPECT_FALSE(hl::Click(disabled));
  ok->SetVisible(false);
  EXPECT_FALSE(hl::Click(ok));
  ok->SetVisible(true);
  ok->GetParent()->SetEnabled(false);  // a disabled parent disables what is inside
  EXPECT_FALSE(hl::Click(ok));
  // Activating from code is refused as well while the parent is disabled.
  EXPECT_FALSE(ok->Activate());
  ok->GetParent()->SetEnabled(true);
  // None of the refused attempts left a click in the log.
  EXPECT_TRUE(Log({L"click"}).empty());
  EXPECT_TRUE(hl::Click(ok));
  EXPECT_EQ(Log({L"click"}), (std::vector<std::wstring>{L"click:btn_ok"}));
}

TEST_F(KitControls, SliderSendsChangingWhileDraggedThenChangedOnce) {
  auto* s = Find<kit::Slider>(*w, L"slider");
  ASSERT_NE(s, nullptr);
  std::vector<std::wstring> events;
  w->onNotify = [&](kit::Notification& n) {
    // Each entry pairs the notification type with the slider's value at that moment, for example
    // valuechanging=3.
    if (n.From(L"slider")) events.push_back(n.type + L"=" + std::to_wstring(s->GetValue()));
  };
  ASSERT_TRUE(hl::DragSlider(s, 5));
  // The drag moves one unit at a time and reports each step as valuechanging. valuechanged comes
  // once, at release, with the final value 5.
  EXPECT_EQ(events, (std::vector<std::wstring>{L"valuechanging=3", L"valuechanging=4", L"valuechanging=5",
                                               L"valuechanged=5"}));
  events.clear();
  ASSERT_TRUE(hl::DragSlider(s, 5));  // pressed and released without a change
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(hl::DragSlider(s, 0));
  EXPECT_EQ(events.back(), L"valuechanged=0");
  // Dragging from 5 to 0 passes 4, 3, 2, 1 and 0. That is five valuechanging events plus one
  // valuechanged, six in all.
  EXPECT_EQ(events.size(), 6u);
  events.clear();
  s->SetValue(42);  // programmatic: clamped, no notification
  // 42 is clamped to 10, the slider's top.
  EXPECT_EQ(s->GetValue(), 10);
  EXPECT_TRUE(events.empty());
}

TEST_F(KitControls, ComboSelectionFromItsDropListRaisesItemSelect) {
  auto* combo = Find<kit::Combo>(*w, L"combo");
  ASSERT_NE(combo, nullptr);
  // No item is selected at load.
  EXPECT_EQ(combo->GetCurSel(), -1);
  std::vector<std::uintptr_t> params;
  w->onNotify = [&](kit::Notification& n) {
    // wParam carries the chosen index.
    if (n.Is(L"itemselect")) params.push_back(n.wParam);
  };
  ASSERT_TRUE(hl::SelectComboItem(combo, 2));
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->GetItem(2)->GetUserData(), L"3");
  EXPECT_EQ(params, (std::vector<std::uintptr_t>{2}));
  EXPECT_EQ(Log({L"itemselect"}), (std::vector<std::wstring>{L"itemselect:combo"}));
  // Pumping lets the drop list close, after which the backend has no drop-list window left.
  backend->Pump();
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_EQ(backend->FindByClass(L"KitComboDrop"), nullptr);
  // Quiet and out-of-range selections.
  EXPECT_TRUE(combo->SelectItem(0, false));
  // Index 3 is refused and the quiet selection at 0 stays. The param list still holds only the one
  // raised selection.
  EXPECT_FALSE(combo->SelectItem(3));
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(params.size(), 1u);
  // A disabled combo does not open.
  combo->SetEnabled(false);
  // The helper fails because the drop list never opens, so the selection stays at 0.
  EXPECT_FALSE(hl::SelectComboItem(combo, 1));
  EXPECT_EQ(combo->GetCurSel(), 0);
}

TEST_F(KitControls, ComboGoneWhileItsListIsOpenClosesTheList) {
  auto* combo = Find<kit::Combo>(*w, L"combo");
  ASSERT_TRUE(hl::Click(combo));
  ASSERT_TRUE(combo->IsDropDownOpen());
  // Removing the combo while its drop list is open must also take the drop list down once queued
  // work runs.
  dynamic_cast<kit::Container*>(combo->GetParent())->Remove(combo);
  backend->Pump();
  EXPECT_EQ(backend->FindByClass(L"KitComboDrop"), nullptr);
}

TEST_F(KitControls, QueuedNotificationsArriveAfterTheHandlerInTheOrderSent) {
  std::vector<std::wstring> order;
  kit::PaintManager& pm = w->GetPaintManager();
  w->onNotify = [&](kit::Notification& n) {
    // Hover notifications from the helper's pointer movement are skipped, so the order holds only
    // the click and the test's own types.
    if (n.Is(L"mouseenter") || n.Is(L"mouseleave")) return;
    order.push_back(n.type);
    if (n.Is(L"click")) {
      // A trailing true queues the notification and false delivers it at once. C is therefore
      // handled inside the click handler, before end of click, while A and B wait.
      pm.SendNotify(nullptr, L"A", 0, 1, true);
      pm.SendNotify(nullptr, L"B", 0, 2, true);
      pm.SendNotify(nullptr, L"C", 0, 3, false);
      order.push_back(L"end of click");
    } else if (n.Is(L"A")) {
      // D is queued while A is being delivered, so it lands behind B.
      pm.SendNotify(nullptr, L"D", 0, 4, true);
    }
  };
  ASSERT_TRUE(hl::Click(Find<kit::Button>(*w, L"btn_ok")));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"click", L"C", L"end of click"}));
  // After the click returns, A and B are queued; D is not queued yet.
  EXPECT_EQ(pm.QueuedNotificationCount(), 2u);
  backend->Pump();
  // Pumping delivers the queue in send order: A, then B, then D, which A's handler added.
  EXPECT_EQ(order, (std::vector<std::wstring>{L"click", L"C", L"end of click", L"A", L"B", L"D"}));
  std::vector<std::intptr_t> params;
  for (const Seen& s : w->seen) {
    // Only the test's one-letter types are picked out of the record. Their lParam values 3, 1, 2,
    // 4 match the delivery order C, A, B, D.
    if (s.type.size() == 1) params.push_back(s.lParam);
  }
  EXPECT_EQ(params, (std::vector<std::intptr_t>{3, 1, 2, 4}));
}

TEST_F(KitControls, QueuedNotificationOfARemovedControlLosesItsSender) {
  auto* ok = Find<kit::Button>(*w, L"btn_ok");
  // The notification is queued with the button as sender, and the button is removed before the
  // queue runs.
  w->GetPaintManager().SendNotify(ok, L"late", 0, 0, true);
  dynamic_cast<kit::Container*>(ok->GetParent())->Remove(ok);
  backend->Pump();
  ASSERT_FALSE(w->seen.empty());
  EXPECT_EQ(w->seen.back().type, L"late");
  // The queued notification is still delivered, but with no sender name.
  EXPECT_EQ(w->seen.back().sender, L"");
}

TEST_F(KitControls, ListenersRunInRegistrationOrder) {
  std::vector<Seen> log;
  // Each recorder writes to the shared log under its own name.
  kittest::Recorder first(L"first", log), second(L"second", log), third(L"third", log);
  kit::PaintManager& pm = w->GetPaintManager();
  pm.AddNotifier(&first);
  pm.AddNotifier(&second);
  pm.AddNotifier(&third);
  pm.AddNotifier(&first);  // once only
  // A listener that removes a later one: the removed one is not called any more.
  first.onNotify = [&](kit::Notification&) { pm.RemoveNotifier(&second); };
  w->onNotify = [&](kit::Notification& n) { log.push_back({L"window", n.type, {}, 0, 0}); };
  pm.SendNotify(nullptr, L"Update_Profile");
  std::vector<std::wstring> who;
  for (const Seen& s : log) who.push_back(s.listener);
  // The window's own handler runs first, then the listeners in the order they were added. The
  // duplicate add of first gives no extra call, and second is skipped because first removed it
  // during the same send.
  EXPECT_EQ(who, (std::vector<std::wstring>{L"window", L"first", L"third"}));
  // The recorders are locals of this test, while the paint manager lives on until TearDown, so the
  // remaining ones are removed before they go out of scope.
  pm.RemoveNotifier(&first);
  pm.RemoveNotifier(&third);
}

TEST_F(KitControls, PostsFromAnotherThreadRunOnTheUiThreadInOrder) {
  kit::UiPoster poster = w->GetPaintManager().Poster();
  kit::NativeHandle handle = w->GetHWND();
  std::vector<int> ran;
  std::thread::id uiThread = std::this_thread::get_id();
  bool allOnUi = true;
  std::vector<std::uintptr_t> messages;
  // Message 1002 is marked handled and its wParam recorded. This checks that a raw window message
  // posted from the worker also arrives.
  w->onMessage = [&](std::uint32_t m, std::uintptr_t wp, std::intptr_t, bool& handled) -> std::intptr_t {
    if (m == 1002) {
      messages.push_back(wp);
      handled = true;
    }
    return 0;
  };
  // The worker posts 50 closures and then one window message. None of them runs on the worker.
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      poster.Post([&, i] {
        ran.push_back(i);
        // Each closure checks that it runs on the thread that started the test, which is the one
        // pumping.
        allOnUi = allOnUi && std::this_thread::get_id() == uiThread;
      });
    }
    kit::CurrentBackend()->PostWindowMessage(handle, 1002, 7, 0);
  });
  // Pumps until all 50 closures and the message have run, or gives up after 20 seconds.
  bool done = backend->PumpUntil([&] { return ran.size() == 50 && messages.size() == 1; }, std::chrono::seconds(20));
  // Joined before the ASSERT so that a failed wait never leaves a joinable std::thread, whose
  // destruction would call std::terminate.
  worker.join();
  ASSERT_TRUE(done);
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i;
  // The closures ran in the order posted, 0 to 49.
  EXPECT_EQ(ran, expected);
  EXPECT_TRUE(allOnUi);
  EXPECT_EQ(messages, (std::vector<std::uintptr_t>{7}));

  // Once the window is gone, posts to it are refused and queued ones do not run.
  bool ranLate = false;
  // The post is accepted while the window is alive, but the window is destroyed before the queue
  // is pumped.
  EXPECT_TRUE(poster.Post([&] { ranLate = true; }));
  w.reset();
  backend->Pump();
  // The post accepted before the window went away never runs.
  EXPECT_FALSE(ranLate);
  // The copied poster and the native handle both refuse new work once the window is gone.
  EXPECT_FALSE(poster.Post([] {}));
  EXPECT_FALSE(kit::CurrentBackend()->PostWindowMessage(handle, 1002, 0, 0));
}

TEST_F(KitControls, NumberEditTakesDigitsUpToItsLength) {
  auto* e = Find<kit::Edit>(*w, L"num_edit");
  ASSERT_NE(e, nullptr);
  std::vector<std::wstring> texts;
  w->onNotify = [&](kit::Notification& n) {
    if (n.From(L"num_edit") && n.Is(L"textchanged")) texts.push_back(e->GetText());
  };
  ASSERT_TRUE(hl::TypeText(e, L"12a345"));
  // The letter a is dropped without a notification and 5 is refused, so the edit holds at most
  // four digits. Each accepted character raises one textchanged.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"12", L"123", L"1234"}));
  // Typing alone does not move the focus away.
  EXPECT_EQ(Log({L"killfocus"}).size(), 0u);
  ASSERT_TRUE(hl::LeaveEdit(e));
  EXPECT_EQ(Log({L"killfocus"}), (std::vector<std::wstring>{L"killfocus:num_edit"}));
  EXPECT_FALSE(e->IsFocused());
  // A text that breaks the rules (pasted letters) is refused, the last good one kept.
  ASSERT_TRUE(hl::Click(e));
  hl::HeadlessWindow* native = hl::WindowOf(e);
  // The call succeeds, but the rejected text is replaced: both the control and the native editor
  // fall back to 1234.
  ASSERT_TRUE(native->SetEditorText(L"12x"));
  EXPECT_EQ(e->GetText(), L"1234");
  EXPECT_EQ(native->EditorText(), L"1234");
}

TEST_F(KitControls, HandlerCorrectionShowsInTheEditorAtOnce) {
  auto* e = Find<kit::Edit>(*w, L"num_edit");
  w->onNotify = [&](kit::Notification& n) {
    // The handler caps the value at 15. Typing 2 passes; typing 0 makes 20, which the handler
    // rewrites.
    if (n.From(L"num_edit") && n.Is(L"textchanged") && std::stoi(e->GetText()) > 15) e->SetText(L"15");
  };
  ASSERT_TRUE(hl::TypeText(e, L"20"));
  EXPECT_EQ(e->GetText(), L"15");
  // The correction made inside the handler reaches the native editor at once, not on a later pump.
  EXPECT_EQ(hl::WindowOf(e)->EditorText(), L"15");
}

TEST_F(KitControls, ReadOnlyEditDoesNotChange) {
  auto* e = Find<kit::Edit>(*w, L"ro_edit");
  hl::TypeText(e, L"abc");
  // Whatever the typing helper returns, the text stays as loaded and no textchanged is raised.
  EXPECT_EQ(e->GetText(), L"fixed");
  EXPECT_TRUE(Log({L"textchanged"}).empty());
}

TEST_F(KitControls, ListSelectionAndContextMenu) {
  auto* list = Find<kit::List>(*w, L"list");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(hl::SelectListItem(list, 1));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(Log({L"itemselect"}), (std::vector<std::wstring>{L"itemselect:list"}));
  // The row reports the selection as well as the list.
  EXPECT_TRUE(dynamic_cast<kit::ListLabelElement*>(list->GetItemAt(1))->IsSelected());
  w->seen.clear();
  ASSERT_TRUE(hl::RightClick(list->GetItemAt(0)));
  // The row under the pointer becomes the selection, then the list asks for its menu.
  EXPECT_EQ(Log({L"itemselect", L"menu"}), (std::vector<std::wstring>{L"itemselect:list", L"menu:list"}));
  EXPECT_EQ(list->GetCurSel(), 0);
  // The list has two rows here, so index 2 is out of range; the row added next takes index 2.
  EXPECT_FALSE(list->SelectItem(2));
  auto* added = list->AddItem(L"r2", L"12");
  EXPECT_EQ(added->GetIndex(), 2);
}

TEST_F(KitControls, TreeNodesNestFoldAndSelect) {
  auto* tree = Find<kit::TreeView>(*w, L"tree");
  auto* folder = Find<kit::TreeNode>(*w, L"folder1");
  auto* leaf2 = Find<kit::TreeNode>(*w, L"leaf2");
  ASSERT_TRUE(tree && folder && leaf2);
  // Two roots: folder1 and folder2.
  EXPECT_EQ(tree->GetRootCount(), 2);
  EXPECT_EQ(folder->GetChildCount(), 2);
  EXPECT_EQ(leaf2->GetParentNode(), folder);
  // Levels count from 0 at the roots, so a child of a root is level 1.
  EXPECT_EQ(leaf2->GetTreeLevel(), 1);
  EXPECT_EQ(leaf2->IndexInParent(), 1);
  EXPECT_EQ(Find<kit::TreeNode>(*w, L"folder2")->IndexInParent(), 1);
  EXPECT_TRUE(folder->IsFolder());
  EXPECT_EQ(folder->GetFolderAttr(), L"width=\"12\"");
  // The folderattr string is applied to the node's folder button, which gives it the fixed width
  // 12.
  EXPECT_EQ(folder->GetFolderButton()->GetFixedWidth(), 12);
  // Rows in tree order: folder1, leaf1, leaf2, folder2.
  EXPECT_EQ(tree->GetItemIndex(leaf2), 2);

  // A node added under a folder goes after that folder's last row, with the skin style as folderattr.
  auto* node = new kit::TreeNode();
  node->SetName(L"leaf3");
  // The style looked up from the paint manager gives the new node's folder button width 14, as
  // checked below.
  node->SetAttribute(L"folderattr", w->GetPaintManager().GetStyle(L"filename_folder_style"));
  ASSERT_TRUE(folder->AddChildNode(node));
  // leaf3 goes after leaf2 at row 3, which pushes folder2 to row 4.
  EXPECT_EQ(tree->GetItemIndex(node), 3);
  EXPECT_EQ(node->GetFolderButton()->GetFixedWidth(), 14);
  // Lookup by name ignores case: LEAF3 finds the node named leaf3.
  EXPECT_EQ(w->FindControl(L"LEAF3"), node);

  // Row 2 is leaf2, so leaf2 becomes the tree's selected node.
  ASSERT_TRUE(hl::SelectListItem(tree, 2));
  EXPECT_EQ(tree->GetSelectedNode(), leaf2);
  EXPECT_EQ(Log({L"itemselect"}), (std::vector<std::wstring>{L"itemselect:tree"}));

  // Collapsing hides every node under the folder, including the one just added.
  folder->SetExpanded(false);
  EXPECT_FALSE(leaf2->IsVisible());
  EXPECT_FALSE(node->IsVisible());
  folder->SetExpanded(true);
  EXPECT_TRUE(leaf2->IsVisible());

  // The state colours of a node's text.
  leaf2->ApplyAttributeList(L"itemtextcolor=\"#FF000001\" selitemtextcolor=\"#FF000002\" selitemhottextcolor=\"#FF000003\"");
  EXPECT_EQ(leaf2->GetSelItemHotTextColor(), 0xFF000003u);
  // Paints the tree and returns the colour of the first text op with the given text, or 0 if no
  // such text is drawn.
  auto colourOf = [&](const std::wstring& text) {
    for (const auto& op : hl::WindowOf(tree)->Paint().ops) {
      if (op.kind == hl::DrawOp::kText && op.text == text) return op.color;
    }
    return kit::Color{0};
  };
  EXPECT_EQ(colourOf(L"Macro 2"), 0xFF000002u);  // selected
  // Selecting row 0 quietly moves the selection off leaf2, which is then painted in the plain item
  // colour.
  tree->SelectItem(0, false);
  EXPECT_EQ(colourOf(L"Macro 2"), 0xFF000001u);

  // Removing folder1 also removes its three children, leaving folder2 as the only row. The
  // selected leaf2 was among them, so nothing stays selected, and leaf3 can no longer be found.
  ASSERT_TRUE(tree->RemoveNode(folder));
  EXPECT_EQ(tree->GetCount(), 1);
  EXPECT_EQ(tree->GetSelectedNode(), nullptr);
  EXPECT_EQ(w->FindControl(L"leaf3"), nullptr);
}

TEST_F(KitControls, GifPlaysItsFramesAndStops) {
  auto* gif = Find<kit::GifAnim>(*w, L"gif");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->GetFrameCount(), 3);
  EXPECT_FALSE(gif->IsPlaying());  // autoplay="false"
  backend->AdvanceTime(200);
  EXPECT_EQ(gif->GetFrame(), 0);
  gif->PlayGif();
  backend->AdvanceTime(50);
  // With three frames, 50 ms reaches frame 1, and a further 100 ms passes frame 2 and wraps to 0.
  // This fits one frame every 50 ms.
  EXPECT_EQ(gif->GetFrame(), 1);
  backend->AdvanceTime(100);
  EXPECT_EQ(gif->GetFrame(), 0);  // wrapped after the third frame
  auto ops = hl::WindowOf(gif)->Paint().ops;
  bool drewGif = false;
  // Some image op must name spin.gif.
  for (const auto& op : ops) drewGif = drewGif || (op.kind == hl::DrawOp::kImage && op.text.find(L"spin.gif") != std::wstring::npos);
  EXPECT_TRUE(drewGif);
  backend->AdvanceTime(50);
  // Stopping returns to frame 0, and later time does not advance it.
  gif->StopGif();
  EXPECT_EQ(gif->GetFrame(), 0);
  backend->AdvanceTime(500);
  EXPECT_EQ(gif->GetFrame(), 0);
  EXPECT_FALSE(gif->IsPlaying());
}

TEST_F(KitControls, MenuItemsSendTheirNamesToTheOwner) {
  auto* list = Find<kit::List>(*w, L"list");
  // Shows the menu at (50, 50) with the list as owner. Item notifications then arrive with the
  // list as sender.
  kit::MenuWindow* menu = kit::MenuWindow::Show(w->GetPaintManager(), {50, 50}, L"XML\\menu.xml", list);
  ASSERT_NE(menu, nullptr);
  backend->Pump();
  ASSERT_TRUE(hl::ClickMenuItem(L"MENU_NAME_DELETE"));
  backend->Pump();
  EXPECT_TRUE(kit::MenuWindow::OpenMenus().empty());
  // One notification, named after the clicked item, arrives from the owner. menu_Name_New is in
  // the filter but is never sent.
  EXPECT_EQ(Log({L"menu_Name_Delete", L"menu_Name_New"}), (std::vector<std::wstring>{L"menu_Name_Delete:list"}));
  // A menu file that cannot be built opens nothing.
  EXPECT_EQ(kit::MenuWindow::Show(w->GetPaintManager(), {0, 0}, L"XML\\broken_mismatch.xml"), nullptr);
  EXPECT_TRUE(kit::MenuWindow::OpenMenus().empty());
}

TEST_F(KitControls, HoverSendsEnterAndLeave) {
  auto* ok = Find<kit::Button>(*w, L"btn_ok");
  auto* own = Find<kit::Button>(*w, L"btn_own_color");
  // Tooltip text goes through the global text table, so the button shows the value set for this
  // key.
  kit::TextTable::Global().Set(L"*088", L"Halvren");
  ok->SetToolTip(L"*088");
  ASSERT_TRUE(hl::Hover(ok));
  EXPECT_EQ(hl::WindowOf(ok)->Tooltip(), L"Halvren");  // looked up like any text
  // The hovered button shows the hand cursor.
  EXPECT_EQ(hl::WindowOf(ok)->CurrentCursor(), kit::Cursor::kHand);
  ASSERT_TRUE(hl::Hover(own));
  // After hovering the other button, no tooltip is shown.
  EXPECT_EQ(hl::WindowOf(ok)->Tooltip(), L"");
  ASSERT_TRUE(hl::LeaveWindow(own));
  EXPECT_EQ(hl::WindowOf(ok)->CurrentCursor(), kit::Cursor::kArrow);
  // Each button gets an enter and then a leave, in the order the pointer visited them.
  EXPECT_EQ(Log({L"mouseenter", L"mouseleave"}),
            (std::vector<std::wstring>{L"mouseenter:btn_ok", L"mouseleave:btn_ok", L"mouseenter:btn_own_color",
                                       L"mouseleave:btn_own_color"}));
}

TEST_F(KitControls, TimersBelongToTheirControl) {
  // A minimal control that counts only timer events with id 10.
  struct Ticker : kit::Control {
    int ticks = 0;
    void DoEvent(kit::UiEvent& e) override {
      if (e.type == kit::UiEvent::kTimer && e.wParam == 10) ++ticks;
    }
  };
  auto* t = new Ticker();
  auto* root = dynamic_cast<kit::Container*>(w->GetPaintManager().GetRoot());
  root->Add(t);
  // Timer id 10 fires every 50 ms for this control.
  ASSERT_TRUE(w->GetPaintManager().SetTimer(t, 10, 50));
  backend->AdvanceTime(160);
  // 160 ms holds three 50 ms periods, giving ticks at 50, 100 and 150.
  EXPECT_EQ(t->ticks, 3);
  // keep=true leaves the control alive for the checks below and for the delete at the end.
  root->Remove(t, /*keep=*/true);  // detached from the window: its timer goes with it
  backend->AdvanceTime(500);
  EXPECT_EQ(t->ticks, 3);
  // The timer already went with the detach, so killing it reports false.
  EXPECT_FALSE(w->GetPaintManager().KillTimer(t, 10));
  delete t;
}

}  // namespace

namespace {
using kittest::KitTest;
namespace hl = kit::headless;

TEST_F(KitControls, LeadingIndentMarkersShiftTheRowText) {
  auto* list = Find<kit::List>(*w, L"list");
  list->RemoveAll();
  // Each leading <x N> marker shifts the text right by N, so the text starts 6 + 24 = 30 from the
  // row's left edge.
  auto* row = list->AddItem(L"<x 6><x 24>Delay 50 ms");
  list->AddItem(L"<x 6");  // not a marker: drawn as it is
  // Layout runs first so the row has a position to measure from.
  w->GetPaintManager().LayoutIfNeeded();
  int rowLeft = row->GetPos().left;
  std::vector<std::pair<std::wstring, int>> drawn;
  for (const auto& op : hl::WindowOf(row)->Paint().ops) {
    if (op.kind == hl::DrawOp::kText) drawn.emplace_back(op.text, op.rect.left - rowLeft);
  }
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(std::wstring(L"Delay 50 ms"), 30)), drawn.end());
  // The unclosed marker is drawn as literal text at the row's left edge.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(std::wstring(L"<x 6"), 0)), drawn.end());
}

}  // namespace

namespace {

// Handlers may remove the very control that notified them; the kit must not touch it afterwards.
struct RemovalCase {
  // Label printed when a case fails.
  const char* what;
  const wchar_t* removeOn;  // notification type whose handler removes the control
  const wchar_t* control;
  // Drives the input that makes the control notify and returns the helper's result.
  std::function<bool(kittest::TestWindow&)> act;
  // The filtered log expected after the act: only the notification whose handler removed the
  // control.
  std::vector<std::wstring> expect;
};

class KitRemoval : public KitControls, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(KitRemoval, ControlRemovedByItsOwnHandler) {
  const RemovalCase& c = GetParam();
  w->onNotify = [&](kit::Notification& n) {
    if (n.Is(c.removeOn) && n.From(c.control)) {
      kit::Control* ctl = n.sender;
      // The sender is removed from its parent inside its own notification.
      dynamic_cast<kit::Container*>(ctl->GetParent())->Remove(ctl);
    }
  };
  ASSERT_TRUE(c.act(*w)) << c.what;
  // The control is really gone from the window.
  EXPECT_EQ(w->FindControl(c.control), nullptr);
  // Nothing follows the removing notification. For example, there is no selectchanged after the
  // option's click, no menu after the right click, and no valuechanged after the first
  // valuechanging.
  EXPECT_EQ(Log({L"click", L"selectchanged", L"itemselect", L"itemclick", L"menu", L"valuechanging", L"valuechanged"}),
            c.expect)
      << c.what;
  // Pumping runs any queued work left over after the removal.
  backend->Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitRemoval,
    ::testing::Values(
        RemovalCase{"option removed on click", L"click", L"opt_b",
                    [](kittest::TestWindow& w) { return hl::Click(w.FindControl(L"opt_b")); }, {L"click:opt_b"}},
        RemovalCase{"list removed on itemselect", L"itemselect", L"list",
                    [](kittest::TestWindow& w) { return hl::SelectListItem(dynamic_cast<kit::List*>(w.FindControl(L"list")), 1); },
                    {L"itemselect:list"}},
        RemovalCase{"list removed on itemselect by a right click", L"itemselect", L"list",
                    [](kittest::TestWindow& w) { return hl::RightClick(dynamic_cast<kit::List*>(w.FindControl(L"list"))->GetItemAt(1)); },
                    {L"itemselect:list"}},
        RemovalCase{"slider removed while dragged", L"valuechanging", L"slider",
                    [](kittest::TestWindow& w) { return hl::DragSlider(dynamic_cast<kit::Slider*>(w.FindControl(L"slider")), 4); },
                    {L"valuechanging:slider"}}));

}  // namespace

namespace {

TEST_F(KitControls, SelectedRowScrollsIntoView) {
  auto* list = Find<kit::List>(*w, L"list");
  // Rows r2 to r9 are added, giving ten rows, so the list has to scroll.
  for (int i = 2; i < 10; ++i) list->AddItem(L"r" + std::to_wstring(i));
  w->GetPaintManager().LayoutIfNeeded();
  ASSERT_GT(list->GetScrollRange(), 0);
  auto inView = [&](int index) {
    const kit::Rect& r = list->GetItemAt(index)->GetPos();
    return r.top >= list->GetPos().top && r.bottom <= list->GetPos().bottom;
  };
  // Row 8 starts outside the visible area.
  EXPECT_FALSE(inView(8));
  // Even a quiet selection scrolls the row into view.
  ASSERT_TRUE(list->SelectItem(8, false));
  EXPECT_TRUE(inView(8));
  EXPECT_GT(list->GetScrollPos(), 0);
  // The view shows where it is.
  bool bar = false;
  // Looks for a fill op in the colour 0x80808080 anywhere in the painted window.
  for (const auto& op : hl::WindowOf(list)->Paint().ops) bar = bar || (op.kind == hl::DrawOp::kFill && op.color == 0x80808080u);
  EXPECT_TRUE(bar);
  ASSERT_TRUE(list->SelectItem(0, false));
  EXPECT_TRUE(inView(0));
  EXPECT_EQ(list->GetScrollPos(), 0);
  // The wheel scrolls, within the range.
  for (int i = 0; i < 20; ++i) {
    kit::MouseInput in;
    in.action = kit::MouseAction::kWheel;
    in.wheelDelta = -120;
    in.pt = list->GetPos().Center();
    hl::WindowOf(list)->InjectMouse(in);
  }
  EXPECT_EQ(list->GetScrollPos(), list->GetScrollRange());
}

}  // namespace

namespace {

TEST_F(KitControls, BusyAnimationStepsWhileRunning) {
  auto* busy = Find<kit::Animation>(*w, L"busy");
  ASSERT_NE(busy, nullptr);
  backend->AdvanceTime(300);
  EXPECT_EQ(busy->GetFrame(), 0);  // autostart="false"
  busy->Start();
  backend->AdvanceTime(250);
  // 250 ms of running reaches frame 2.
  EXPECT_EQ(busy->GetFrame(), 2);
  busy->Stop();
  backend->AdvanceTime(1000);
  // Once stopped, the frame stays where it was instead of resetting.
  EXPECT_EQ(busy->GetFrame(), 2);
  EXPECT_FALSE(busy->IsRunning());
  bool drew = false;
  // Any fill whose top-left corner lies inside the animation's rectangle counts as drawn by it.
  for (const auto& op : hl::WindowOf(busy)->Paint().ops) drew = drew || (op.kind == hl::DrawOp::kFill && busy->GetPos().Contains({op.rect.left, op.rect.top}));
  EXPECT_TRUE(drew);
}

}  // namespace
