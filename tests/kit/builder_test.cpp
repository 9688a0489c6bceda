// Building layouts: factory callback, name lookup, window element resources, layout arithmetic, faults.
#include <gtest/gtest.h>

#include "KitTestSupport.h"

namespace {

using kittest::KitTest;

// A page as the program's pages are: a container made by the window's factory that builds its own layout
// when it joins the window and listens to the window's notifications.
class TestPage : public kit::Container, public kit::INotifyUI, public kit::IDialogBuilderCallback {
 public:
  // Runs when the page joins the window. It registers as a listener before building its body, then
  // adds the built body. On failure it keeps the builder's error for the test to print.
  void DoInit() override {
    GetManager()->AddNotifier(this);
    kit::DialogBuilder builder;
    // The page itself is the builder callback; its CreateControl returns null, so any unknown
    // element in the body file is skipped.
    kit::Control* body = builder.Create(L"XML\\page_body.xml", this, GetManager());
    if (body) Add(body);
    else error = builder.GetError();
  }
  // Keeps only the type of each notification the window's manager passes to this page.
  void Notify(kit::Notification& msg) override { seen.push_back(msg.type); }
  kit::Control* CreateControl(std::wstring_view) override { return nullptr; }
  std::vector<std::wstring> seen;
  std::wstring error;
};

TEST_F(KitTest, FactoryCreatesPagesAndUnknownElementsAreSkipped) {
  std::vector<TestPage*> pages;
  // TestWindow::CreateControl matches factory keys ignoring case, so both "MousePageVelk" and the
  // later "mousepagevelk" element make a TestPage. Each one is pushed into pages so the test can
  // compare pointers.
  auto w = Open(L"XML\\pages.xml", {{L"MousePageVelk", [&] { pages.push_back(new TestPage()); return pages.back(); }},
                                    {L"KeyboardPage", [] { return new kit::Container(); }}});
  ASSERT_TRUE(w);
  // Asked for every element name the kit does not know, in document order, with the name as written.
  EXPECT_EQ(w->asked, (std::vector<std::wstring>{L"MousePageVelk", L"UnknownThing", L"KeyboardPage", L"mousepagevelk"}));
  // Two pages, one per spelling matched above.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(w->FindControl(L"page_velk"), pages[0]);
  EXPECT_EQ(w->FindControl(L"page_velk_second"), pages[1]);
  // An element nobody creates is left out together with its children.
  EXPECT_EQ(w->FindControl(L"nobody"), nullptr);
  EXPECT_EQ(w->FindControl(L"inside_unknown"), nullptr);
  // The page built its own layout (with an Include) when it joined the window.
  EXPECT_TRUE(pages[0]->error.empty()) << kit::ToUtf8(pages[0]->error);
  kit::Control* button = pages[0]->FindSubControl(L"page_button");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(pages[0]->FindSubControl(L"included_label"), nullptr);
  // Each page built its own copy of the body file, so each holds a separate page_button.
  EXPECT_EQ(pages[1]->FindSubControl(L"page_button") == button, false);
  // Window-wide lookup finds the first one attached; once that one is gone, the other.
  EXPECT_EQ(w->FindControl(L"page_button"), button);
  kit::Control* secondButton = pages[1]->FindSubControl(L"page_button");
  ASSERT_NE(secondButton, nullptr);
  // Removing the first button through its parent takes it out of the window's name lookup. The
  // upper-case lookup below then finds the second page's button.
  dynamic_cast<kit::Container*>(button->GetParent())->Remove(button);
  EXPECT_EQ(w->FindControl(L"PAGE_BUTTON"), secondButton);
  EXPECT_EQ(w->FindControl(L"no_such_control"), nullptr);
  // The page listens to the window after the window itself.
  w->GetPaintManager().SendNotify(nullptr, L"WRITE_VELKDATA", 0, 2);
  EXPECT_EQ(pages[0]->seen.back(), L"WRITE_VELKDATA");
  EXPECT_EQ(w->seen.back().type, L"WRITE_VELKDATA");
}

TEST_F(KitTest, FindControlIgnoresLetterCase) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  kit::Control* title = w->FindControl(L"Title_Label");
  ASSERT_NE(title, nullptr);
  for (const wchar_t* name : {L"title_label", L"TITLE_LABEL", L"tItLe_LaBeL"}) {
    EXPECT_EQ(w->FindControl(name), title) << kit::ToUtf8(name);
  }
  EXPECT_EQ(w->FindControl(L"title_labe"), nullptr);
  EXPECT_EQ(w->FindControl(L""), nullptr);
  // Renaming moves the entry; removing a control removes it.
  title->SetName(L"renamed");
  EXPECT_EQ(w->FindControl(L"title_label"), nullptr);
  EXPECT_EQ(w->FindControl(L"RENAMED"), title);
  auto* row = dynamic_cast<kit::Container*>(title->GetParent());
  ASSERT_NE(row, nullptr);
  row->Remove(title);
  EXPECT_EQ(w->FindControl(L"renamed"), nullptr);
}

TEST_F(KitTest, WindowElementGivesFontsDefaultsStylesAndSize) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  kit::PaintManager& pm = w->GetPaintManager();
  auto f1 = pm.GetFontInfo(1);
  ASSERT_TRUE(f1.has_value());
  EXPECT_EQ(f1->face, L"DejaVu Sans");
  EXPECT_EQ(f1->size, 14);
  EXPECT_TRUE(f1->bold);
  auto f3 = pm.GetFontInfo(3);
  ASSERT_TRUE(f3.has_value());
  EXPECT_TRUE(f3->italic && f3->underline && !f3->bold);
  // Index 2 has no font although the count is 4, so lookups by index and the count are checked
  // separately here.
  EXPECT_FALSE(pm.GetFontInfo(2).has_value());
  EXPECT_EQ(pm.GetCustomFontCount(), 4);
  EXPECT_EQ(pm.GetDefaultFontInfo().face, L"Tahoma");
  // Unknown font indexes draw with the default font.
  EXPECT_EQ(pm.ResolveFont(7), pm.GetDefaultFontInfo());

  auto* ok = Find<kit::Button>(*w, L"btn_ok");
  auto* own = Find<kit::Button>(*w, L"btn_own_color");
  ASSERT_TRUE(ok && own);
  // Colours are 32-bit ARGB values. This one comes from the layout's Default for every Button,
  // while btn_own_color's own attribute overrides it.
  EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);    // from the Default of "Button"
  EXPECT_EQ(ok->GetFixedHeight(), 24);
  EXPECT_EQ(own->GetTextColor(), 0xFF445566u);   // its own attribute wins
  EXPECT_EQ(pm.GetStyle(L"FILENAME_FOLDER_STYLE"), L"width=\"14\" normalimage=\"folder.png\"");
  EXPECT_EQ(pm.GetStyle(L"nothing"), L"");
  // Open created the window at 640x480, yet both sizes read 400x300, so the layout's window size
  // wins over the creation rectangle.
  EXPECT_EQ(pm.GetInitSize(), (kit::Size{400, 300}));
  EXPECT_EQ(pm.GetClientSize(), (kit::Size{400, 300}));
}

struct BadLayout {
  const wchar_t* file;
  const wchar_t* mention;  // what the message must contain
};

class KitBadLayout : public KitTest, public ::testing::WithParamInterface<BadLayout> {};

// Create returns null on a bad layout. InitWindow never runs, the message is both kept on the
// window and passed to the error handler installed in SetUp, and the backend is left with no
// window.
TEST_P(KitBadLayout, WindowIsNotCreatedAndTheFaultIsReported) {
  auto w = std::make_unique<kittest::TestWindow>(L"Bad", GetParam().file);
  EXPECT_EQ(w->Create(nullptr, L"bad", kit::WindowKind::kPopup), nullptr);
  EXPECT_FALSE(w->IsAlive());
  EXPECT_EQ(w->initCount, 0);
  std::wstring error = w->GetLastError();
  EXPECT_NE(error.find(GetParam().mention), std::wstring::npos) << kit::ToUtf8(error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), error);
  EXPECT_TRUE(backend->Windows().empty());
}

// The first mention also holds the text after the file name, so that case checks more than the
// name. The last case loads a file from the language folder as a layout.
INSTANTIATE_TEST_SUITE_P(Files, KitBadLayout,
                         ::testing::Values(BadLayout{L"XML\\broken_mismatch.xml", L"broken_mismatch.xml(5"},
                                           BadLayout{L"XML\\missing.xml", L"missing.xml"},
                                           BadLayout{L"XML\\include_loop.xml", L"include_loop.xml"},
                                           BadLayout{L"Languages\\English.xml", L"English.xml"}));

// Layout arithmetic on a window-less paint manager.
struct LayoutCase {
  const char* what;
  const char* xml;
  int scale;
  std::vector<std::pair<const wchar_t*, kit::Rect>> expect;
};

class KitLayout : public KitTest, public ::testing::WithParamInterface<LayoutCase> {};

// The paint manager has no window. The resize is 200x100 scaled by the case's percentage, so 150
// gives 300x150 and the expected rectangles are in scaled pixels.
TEST_P(KitLayout, PlacesChildren) {
  const LayoutCase& c = GetParam();
  kit::PaintManager pm;
  pm.SetScale(c.scale);
  kit::DialogBuilder builder;
  kit::Control* root = builder.CreateFromBuffer(c.xml, L"case.xml", nullptr, &pm);
  ASSERT_NE(root, nullptr) << kit::ToUtf8(builder.GetError());
  pm.AttachDialog(root);
  pm.OnResize({200 * c.scale / 100, 100 * c.scale / 100});
  pm.LayoutIfNeeded();
  for (const auto& [name, rc] : c.expect) {
    kit::Control* ctl = pm.FindControl(name);
    ASSERT_NE(ctl, nullptr) << kit::ToUtf8(name);
    EXPECT_EQ(ctl->GetPos(), rc) << c.what << ": " << kit::ToUtf8(name) << " at " << ctl->GetPos().left << ","
                                 << ctl->GetPos().top << "," << ctl->GetPos().right << "," << ctl->GetPos().bottom;
  }
}

// Vertical case: 100 high minus insets 5 and 5 leaves 90; a takes 20 and two paddings take 20, so
// b and c share 50 at 25 each (b 35 to 60, c 70 to 95). Horizontal case: a sits at 5 to 55 inside
// its padding, b starts at 60, and c's fixed 30 leaves b 110, ending at 170. Relative float: half
// of 200 is 100, so pos -10 to 10 gives 90 to 110.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitLayout,
    ::testing::Values(
        LayoutCase{"vertical: fixed and shared heights, inset, child padding",
                   "<VerticalLayout inset=\"10,5,10,5\" childpadding=\"10\">"
                   "<Control name=\"a\" height=\"20\"/><Control name=\"b\"/><Control name=\"c\"/></VerticalLayout>",
                   100,
                   {{L"a", {10, 5, 190, 25}}, {L"b", {10, 35, 190, 60}}, {L"c", {10, 70, 190, 95}}}},
        LayoutCase{"horizontal: fixed width, padding, the rest to the flexible one",
                   "<HorizontalLayout><Control name=\"a\" width=\"50\" padding=\"5,0,5,0\"/>"
                   "<Control name=\"b\"/><Control name=\"c\" width=\"30\" height=\"40\"/></HorizontalLayout>",
                   100,
                   {{L"a", {5, 0, 55, 100}}, {L"b", {60, 0, 170, 100}}, {L"c", {170, 0, 200, 40}}}},
        LayoutCase{"floating controls at their position, relative ones anchored to the parent",
                   "<Container><Control name=\"f\" float=\"true\" pos=\"10,20,60,40\"/>"
                   "<Control name=\"r\" float=\"0.5,0,0.5,0\" pos=\"-10,0,10,10\"/></Container>",
                   100,
                   {{L"f", {10, 20, 60, 40}}, {L"r", {90, 0, 110, 10}}}},
        LayoutCase{"150 %: every length scaled",
                   "<VerticalLayout inset=\"10,0,0,0\"><Control name=\"a\" height=\"20\"/>"
                   "<Control name=\"f\" float=\"true\" pos=\"10,10,30,20\"/><Control name=\"b\"/></VerticalLayout>",
                   150,
                   {{L"a", {15, 0, 300, 30}}, {L"b", {15, 30, 300, 150}}, {L"f", {15, 15, 45, 30}}}},
        LayoutCase{"a label as wide as its text (the headless font advances 0.6 em per character)",
                   "<HorizontalLayout><Label name=\"a\" text=\"Hello\" autocalcwidth=\"true\" textpadding=\"2,0,3,0\"/>"
                   "<Control name=\"b\"/></HorizontalLayout>",
                   100,
                   {{L"a", {0, 0, 40, 100}}, {L"b", {40, 0, 200, 100}}}},
        LayoutCase{"tab layout shows only the selected child",
                   "<TabLayout selectedid=\"1\"><Control name=\"t0\"/><Control name=\"t1\"/></TabLayout>", 100,
                   {{L"t1", {0, 0, 200, 100}}}}));

// The included file's row becomes a direct child of the holder, and the holder keeps its own fixed
// height. The second build fails with the included file's name in the message, not the outer
// buffer's name.
TEST_F(KitTest, ChildLayoutHoldsAnotherFile) {
  kit::PaintManager pm;
  kit::DialogBuilder builder;
  kit::Control* root = builder.CreateFromBuffer(
      "<VerticalLayout><ChildLayout name=\"holder\" height=\"20\" xml=\"XML\\included.xml\"/></VerticalLayout>",
      L"child.xml", nullptr, &pm);
  ASSERT_NE(root, nullptr) << kit::ToUtf8(builder.GetError());
  pm.AttachDialog(root);
  kit::Control* holder = pm.FindControl(L"holder");
  kit::Control* row = pm.FindControl(L"included_row");
  ASSERT_TRUE(holder && row);
  EXPECT_EQ(row->GetParent(), holder);
  EXPECT_EQ(holder->GetFixedHeight(), 20);

  kit::DialogBuilder broken;
  EXPECT_EQ(broken.CreateFromBuffer("<VerticalLayout>\n<ChildLayout xml=\"XML\\broken_mismatch.xml\"/></VerticalLayout>",
                                    L"child.xml", nullptr, &pm),
            nullptr);
  EXPECT_NE(broken.GetError().find(L"broken_mismatch.xml(5"), std::wstring::npos) << kit::ToUtf8(broken.GetError());
}

// The expected values show lengths and slider limits are bounded rather than wrapped. The fixed
// width reads back as 100000 at 150 %, and the slider's value and minimum read as 1000000 and
// -1000000 instead of the two-billion values written.
TEST_F(KitTest, HugeNumbersInALayoutAreBoundedNotOverflowed) {
  kit::PaintManager pm;
  pm.SetScale(150);
  kit::DialogBuilder builder;
  kit::Control* root = builder.CreateFromBuffer(
      "<HorizontalLayout inset=\"2000000000,0,0,-2000000000\" childpadding=\"99999999999\">"
      "<Control name=\"a\" width=\"2000000000\" padding=\"2000000000,2000000000,0,0\"/>"
      "<Control name=\"b\" float=\"true\" pos=\"-2000000000,0,2000000000,10\"/>"
      "<Slider name=\"s\" min=\"-2000000000\" max=\"2000000000\" value=\"2000000000\"/></HorizontalLayout>",
      L"huge.xml", nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  pm.OnResize({300, 150});
  pm.LayoutIfNeeded();
  EXPECT_EQ(pm.FindControl(L"a")->GetFixedWidth(), 100000);
  auto* s = dynamic_cast<kit::Slider*>(pm.FindControl(L"s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetValue(), 1000000);
  EXPECT_EQ(s->ValueAt({0, 0}), -1000000);
}

// The tab layout's current selection starts at 1, as set by the controls layout.
TEST_F(KitTest, TabLayoutSelectsOneChild) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  auto* tabs = Find<kit::TabLayout>(*w, L"tabs");
  ASSERT_NE(tabs, nullptr);
  auto visible = [&] {
    std::vector<bool> v;
    for (int i = 0; i < tabs->GetCount(); ++i) v.push_back(tabs->GetItemAt(i)->IsVisible());
    return v;
  };
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
  // Flushes anything queued while opening, so the next clear leaves only what this test causes.
  backend->Pump();
  w->seen.clear();
  EXPECT_TRUE(tabs->SelectItem(2));
  EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
  // Index 3 is past the three children: the call fails and the selection stays 2.
  EXPECT_FALSE(tabs->SelectItem(3));
  EXPECT_EQ(tabs->GetCurSel(), 2);
  // Selecting the child already shown still reports success.
  EXPECT_TRUE(tabs->SelectItem(2));  // already shown
  // Listeners hear of the change once it happened, queued.
  auto changes = [&] {
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> out;
    for (const kittest::Seen& s : w->seen) {
      if (s.type == kit::notify::kTabSelect && s.sender == L"tabs") out.emplace_back(s.wParam, s.lParam);
    }
    return out;
  };
  EXPECT_TRUE(changes().empty());
  backend->Pump();
  // One change from the successful switch to 2, heard only after the pump: wParam is the new index
  // 2 and lParam the old index 1. Reselecting 2 added nothing.
  EXPECT_EQ(changes(), (std::vector<std::pair<std::uintptr_t, std::intptr_t>>{{2, 1}}));
}

// The single-quoted text is read only up to its second quote, giving "it". The rest of the list no
// longer parses, so userdata and everything after it is never applied.
TEST_F(KitTest, AttributeListsApplyQuotedPairs) {
  kit::Button b;
  b.ApplyAttributeList(L"name=\"x\" text='it''s' userdata=\"7\"  width=\"30\" tooltip=\"say \'hi\'\"");
  EXPECT_EQ(b.GetName(), L"x");
  EXPECT_EQ(b.GetText(), L"it");
  // A malformed rest stops the list quietly; what came before stays applied.
  EXPECT_EQ(b.GetUserData(), L"");
  kit::Button c;
  // A trailing bare word is malformed too, but the three pairs before it stay applied. Single
  // quotes inside a double-quoted value are kept as they are.
  c.ApplyAttributeList(L"userdata=\"7\" width=\"30\" tooltip=\"say 'hi'\" broken");
  EXPECT_EQ(c.GetUserData(), L"7");
  EXPECT_EQ(c.GetFixedWidth(), 30);
  EXPECT_EQ(c.GetToolTip(), L"say 'hi'");
}

}  // namespace
