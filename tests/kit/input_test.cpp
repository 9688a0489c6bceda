// Input a page builds on: custom controls with their own mouse handling (capture, a confined drag),
// classes for layout element names, event handlers, programmatic text changes, timers a page hears,
// queued notifications during a modal run, and the keyboard (Tab order, focus ring, keys of each
// control, Escape and Enter in dialogs).
#include <gtest/gtest.h>

#include "KeyNavCases.h"
#include "KitTestSupport.h"

namespace {

using kittest::KitTest;
using kittest::TestWindow;
namespace hl = kit::headless;

// A colour field as a page would write one: it takes the pointer on a press, keeps it (confined)
// while the button is down and records every position it is given, relative to its own corner.
class HueField : public kit::Control {
 public:
  HueField() { SetFocusable(true); }
  std::wstring_view GetClass() const override { return L"HueField"; }
  // Press, move and release are handled here and never reach the base class, and neither is timer
  // 3. Any other event, including a timer with another id, falls through to kit::Control::DoEvent
  // at the end, so the page still hears it.
  void DoEvent(kit::UiEvent& e) override {
    switch (e.type) {
      case kit::UiEvent::kButtonDown:
        dragging_ = true;
        // With confine set, the window also holds the pointer inside the field. The drag test
        // checks that CursorConfinement equals GetPos() right after the press.
        GetManager()->SetCapture(this, /*confine*/ true);
        Record(e.pt);
        return;
      case kit::UiEvent::kMouseMove:
        if (dragging_) Record(e.pt);
        return;
      case kit::UiEvent::kButtonUp:
        // A release with no press of its own before it is ignored, so only the field's own drags
        // are recorded.
        if (!dragging_) return;
        dragging_ = false;
        Record(e.pt);
        // Passing nullptr gives the capture back, and the tests expect the confinement to end with
        // it.
        GetManager()->SetCapture(nullptr);
        return;
      case kit::UiEvent::kTimer:
        // Only id 3 is counted. At 40 ms, 250 ms of advanced time gives ticks at 40, 80 … 240,
        // which is six.
        if (e.wParam == 3) {
          ++ownTicks;
          return;
        }
        break;
      default:
        break;
    }
    kit::Control::DoEvent(e);
  }
  // Points in the order they arrived: the press, each move while dragging, then the release. Each
  // is relative to the field's top-left corner.
  std::vector<kit::Point> seen;
  int ownTicks = 0;

 private:
  // Subtracts the field's left and top. A pointer at r.left + 40, r.top + 30 is stored as {40,
  // 30}.
  void Record(kit::Point pt) { seen.push_back({pt.x - GetPos().left, pt.y - GetPos().top}); }
  // Set by a press and cleared by the matching release; moves are recorded only between the two.
  bool dragging_ = false;
};

// Has no behaviour beyond its class name. OpenCustom hands it to the layout for that one window,
// while HueField is registered for the whole process.
class Swatch : public kit::Control {
 public:
  std::wstring_view GetClass() const override { return L"Swatch"; }
};

class InputTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A process-wide registration. TearDown removes it so later tests do not still build HueField
    // for that name.
    kit::DialogBuilder::RegisterControlClass(L"HueField", [] { return new HueField(); });
  }
  void TearDown() override {
    kit::DialogBuilder::UnregisterControlClass(L"HueField");
    KitTest::TearDown();
  }
  std::unique_ptr<TestWindow> OpenCustom() {
    return Open(L"XML\\custom.xml", {{L"Swatch", [] { return new Swatch(); }}});
  }
};

// ---------------------------------------------------------------- custom controls

TEST_F(InputTest, DragLeavingACustomControlKeepsReportingItsEdge) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  auto* hue = Find<HueField>(*w, L"hue");
  ASSERT_TRUE(hue);
  hl::HeadlessWindow* native = hl::WindowOf(hue);
  const kit::Rect r = hue->GetPos();
  // The expected edge points depend on this size: 99 and 79 are the last column and row inside a
  // 100 by 80 field.
  ASSERT_EQ(r.Width(), 100);
  ASSERT_EQ(r.Height(), 80);

  // The press starts the drag, takes the capture and confines the pointer to r.
  ASSERT_TRUE(hl::PressAt(hue, {10, 20}));
  EXPECT_EQ(w->GetPaintManager().GetCapture(), hue);
  EXPECT_TRUE(native->HasCapture());
  ASSERT_TRUE(native->CursorConfinement().has_value());
  EXPECT_EQ(*native->CursorConfinement(), r);

  hl::MoveTo(hue, {r.left + 40, r.top + 30});        // inside
  // Recorded as {99, 30}: x is held at the last column inside the field, and the button beside it
  // gets nothing.
  hl::MoveTo(hue, {r.right + 70, r.top + 30});       // past the right edge, over the button beside it
  // Recorded as {0, 0}, the field's top-left corner.
  hl::MoveTo(hue, {r.left - 200, r.top - 50});       // past the top-left corner, out of the window
  // The system may let a pointer out before the confinement holds: the kit still reports the edge.
  kit::MouseInput raw;
  // A raw move sent straight to the window's event sink, below where confinement applies. The kit
  // still clamps it, to {50, 79}.
  raw.action = kit::MouseAction::kMove;
  raw.pt = {r.left + 50, r.bottom + 40};
  native->Events().OnMouse(raw);
  // The release is clamped as well, to {99, 79}, and it ends the capture.
  hl::ReleaseAt(hue, {r.right + 10, r.bottom + 10});

  // Six points in all: the press, three moves, the raw move and the release.
  EXPECT_EQ(hue->seen, (std::vector<kit::Point>{{10, 20}, {40, 30}, {99, 30}, {0, 0}, {50, 79}, {99, 79}}));
  EXPECT_EQ(w->GetPaintManager().GetCapture(), nullptr);
  EXPECT_FALSE(native->HasCapture());
  EXPECT_FALSE(native->CursorConfinement().has_value());
  // The button beside it heard nothing of the drag.
  EXPECT_EQ(KitTest::Types(w->seen, {L"mouseenter", L"click"}), std::vector<std::wstring>{});

  // Without the button down, the field records nothing and the pointer is free again.
  hl::MoveTo(hue, {r.left + 5, r.top + 5});
  // Still six, because dragging_ was cleared by the release.
  EXPECT_EQ(hue->seen.size(), 6u);
}

TEST_F(InputTest, CaptureLostMidDragFreesTheCursor) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  auto* hue = Find<HueField>(*w, L"hue");
  hl::HeadlessWindow* native = hl::WindowOf(hue);
  ASSERT_TRUE(hl::PressAt(hue, {30, 30}));
  ASSERT_TRUE(native->CursorConfinement().has_value());
  // Stands in for the system taking the capture away in the middle of the drag.
  native->Events().OnCaptureLost();  // the system took the capture away (another window, Alt+Tab)
  EXPECT_FALSE(native->CursorConfinement().has_value());
  EXPECT_EQ(w->GetPaintManager().GetCapture(), nullptr);
  // Two entries: the press, and the release the kit sends when the capture is lost.
  EXPECT_EQ(hue->seen.size(), 2u);  // the press and the release the kit sends in its place
}

TEST_F(InputTest, ControlGoingAwayWhileHoldingTheCursorLetsItGo) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  auto* hue = Find<HueField>(*w, L"hue");
  hl::HeadlessWindow* native = hl::WindowOf(hue);
  ASSERT_TRUE(hl::PressAt(hue, {30, 30}));
  ASSERT_TRUE(native->CursorConfinement().has_value());
  // Removing the control that holds the capture must also give up the capture and the confinement.
  hue->GetParent()->AsContainer()->Remove(hue);
  EXPECT_FALSE(native->CursorConfinement().has_value());
  EXPECT_FALSE(native->HasCapture());
}

TEST_F(InputTest, PageConfinesAndPlacesTheCursor) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  hl::HeadlessWindow* native = backend->Find(w->GetHWND());
  // With the confinement at {10, 10, 60, 40}, the right and bottom are outside. So the last point
  // allowed is x 59 and y 39.
  pm.ConfineCursor({10, 10, 60, 40});
  pm.SetCursorPos({20, 25});
  EXPECT_EQ(native->CursorPos(), (kit::Point{20, 25}));
  hl::MoveTo(pm.GetRoot(), {300, 5});
  // A move to {300, 5} is clamped to {59, 10}: x down to right - 1, y up to top.
  EXPECT_EQ(native->CursorPos(), (kit::Point{59, 10}));
  EXPECT_EQ(pm.GetMousePos(), (kit::Point{59, 10}));
  pm.ReleaseCursor();
  hl::MoveTo(pm.GetRoot(), {200, 150});
  // Once the cursor is released, the same kind of far move reaches the page unclamped.
  EXPECT_EQ(pm.GetMousePos(), (kit::Point{200, 150}));
}

// One case tells which of three sources (builder, callback, process) knows the element name, and
// which class the element should come out as.
struct ClassCase {
  const char* what;
  bool builderClass, callbackClass, processClass;
  const wchar_t* tag;
  const wchar_t* expectClass;  // GetClass() of what was built ("" when the element was skipped)
};

class KitClasses : public InputTest, public ::testing::WithParamInterface<ClassCase> {};

class Named : public kit::Control {
 public:
  explicit Named(std::wstring cls) : cls_(std::move(cls)) {}
  std::wstring_view GetClass() const override { return cls_; }

 private:
  std::wstring cls_;
};

// Returns nullptr when answer is false, which makes the builder go on to the next source of
// classes.
class Factory : public kit::IDialogBuilderCallback {
 public:
  bool answer = false;
  kit::Control* CreateControl(std::wstring_view) override { return answer ? new Named(L"FromCallback") : nullptr; }
};

TEST_P(KitClasses, ElementNameLookup) {
  const ClassCase& c = GetParam();
  kit::DialogBuilder builder;
  Factory factory;
  factory.answer = c.callbackClass;
  if (c.builderClass) builder.AddControlClass(L"thing", [] { return new Named(L"FromBuilder"); });
  // Registered process-wide in mixed case, while the tags vary in case.
  if (c.processClass) kit::DialogBuilder::RegisterControlClass(L"THING", [] { return new Named(L"FromProcess"); });
  // Also tries to claim a kit control's own name. The last case expects the kit's Button to win.
  if (c.processClass) kit::DialogBuilder::RegisterControlClass(L"Button", [] { return new Named(L"NotAButton"); });
  std::string xml = "<VerticalLayout name=\"root\"><" + kit::ToUtf8(c.tag) + " name=\"x\"/></VerticalLayout>";
  std::unique_ptr<kit::Control> root(builder.CreateFromBuffer(xml, L"case.xml", &factory, nullptr));
  // Both names are unregistered before the first ASSERT, so a failing case cannot leave a
  // process-wide class behind for later tests.
  kit::DialogBuilder::UnregisterControlClass(L"thing");
  kit::DialogBuilder::UnregisterControlClass(L"button");
  ASSERT_TRUE(root) << kit::ToUtf8(builder.GetError());
  kit::Control* x = root->FindSubControl(L"x");
  // An element nobody could build leaves no child named x, and that is compared as an empty class.
  EXPECT_EQ(std::wstring(x ? x->GetClass() : L""), c.expectClass) << c.what;
}

// Taken together, the cases order the lookup as builder's own, then callback, then process, with
// kit names above all three.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitClasses,
    ::testing::Values(ClassCase{"a class of the process", false, false, true, L"Thing", L"FromProcess"},
                      ClassCase{"the callback before the process", false, true, true, L"thing", L"FromCallback"},
                      ClassCase{"the builder's own before the callback", true, true, true, L"THING", L"FromBuilder"},
                      ClassCase{"nobody knows the name", false, false, false, L"Thing", L""},
                      ClassCase{"a kit name cannot be taken over", false, false, true, L"Button", L"Button"}));

TEST_F(InputTest, LayoutUsesRegisteredAndCallbackClasses) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  EXPECT_TRUE(Find<HueField>(*w, L"hue"));
  EXPECT_TRUE(Find<Swatch>(*w, L"swatch"));
}

TEST_F(InputTest, EventHandlerGoesFirstAndParentsHearWhatChildrenLeave) {
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  auto* first = w->FindControl(L"btn_first");
  auto* root = w->FindControl(L"root");
  int downs = 0;
  // Returning true swallows the event, so the button never sees its press and no click follows.
  first->SetEventHandler([&](kit::UiEvent& e) {
    if (e.type != kit::UiEvent::kButtonDown) return false;
    ++downs;
    return true;  // swallowed: the button never sees its press
  });
  std::vector<std::wstring> rootHeard;
  // Returns false, so it only watches. It sees the key-downs that the focused child left unused.
  root->SetEventHandler([&](kit::UiEvent& e) {
    if (e.type == kit::UiEvent::kKeyDown && e.target) rootHeard.push_back(e.target->GetName() + L":" + std::to_wstring(e.wParam));
    return false;
  });
  EXPECT_TRUE(hl::Click(first));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(KitTest::Types(w->seen, {L"click"}), std::vector<std::wstring>{});
  // Clearing the handler brings back normal handling; the next click is notified.
  first->SetEventHandler(nullptr);
  EXPECT_TRUE(hl::Click(first));
  EXPECT_EQ(KitTest::Types(w->seen, {L"click"}), std::vector<std::wstring>{L"click:btn_first"});
  // The focused button has no use for "A": it goes up to the page; Space it uses itself.
  hl::PressKey(first, 'A');
  hl::PressKey(first, kit::key::kSpace);
  // 65 is the code of 'A'. Space does not appear, because the button uses it.
  EXPECT_EQ(rootHeard, std::vector<std::wstring>{L"btn_first:65"});
}

// ---------------------------------------------------------------- text changes

TEST_F(InputTest, EditTextSetWithOrWithoutTextChanged) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  auto* edit = Find<kit::Edit>(*w, L"num_edit");
  std::vector<std::wstring> texts;
  w->onNotify = [&](kit::Notification& n) {
    if (n.Is(L"textchanged")) texts.push_back(n.sender->GetText());
  };
  // Both kQuiet and the default mode change the text without a textchanged notification.
  edit->SetText(L"5", kit::TextChange::kQuiet);
  edit->SetText(L"6");
  EXPECT_TRUE(texts.empty());
  edit->SetText(L"7", kit::TextChange::kNotify);
  EXPECT_EQ(texts, std::vector<std::wstring>{L"7"});  // heard before SetText returned
  // Setting the same text again sends nothing, even with kNotify.
  edit->SetText(L"7", kit::TextChange::kNotify);      // no change, no notification
  EXPECT_EQ(texts.size(), 1u);
}

TEST_F(InputTest, PageReplacingATypedValueByItsLimitHearsTheNewValue) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  auto* edit = Find<kit::Edit>(*w, L"num_edit");
  std::vector<std::wstring> texts;
  w->onNotify = [&](kit::Notification& n) {
    if (!n.Is(L"textchanged")) return;
    texts.push_back(edit->GetText());
    // Calling SetText from inside the handler notifies again, with "100". Since 100 is not greater
    // than 100, that inner call does not reset it, and the handler stops.
    if (std::stoi(edit->GetText()) > 100) edit->SetText(L"100", kit::TextChange::kNotify);
  };
  ASSERT_TRUE(hl::TypeText(edit, L"999"));
  // Each typed key notifies once: 9, 99, 999. Then the clamp adds 100.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"9", L"99", L"999", L"100"}));
  EXPECT_EQ(edit->GetText(), L"100");
  EXPECT_EQ(hl::WindowOf(edit)->EditorText(), L"100");  // the open editor shows it
}

// ---------------------------------------------------------------- timers

TEST_F(InputTest, PageHearsAChildsTimerAndOwnsOne) {
  auto w = OpenCustom();
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  auto* host = w->FindControl(L"timer_host");
  auto* hue = Find<HueField>(*w, L"hue");
  // At 100 ms over 250 ms this ticks at 100 and 200. That is two page notifications, named after
  // the host.
  ASSERT_TRUE(pm.SetTimer(host, 7, 100));  // a plain control: its page hears it
  // Id 3 is the one HueField consumes itself, so the page hears none of these six ticks.
  ASSERT_TRUE(pm.SetTimer(hue, 3, 40));    // a control that uses its timer itself
  // A root timer at 250 ms fires once, exactly at the end of the advance.
  ASSERT_TRUE(pm.SetTimer(pm.GetRoot(), 1, 250));  // the page's own
  backend->AdvanceTime(250);
  std::vector<std::wstring> timers;
  for (const auto& s : w->seen) {
    if (kit::EqualsNoCase(s.type, L"timer")) timers.push_back(s.sender + L"#" + std::to_wstring(s.wParam));
  }
  EXPECT_EQ(timers, (std::vector<std::wstring>{L"timer_host#7", L"timer_host#7", L"root#1"}));
  EXPECT_EQ(hue->ownTicks, 6);
  EXPECT_TRUE(pm.KillTimer(host, 7));
  backend->AdvanceTime(100);
  // Still two after another 100 ms, because the killed timer does not fire again.
  EXPECT_EQ(std::count_if(w->seen.begin(), w->seen.end(), [](const auto& s) { return s.sender == L"timer_host"; }), 2);
}

// ---------------------------------------------------------------- queued notifications and modal runs

TEST_F(InputTest, QueuedNotificationsKeepFlowingWhileAModalRuns) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  std::vector<std::wstring> log;
  w->onNotify = [&](kit::Notification& n) {
    if (n.Is(L"N1")) {
      log.push_back(L"N1 opens a dialog");
      // On the heap and freed by onFinal once the window is finished, so nothing else owns it.
      auto* d = new TestWindow(L"MessageBox", L"XML\\dialog.xml");
      d->onNotify = [d](kit::Notification& m) {
        if (m.Is(L"click") && m.From(L"btn_ok")) d->Close(kit::msg::kIdOk);
      };
      d->onFinal = [d] { delete d; };
      d->Create(w->GetHWND(), L"", kit::WindowKind::kPopup, true);
      // ShowModal runs a nested loop. Queued notifications keep being delivered inside it before
      // it returns kIdOk.
      int result = d->ShowModal();
      log.push_back(L"N1 dialog closed " + std::to_wstring(result));
    } else if (n.Is(L"N2") || n.Is(L"N3") || n.Is(L"N4") || n.Is(L"N5")) {
      log.push_back(n.type);
    }
  };
  // Runs when the dialog of that name goes modal. It queues N4, then clicks OK, which closes the
  // dialog.
  backend->SetModalScript(L"MessageBox", [&](kit::Window& d) {
    log.push_back(L"dialog shown");
    pm.SendNotify(nullptr, L"N4", 0, 0, true);  // a device read finishing while the dialog is open
    EXPECT_TRUE(hl::Click(d.FindControl(L"btn_ok")));
  });
  // The final true queues the notification, and Pump delivers it. N2 and N3 wait behind N1, yet
  // they are logged inside N1's modal run.
  pm.SendNotify(nullptr, L"N1", 0, 0, true);
  pm.SendNotify(nullptr, L"N2", 0, 0, true);
  pm.SendNotify(nullptr, L"N3", 0, 0, true);
  backend->Pump();
  pm.SendNotify(nullptr, L"N5", 0, 0, true);
  backend->Pump();
  EXPECT_EQ(log, (std::vector<std::wstring>{L"N1 opens a dialog", L"N2", L"N3", L"dialog shown", L"N4",
                                            L"N1 dialog closed 1", L"N5"}));
  // Every queued notification was delivered; none is left after the modal run.
  EXPECT_EQ(pm.QueuedNotificationCount(), 0u);
}

// ---------------------------------------------------------------- keyboard

class KeyNav : public KitTest, public ::testing::WithParamInterface<keynav::Case> {};

TEST_P(KeyNav, Keys) {
  const keynav::Case& c = GetParam();
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  hl::HeadlessWindow* native = backend->Find(w->GetHWND());
  for (const auto& k : c.keys) {
    // Each stroke is followed by a Pump, so queued work from one key is done before the next.
    ASSERT_TRUE(hl::PressKey(native, k.key, k.modifiers));
    backend->Pump();
  }
  kit::Control* focus = w->GetPaintManager().GetFocus();
  EXPECT_EQ(focus ? focus->GetName() : std::wstring(), c.focus) << c.what;
  std::vector<std::wstring> heard;
  for (const auto& s : w->seen) {
    if (keynav::Kept(s.type)) heard.push_back(s.type + L":" + s.sender);
  }
  EXPECT_EQ(heard, c.heard) << c.what;
  EXPECT_EQ(keynav::State(*w), c.state) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyNav, ::testing::ValuesIn(keynav::Cases()));

TEST_F(KitTest, FocusRingShowsAfterTabAndGoesWithTheMouse) {
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  hl::HeadlessWindow* native = backend->Find(w->GetHWND());
  auto ringOps = [&] {
    std::vector<kit::Rect> rings;
    for (const auto& op : native->Paint().ops) {
      // Ring draws are picked out as border operations in the ring's colour; other borders are
      // ignored.
      if (op.kind == hl::DrawOp::kBorder && op.color == 0xFF00C8FFu) rings.push_back(op.rect);
    }
    return rings;
  };
  EXPECT_TRUE(ringOps().empty());
  hl::Tab(pm.GetRoot());
  const kit::Rect b = w->FindControl(L"btn_first")->GetPos();
  EXPECT_TRUE(pm.IsFocusRingShown());
  // At 100 % the ring lies 2 pixels outside the focused button on every side.
  EXPECT_EQ(ringOps(), (std::vector<kit::Rect>{{b.left - 2, b.top - 2, b.right + 2, b.bottom + 2}}));
  // A click focuses the button it presses, without a ring; Tab brings the ring back from there.
  EXPECT_TRUE(hl::Click(w->FindControl(L"opt_a")));
  EXPECT_EQ(pm.GetFocus(), w->FindControl(L"opt_a"));
  EXPECT_TRUE(ringOps().empty());
  hl::Tab(pm.GetRoot());
  EXPECT_EQ(pm.GetFocus(), w->FindControl(L"opt_b"));
  EXPECT_EQ(ringOps().size(), 1u);
  // At 150 % the ring keeps its distance in layout units.
  pm.SetScale(150);
  pm.LayoutIfNeeded();
  const kit::Rect o = w->FindControl(L"opt_b")->GetPos();
  // The same 2 units at 150 % become 3 pixels: 2 × 1.5.
  EXPECT_EQ(ringOps(), (std::vector<kit::Rect>{{o.left - 3, o.top - 3, o.right + 3, o.bottom + 3}}));
}

TEST_F(KitTest, TabSkipsControlsOfHiddenTabsAndDisabledParents) {
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  auto names = [&] {
    std::wstring out;
    for (auto* c : pm.TabOrder()) out += c->GetName() + L" ";
    return out;
  };
  // The full order, as the layout declares it.
  EXPECT_EQ(names(), L"btn_first check opt_a opt_b slider combo edit list btn_ok btn_cancel ");
  w->FindControl(L"opt_a")->GetParent()->SetEnabled(false);
  w->FindControl(L"list")->SetVisible(false);
  pm.LayoutIfNeeded();
  // opt_a, opt_b and slider share the parent that was disabled, so all three drop out. list drops
  // out because it is hidden.
  EXPECT_EQ(names(), L"btn_first check combo edit btn_ok btn_cancel ");
  // The focused control becoming unreachable loses the focus; Tab goes on from it.
  hl::Tab(pm.GetRoot());
  // From no focus, two Tabs reach btn_first and then check.
  hl::Tab(pm.GetRoot());
  ASSERT_EQ(pm.GetFocus(), w->FindControl(L"check"));
  w->FindControl(L"check")->SetEnabled(false);
  EXPECT_EQ(pm.GetFocus(), nullptr);
  // Tab goes on from where the lost focus was, to combo, the next reachable control after check.
  hl::Tab(pm.GetRoot());
  EXPECT_EQ(pm.GetFocus(), w->FindControl(L"combo"));
}

TEST_F(KitTest, EnterAndEscapeInAnEditEndTheEditingOnly) {
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  auto& pm = w->GetPaintManager();
  auto* edit = Find<kit::Edit>(*w, L"edit");
  ASSERT_TRUE(hl::TypeText(edit, L"3"));
  hl::HeadlessWindow* native = hl::WindowOf(edit);
  ASSERT_TRUE(native->EditorActive());
  hl::PressKey(native, kit::key::kReturn);
  EXPECT_FALSE(native->EditorActive());
  // The edit started as "12"; the typed 3 is appended.
  EXPECT_EQ(edit->GetText(), L"123");
  // Enter ends the editing, the focus is cleared and no default button is clicked.
  EXPECT_EQ(pm.GetFocus(), nullptr);
  EXPECT_EQ(KitTest::Types(w->seen, {L"click"}), std::vector<std::wstring>{});
  hl::Tab(pm.GetRoot());  // on from the edit
  // list is the next entry in the Tab order after edit.
  EXPECT_EQ(pm.GetFocus(), w->FindControl(L"list"));
}

TEST_F(KitTest, KeyboardOpensAComboListAndChoosesInIt) {
  auto w = Open(L"XML\\keynav.xml");
  ASSERT_TRUE(w);
  auto* combo = Find<kit::Combo>(*w, L"combo");
  combo->SetFocus();
  hl::PressKey(combo, kit::key::kF4);
  ASSERT_TRUE(combo->IsDropDownOpen());
  hl::HeadlessWindow* drop = backend->Find(combo->GetDropWindow()->GetHWND());
  hl::PressKey(drop, kit::key::kDown);
  hl::PressKey(drop, kit::key::kDown);
  // Walking the open list only moves within it; the choice is made on Enter.
  EXPECT_EQ(combo->GetCurSel(), -1);  // nothing chosen while walking the open list
  hl::PressKey(drop, kit::key::kReturn);
  backend->Pump();
  EXPECT_FALSE(combo->IsDropDownOpen());
  // Two Downs from no selection go to row 0 and then row 1, and Enter chooses row 1.
  EXPECT_EQ(combo->GetCurSel(), 1);
  // Alt+Down opens it too; Escape closes it without choosing.
  hl::PressKey(combo, kit::key::kDown, kit::mod::kAlt);
  ASSERT_TRUE(combo->IsDropDownOpen());
  drop = backend->Find(combo->GetDropWindow()->GetHWND());
  hl::PressKey(drop, kit::key::kUp);
  hl::PressKey(drop, kit::key::kEscape);
  backend->Pump();
  EXPECT_FALSE(combo->IsDropDownOpen());
  // Escape closes the list without choosing, so the walk with Up is discarded and row 1 stays.
  EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(KitTest, MenuElementsAreReachedWithTheArrowKeys) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  // The list is passed as the menu's owner, and the chosen element is notified with the list as
  // sender.
  auto* menu = kit::MenuWindow::Show(w->GetPaintManager(), {10, 10}, L"XML\\menu.xml", w->FindControl(L"list"));
  ASSERT_TRUE(menu);
  backend->Pump();
  hl::HeadlessWindow* native = backend->Find(menu->GetHWND());
  hl::PressKey(native, kit::key::kDown);
  hl::PressKey(native, kit::key::kDown);
  kit::Control* second = menu->GetPaintManager().GetFocus();
  ASSERT_TRUE(second);
  std::wstring chosen = second->GetName();
  hl::PressKey(native, kit::key::kReturn);
  backend->Pump();
  EXPECT_TRUE(kit::MenuWindow::OpenMenus().empty());
  // The notification type is the chosen element's name, so it is filtered by that name.
  EXPECT_EQ(KitTest::Types(w->seen, {chosen}), std::vector<std::wstring>{chosen + L":list"});
}

struct DialogKeyCase {
  const char* what;
  const wchar_t* layout;
  std::vector<keynav::Stroke> keys;
  int result;
  std::vector<std::wstring> clicks;
};

class DialogKeys : public KitTest, public ::testing::WithParamInterface<DialogKeyCase> {};

TEST_P(DialogKeys, EscapeCancelsEnterConfirms) {
  const DialogKeyCase& c = GetParam();
  auto owner = Open(L"XML\\controls.xml");
  ASSERT_TRUE(owner);
  // On the heap and freed by onFinal after the modal run ends.
  auto* d = new TestWindow(L"KeyDialog", c.layout);
  std::vector<std::wstring> clicks;
  d->onNotify = [d, &clicks](kit::Notification& n) {
    if (!n.Is(L"click")) return;
    clicks.push_back(n.SenderName());
    if (n.From(L"btn_ok")) d->Close(kit::msg::kIdOk);
    if (n.From(L"btn_cancel")) d->Close(kit::msg::kIdCancel);
  };
  d->onFinal = [d] { delete d; };
  backend->SetModalScript(L"KeyDialog", [&](kit::Window& dw) {
    // The strokes are pressed only once the dialog runs modally, inside ShowModal.
    for (const auto& k : c.keys) hl::PressKey(backend->Find(dw.GetHWND()), k.key, k.modifiers);
  });
  ASSERT_TRUE(d->Create(owner->GetHWND(), L"", kit::WindowKind::kPopup, true));
  EXPECT_EQ(d->ShowModal(), c.result) << c.what;
  EXPECT_EQ(clicks, c.clicks) << c.what;
}

// In keynav.xml the Tab order runs btn_first, check, opt_a, opt_b, slider, so five Tabs reach the
// slider. Shift+Tab from no focus reaches btn_cancel, the last entry. The last case needs Escape
// to close the dialog at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    ::testing::Values(
        DialogKeyCase{"Enter presses the default button", L"XML\\keynav.xml", {{kit::key::kReturn}}, kit::msg::kIdOk, {L"btn_ok"}},
        DialogKeyCase{"Escape presses the cancel button", L"XML\\keynav.xml", {{kit::key::kEscape}}, kit::msg::kIdCancel,
                      {L"btn_cancel"}},
        DialogKeyCase{"Enter on a focused button presses that one", L"XML\\keynav.xml",
                      {{kit::key::kTab, kit::mod::kShift}, {kit::key::kReturn}}, kit::msg::kIdCancel, {L"btn_cancel"}},
        DialogKeyCase{"Enter on a slider confirms the dialog",
                      L"XML\\keynav.xml",
                      {{kit::key::kTab}, {kit::key::kTab}, {kit::key::kTab}, {kit::key::kTab}, {kit::key::kTab},
                       {kit::key::kReturn}},
                      kit::msg::kIdOk,
                      {L"btn_ok"}},
        DialogKeyCase{"Escape without a cancel button closes as the close command", L"XML\\dialog.xml",
                      {{kit::key::kEscape}}, kit::msg::kIdCancel, {}},
        DialogKeyCase{"Enter without a default button does nothing", L"XML\\dialog.xml",
                      {{kit::key::kReturn}, {kit::key::kEscape}}, kit::msg::kIdCancel, {}}));

}  // namespace
