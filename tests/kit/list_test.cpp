// Lists: the scroll bar (its column, dragging, paging, its pictures), smooth wheel scrolling by timer, and
// rows with indent and user data that keep the selection on its row while rows come and go.
#include <gtest/gtest.h>

#include "KitTestSupport.h"

namespace {

using kittest::KitTest;
namespace hl = kit::headless;

class KitLists : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    w = Open(L"XML\\looks.xml");
    ASSERT_TRUE(w);
    longList = Find<kit::List>(*w, L"long_list");
    smooth = Find<kit::List>(*w, L"smooth_list");
    shortList = Find<kit::List>(*w, L"short_list");
    ASSERT_TRUE(longList && smooth && shortList);
    for (int i = 0; i < 20; ++i) longList->AddItem(L"row " + std::to_wstring(i), std::to_wstring(100 + i));
    for (int i = 0; i < 40; ++i) smooth->AddItem(L"s" + std::to_wstring(i));
    Settle();
  }
  void TearDown() override {
    w.reset();
    KitTest::TearDown();
  }
  void Settle() {
    backend->Pump();
    w->GetPaintManager().LayoutIfNeeded();
  }
  void Mouse(kit::MouseAction action, kit::Point pt, int wheel = 0) {
    kit::MouseInput in;
    in.action = action;
    in.button = action == kit::MouseAction::kMove || action == kit::MouseAction::kWheel ? kit::MouseButton::kNone
                                                                                        : kit::MouseButton::kLeft;
    in.pt = pt;
    in.wheelDelta = wheel;
    hl::WindowOf(longList)->InjectMouse(in);
    Settle();
  }
  // Paths of the pictures drawn inside `rc`.
  std::vector<std::wstring> ImagesIn(const kit::Rect& rc) {
    std::vector<std::wstring> out;
    for (const auto& op : hl::WindowOf(longList)->Paint().ops) {
      if (op.kind == hl::DrawOp::kImage && !op.rect.Intersect(rc).Empty()) out.push_back(op.text);
    }
    return out;
  }
  static bool Has(const std::vector<std::wstring>& paths, const std::wstring& file) {
    for (const auto& p : paths) {
      if (p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0) return true;
    }
    return false;
  }
  std::unique_ptr<kittest::TestWindow> w;
  kit::List* longList = nullptr;
  kit::List* smooth = nullptr;
  kit::List* shortList = nullptr;
};

TEST_F(KitLists, ScrollBarTakesItsOwnColumnOnlyWhileTheContentOverflows) {
  const kit::Rect& p = longList->GetPos();
  const kit::ScrollBar& bar = longList->GetScrollBar();
  ASSERT_GT(longList->GetScrollRange(), 0);
  // Inside the inset, 10 wide, at the right; rows end where it starts.
  EXPECT_EQ(bar.column, (kit::Rect{p.right - 12, p.top + 2, p.right - 2, p.bottom - 2}));
  EXPECT_EQ(longList->GetItemAt(0)->GetPos().right, bar.column.left);
  kit::Rect thumb = longList->GetScrollThumbRect();
  EXPECT_EQ(thumb.top, bar.column.top);
  // 100 of 400 pixels in view: a quarter of the track.
  EXPECT_EQ(thumb.Height(), 25);
  EXPECT_TRUE(Has(ImagesIn(bar.column), L"track.png"));
  EXPECT_TRUE(Has(ImagesIn(thumb), L"thumb.png"));
  // A list whose rows fit has no bar and full-width rows.
  EXPECT_TRUE(shortList->GetScrollBar().column.Empty());
  EXPECT_TRUE(shortList->GetScrollThumbRect().Empty());
  EXPECT_EQ(shortList->GetItemAt(0)->GetPos().right, shortList->GetPos().right);
  // Rows removed until they fit: the bar goes away and the rows take the width back.
  while (longList->GetCount() > 3) longList->RemoveAt(longList->GetCount() - 1);
  Settle();
  EXPECT_EQ(longList->GetScrollRange(), 0);
  EXPECT_TRUE(longList->GetScrollBar().column.Empty());
  EXPECT_EQ(longList->GetItemAt(0)->GetPos().right, p.right - 2);
}

TEST_F(KitLists, DraggingTheThumbScrollsAndTheTrackPages) {
  kit::Rect thumb = longList->GetScrollThumbRect();
  const kit::Rect col = longList->GetScrollBar().column;
  // Hover: the hot picture.
  Mouse(kit::MouseAction::kMove, thumb.Center());
  EXPECT_TRUE(Has(ImagesIn(thumb), L"thumb_hot.png"));
  // Press on the thumb and drag half the free track down: half the range, pushed picture meanwhile.
  int track = col.Height() - thumb.Height();
  Mouse(kit::MouseAction::kDown, thumb.Center());
  Mouse(kit::MouseAction::kMove, {thumb.Center().x, thumb.Center().y + track / 2});
  EXPECT_NEAR(longList->GetScrollPos(), longList->GetScrollRange() / 2, 8);
  EXPECT_TRUE(Has(ImagesIn(longList->GetScrollThumbRect()), L"thumb_pushed.png"));
  // The pointer leaves the list sideways and far below: the drag goes on (capture) and stops at the end.
  Mouse(kit::MouseAction::kMove, {col.left - 150, col.bottom + 300});
  EXPECT_EQ(longList->GetScrollPos(), longList->GetScrollRange());
  Mouse(kit::MouseAction::kUp, {col.left - 150, col.bottom + 300});
  // After the release moves no longer scroll.
  Mouse(kit::MouseAction::kMove, {thumb.Center().x, col.top + 1});
  EXPECT_EQ(longList->GetScrollPos(), longList->GetScrollRange());
  // A press on the track above the thumb moves one page up; the rows under the bar got nothing.
  int before = longList->GetScrollPos();
  Mouse(kit::MouseAction::kDown, {col.Center().x, col.top + 1});
  Mouse(kit::MouseAction::kUp, {col.Center().x, col.top + 1});
  EXPECT_LT(longList->GetScrollPos(), before);
  EXPECT_GE(longList->GetScrollPos(), before - longList->GetScrollBar().column.Height());
  EXPECT_EQ(longList->GetCurSel(), -1);
  // The row positions follow the scroll position.
  EXPECT_EQ(longList->GetItemAt(0)->GetPos().top, col.top - longList->GetScrollPos());
}

TEST_F(KitLists, SmoothWheelMovesOnByTimerSlowsDownAndStops) {
  ASSERT_TRUE(smooth->GetScrollBar().smooth);
  kit::MouseInput in;
  in.action = kit::MouseAction::kWheel;
  in.wheelDelta = -120;
  in.pt = smooth->GetPos().Center();
  hl::WindowOf(smooth)->InjectMouse(in);
  Settle();
  // Nothing moves until the timer ticks; then each tick moves less than the one before.
  EXPECT_EQ(smooth->GetScrollPos(), 0);
  std::vector<int> steps;
  int last = 0;
  for (int i = 0; i < 12; ++i) {
    backend->AdvanceTime(smooth->GetScrollBar().intervalMs);
    Settle();
    steps.push_back(smooth->GetScrollPos() - last);
    last = smooth->GetScrollPos();
  }
  ASSERT_GT(steps[0], 0);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]) << i;
  EXPECT_EQ(steps.back(), 0);
  int oneNotch = smooth->GetScrollPos();
  EXPECT_GT(oneNotch, 20);
  EXPECT_LT(oneNotch, 60);
  // Three quick notches go further than one; the way back comes back.
  for (int i = 0; i < 3; ++i) hl::WindowOf(smooth)->InjectMouse(in);
  backend->AdvanceTime(2000);
  Settle();
  EXPECT_GT(smooth->GetScrollPos() - oneNotch, oneNotch);
  int far = smooth->GetScrollPos();
  in.wheelDelta = 120;
  hl::WindowOf(smooth)->InjectMouse(in);
  backend->AdvanceTime(2000);
  Settle();
  EXPECT_LT(smooth->GetScrollPos(), far);
  // Many notches down end exactly at the end, and the motion stops there.
  in.wheelDelta = -120;
  for (int i = 0; i < 60; ++i) {
    hl::WindowOf(smooth)->InjectMouse(in);
    backend->AdvanceTime(smooth->GetScrollBar().intervalMs);
  }
  backend->AdvanceTime(2000);
  Settle();
  EXPECT_EQ(smooth->GetScrollPos(), smooth->GetScrollRange());
  EXPECT_EQ(smooth->GetScrollBar().speed, 0);
  // A selection made while it coasts stays in view.
  for (int i = 0; i < 3; ++i) {
    in.wheelDelta = 120;
    hl::WindowOf(smooth)->InjectMouse(in);
  }
  backend->AdvanceTime(smooth->GetScrollBar().intervalMs);
  ASSERT_TRUE(smooth->SelectItem(39, false));
  backend->AdvanceTime(2000);
  Settle();
  EXPECT_LE(smooth->GetItemAt(39)->GetPos().bottom, smooth->GetPos().bottom);
}

TEST_F(KitLists, PlainWheelScrollsAtOnce) {
  kit::MouseInput in;
  in.action = kit::MouseAction::kWheel;
  in.wheelDelta = -120;
  in.pt = longList->GetItemAt(0)->GetPos().Center();
  hl::WindowOf(longList)->InjectMouse(in);
  EXPECT_EQ(longList->GetScrollPos(), 30);
}

TEST_F(KitLists, RowsCarryIndentAndUserDataAndKeepTheSelectionOnItsRow) {
  // Indent from the layout and from code; text moves right by it (scaled with the window).
  auto* b = shortList->GetRow(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetIndent(), 24);
  EXPECT_EQ(shortList->FindItem(L"y"), 1);
  EXPECT_EQ(shortList->FindItem(L"none"), -1);
  auto textLeft = [&](const std::wstring& text) {
    for (const auto& op : hl::WindowOf(shortList)->Paint().ops) {
      if (op.kind == hl::DrawOp::kText && op.text == text) return op.rect.left;
    }
    return -1;
  };
  EXPECT_EQ(textLeft(L"b") - textLeft(L"a"), 24);
  auto* c = shortList->InsertItem(1, L"c", L"z", 48);
  Settle();
  EXPECT_EQ(textLeft(L"c") - shortList->GetPos().left, 48);
  w->GetPaintManager().SetScale(150);
  Settle();
  EXPECT_EQ(textLeft(L"c") - shortList->GetPos().left, 72);
  w->GetPaintManager().SetScale(100);
  Settle();
  EXPECT_EQ(c->GetUserData(), L"z");
  EXPECT_EQ(c->GetIndex(), 1);

  // Selection on "b" (now row 2); a row inserted above and one removed above keep it on "b".
  ASSERT_TRUE(hl::SelectListItem(shortList, 2));
  ASSERT_EQ(shortList->GetCurSel(), 2);
  shortList->InsertItem(0, L"top");
  EXPECT_EQ(shortList->GetCurSel(), 3);
  EXPECT_EQ(shortList->GetRow(shortList->GetCurSel())->GetText(), L"b");
  shortList->RemoveAt(1);
  EXPECT_EQ(shortList->GetRow(shortList->GetCurSel())->GetText(), L"b");
  shortList->AddItem(L"end");
  EXPECT_EQ(shortList->GetRow(shortList->GetCurSel())->GetText(), L"b");
  // The selected row removed: no selection, and the next click selects normally.
  shortList->RemoveAt(shortList->GetCurSel());
  EXPECT_EQ(shortList->GetCurSel(), -1);
  ASSERT_TRUE(hl::SelectListItem(shortList, 0));
  EXPECT_EQ(shortList->GetCurSel(), 0);
  EXPECT_TRUE(shortList->GetRow(0)->IsSelected());
  shortList->RemoveAll();
  EXPECT_EQ(shortList->GetCurSel(), -1);
}

TEST_F(KitLists, RowsDrawTheListsHotAndSelectedLooks) {
  auto* row = longList->GetRow(1);
  ASSERT_TRUE(hl::Hover(row));
  Settle();
  EXPECT_TRUE(Has(ImagesIn(row->GetPos()), L"row_hot.png"));
  auto textColor = [&](const std::wstring& text) {
    for (const auto& op : hl::WindowOf(longList)->Paint().ops) {
      if (op.kind == hl::DrawOp::kText && op.text == text) return op.color;
    }
    return kit::Color{0};
  };
  EXPECT_EQ(textColor(L"row 1"), 0xFF00FF00u);
  EXPECT_EQ(textColor(L"row 2"), 0xFF808080u);
  ASSERT_TRUE(hl::Click(row));
  EXPECT_TRUE(Has(ImagesIn(row->GetPos()), L"row_sel.png"));
  EXPECT_EQ(textColor(L"row 1"), 0xFFFFFFFFu);
}

TEST_F(KitLists, TreeNodeRemovedAboveTheSelectionKeepsTheSelectedNode) {
  auto* tree = new kit::TreeView();
  auto* root = dynamic_cast<kit::Container*>(w->FindControl(L"root"));
  ASSERT_TRUE(root);
  root->Add(tree);
  auto* a = new kit::TreeNode();
  a->SetText(L"A");
  auto* b = new kit::TreeNode();
  b->SetText(L"B");
  auto* b1 = new kit::TreeNode();
  b1->SetText(L"B1");
  tree->AddNode(a);
  tree->AddNode(b);
  tree->AddNode(b1, b);
  Settle();
  ASSERT_TRUE(tree->SelectItem(2, false));
  ASSERT_EQ(tree->GetSelectedNode(), b1);
  // A node added above the selection (under A): still the same node.
  auto* a1 = new kit::TreeNode();
  a1->SetText(L"A1");
  tree->AddNode(a1, a);
  ASSERT_EQ(tree->GetItemIndex(a1), 1);
  EXPECT_EQ(tree->GetSelectedNode(), b1);
  // A and its child removed above it: still the same node.
  tree->RemoveNode(a);
  EXPECT_EQ(tree->GetSelectedNode(), b1);
  tree->RemoveNode(b);
  EXPECT_EQ(tree->GetSelectedNode(), nullptr);
  EXPECT_EQ(tree->GetCurSel(), -1);
}

}  // namespace
