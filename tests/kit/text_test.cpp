// The text table and language files: lookup at draw time, language switches, faulty files.
#include "tests/support/HugeFile.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "KitTestSupport.h"
#include "kit/FileLimits.h"

namespace {

using kittest::KitTest;
namespace hl = kit::headless;

std::vector<std::wstring> TextsDrawn(hl::HeadlessWindow* w) {
  std::vector<std::wstring> out;
  for (const auto& op : w->Paint().ops) {
    if (op.kind == hl::DrawOp::kText) out.push_back(op.text);
  }
  return out;
}

bool Drew(hl::HeadlessWindow* w, const std::wstring& text) {
  auto t = TextsDrawn(w);
  return std::find(t.begin(), t.end(), text) != t.end();
}

TEST_F(KitTest, IdsAreLookedUpEachTimeTheyAreDrawn) {
  auto w = Open(L"XML\\controls.xml");
  ASSERT_TRUE(w);
  kit::Control* title = w->FindControl(L"title_label");
  hl::HeadlessWindow* native = hl::WindowOf(title);
  // No language yet: the id shows as itself.
  EXPECT_EQ(title->GetDisplayText(), L"*088");
  EXPECT_TRUE(Drew(native, L"*088"));

  kit::LanguageManager english(L"English.xml");
  ASSERT_TRUE(english.Load());
  EXPECT_EQ(title->GetText(), L"*088");  // the control keeps the id
  EXPECT_TRUE(Drew(native, L"Halvren"));
  // A combo item with an id shows its text once selected.
  auto* combo = Find<kit::Combo>(*w, L"combo");
  combo->SelectItem(1, false);
  EXPECT_EQ(combo->GetShownText(), L"Apply");

  ASSERT_TRUE(english.Load(L"Deutsch.xml"));
  EXPECT_TRUE(Drew(native, L"Halvren DE"));
  EXPECT_FALSE(Drew(native, L"Halvren"));
  // "*100" is not in the second language: the first language's text stays.
  EXPECT_EQ(combo->GetShownText(), L"Apply");
  EXPECT_EQ(kit::TextTable::Global().Get(L"*015"), L"Dr\u00FCcken");
}

TEST_F(KitTest, LanguageEntriesFollowTheFileRules) {
  kit::TextTable& t = kit::TextTable::Global();
  ASSERT_TRUE(t.LoadFile(kittest::SkinDir() + L"Languages\\English.xml"));
  EXPECT_EQ(t.Get(L"*101"), L"Case free");   // element and attribute names without case
  EXPECT_EQ(t.Find(L"*102"), nullptr);        // no value: not an entry
  EXPECT_EQ(t.Find(L"*103"), nullptr);        // not a Text element
  EXPECT_EQ(t.Size(), 4u);
}

struct TranslateCase {
  const wchar_t* in;
  const wchar_t* out;
};

class KitTranslate : public KitTest, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(KitTranslate, Text) {
  kit::TextTable& t = kit::TextTable::Global();
  t.Set(L"*088", L"Halvren");
  t.Set(L"name", L"Velk");
  EXPECT_EQ(t.Translate(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, KitTranslate,
                         ::testing::Values(TranslateCase{L"*088", L"Halvren"}, TranslateCase{L"*089", L"*089"},
                                           TranslateCase{L"plain", L"plain"}, TranslateCase{L"", L""},
                                           TranslateCase{L"%{*088} - %{name}", L"Halvren - Velk"},
                                           TranslateCase{L"%{missing}!", L"%{missing}!"},
                                           TranslateCase{L"50%{", L"50%{"},
                                           TranslateCase{L"*088 ", L"*088 "}));

struct BadLanguage {
  const wchar_t* file;
  const wchar_t* mention;
};

class KitBadLanguage : public KitTest, public ::testing::WithParamInterface<BadLanguage> {};

TEST_P(KitBadLanguage, LeavesTheTableAsItWasAndSaysWhy) {
  kit::LanguageManager& manager = kit::LanguageManager::Obtain(L"English.xml");
  ASSERT_TRUE(manager.Load(L"English.xml"));
  EXPECT_FALSE(manager.Load(GetParam().file));
  EXPECT_EQ(kit::TextTable::Global().Get(L"*088"), L"Halvren");
  EXPECT_EQ(kit::TextTable::Global().Get(L"*100"), L"Apply");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find(GetParam().mention), std::wstring::npos) << kit::ToUtf8(errors.back());
}

INSTANTIATE_TEST_SUITE_P(Files, KitBadLanguage,
                         ::testing::Values(BadLanguage{L"Missing.xml", L"Missing.xml"},
                                           BadLanguage{L"Broken.xml", L"Broken.xml(5"}));

// A language (or layout) file longer than the kit reads is refused from its length: a huge sparse
// file is neither read nor given a buffer, and the message says why.
TEST_F(KitTest, AFileLongerThanTheKitReadsIsRefusedUnread) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("halvren-kit-huge-" + std::to_string(std::random_device{}()) + ".xml");
  std::ofstream(file, std::ios::binary) << "<Language><Text id=\"*088\" value=\"Huge\"/></Language>";
  std::filesystem::resize_file(file, halvren::testsupport::kHugeFileBytes);
  kit::TextTable table;
  table.Set(L"*088", L"Halvren");
  kit::XmlError error;
  EXPECT_FALSE(table.LoadFile(kit::FromUtf8(file.string()), &error));
  EXPECT_NE(error.message.find(L"longer than"), std::wstring::npos) << kit::ToUtf8(error.message);
  EXPECT_EQ(table.Get(L"*088"), L"Halvren");
  EXPECT_EQ(kit::ReadFileBytes(kit::FromUtf8(file.string())), std::nullopt);
  std::filesystem::resize_file(file, 60);
  EXPECT_EQ(kit::ReadFileBytes(kit::FromUtf8(file.string()), 59), std::nullopt);
  EXPECT_EQ(kit::ReadFileBytes(kit::FromUtf8(file.string()), 60).value_or("").size(), 60u);
  std::filesystem::remove(file);
}

// Numbers of a layout: anything a long long cannot hold is no number (a digit more once overflowed).
TEST(KitNumbers, ParseWholeNumbersWithinALongLong) {
  struct Case {
    const wchar_t* text;
    std::optional<long long> value;
  };
  const Case cases[] = {
      {L"12", 12},
      {L"-7", -7},
      {L"+3", 3},
      {L"9223372036854775807", 9223372036854775807LL},
      {L"9223372036854775808", std::nullopt},
      {L"999999999999999999", 999999999999999999LL},
      {L"9999999999999999999", std::nullopt},
      {L"66666666666666666666666666666666", std::nullopt},
      {L"", std::nullopt},
      {L"-", std::nullopt},
      {L"1 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::ParseInt(c.text), c.value) << kit::ToUtf8(c.text);
}

TEST_F(KitTest, LanguageManagerIsMadeOnceWithTheFirstFile) {
  kit::LanguageManager& first = kit::LanguageManager::Obtain(L"English.xml");
  kit::LanguageManager& again = kit::LanguageManager::Obtain(L"Deutsch.xml");
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(kit::LanguageManager::Existing(), &first);
  EXPECT_EQ(first.GetFile(), L"English.xml");
}

TEST_F(KitTest, FontTableCanBeSwitchedToAnotherFace) {
  // What a language switch does: the chosen font becomes the default, other fonts take its face.
  auto w = Open(L"XML\\controls.xml");
  kit::PaintManager& pm = w->GetPaintManager();
  auto chosen = pm.GetFontInfo(1);
  ASSERT_TRUE(chosen);
  pm.SetDefaultFont(*chosen);
  std::vector<int> replaced;
  for (int i = 0; i < pm.GetCustomFontCount(); ++i) {
    if (i != 1 && pm.ReplaceFontFace(i, chosen->face)) replaced.push_back(i);
  }
  EXPECT_EQ(replaced, (std::vector<int>{0, 3}));  // font 2 does not exist
  EXPECT_EQ(pm.GetFontInfo(1)->face, L"DejaVu Sans");
  EXPECT_EQ(pm.GetDefaultFontInfo(), *chosen);
  auto f3 = pm.GetFontInfo(3);
  ASSERT_TRUE(f3);
  EXPECT_EQ(f3->face, L"DejaVu Sans");
  EXPECT_EQ(f3->size, 16);
  EXPECT_TRUE(f3->italic);
  // Controls without a font of their own now draw in the chosen face.
  kit::Control* title = w->FindControl(L"title_label");
  bool found = false;
  for (const auto& op : hl::WindowOf(title)->Paint().ops) {
    if (op.kind == hl::DrawOp::kText && op.text == L"*088") {
      found = true;
      EXPECT_EQ(op.font.face, L"DejaVu Sans");
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace

namespace {

TEST_F(KitTest, ACutTextEndsWithAnEllipsisAndShowsWhole) {
  auto w = Open(L"XML\\ellipsis.xml");
  ASSERT_TRUE(w);
  // Measured with the headless backend: 7 px per character at 12 px.
  struct Case {
    const wchar_t* control;
    std::wstring tooltip;
  };
  const std::vector<Case> cases = {
      {L"cut", L"A rather long caption"},     // 147 px in 60
      {L"indented", L"Seven letters"},        // 91 px in 100 less the 50 px indent
      {L"fits", L""},                         // 35 px in 200
      {L"own_tip", L"Own tip"},               // its own tooltip wins
      {L"no_ellipsis", L""},                  // no ellipsis: clipped, as the layout asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kit::ToUtf8(c.control));
    kit::Control* control = w->FindControl(c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ShownToolTip(), c.tooltip);
    ASSERT_TRUE(hl::Hover(control));
    EXPECT_EQ(hl::WindowOf(control)->Tooltip(), c.tooltip);
  }
}

TEST_F(KitTest, TextFitReportsNeededAndAvailableRoom) {
  auto w = Open(L"XML\\ellipsis.xml");
  ASSERT_TRUE(w);
  const kit::Control::TextFit cut = w->FindControl(L"cut")->MeasureTextFit(L"A rather long caption");
  EXPECT_EQ(cut.needed.cx, 147);
  EXPECT_EQ(cut.available.cx, 60);
  EXPECT_FALSE(cut.Fits());
  // Text taller than the control does not fit either.
  kit::Control* label = w->FindControl(L"wrapped");
  const kit::Control::TextFit fit = label->MeasureTextFit(L"Two");
  EXPECT_TRUE(fit.Fits());
  EXPECT_EQ(fit.available.cy, 20);
  label->SetFixedHeight(10);
  w->GetPaintManager().LayoutIfNeeded();
  EXPECT_FALSE(label->MeasureTextFit(L"Two").Fits());
}

TEST_F(KitTest, LanguageFaceReachesEveryWindowButOneThatKeepsItsOwn) {
  auto follower = Open(L"XML\\ellipsis.xml");
  auto keeper = Open(L"XML\\dialog.xml");
  ASSERT_TRUE(follower && keeper);
  keeper->GetPaintManager().KeepOwnFaces();
  const kit::FontSpec before = follower->GetPaintManager().ResolveFont(0);
  kit::PaintManager::SetLanguageFace(L"Yu Gothic UI,IPAPGothic");
  const kit::FontSpec after = follower->GetPaintManager().ResolveFont(0);
  EXPECT_EQ(after.face, L"Yu Gothic UI,IPAPGothic");
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.bold, before.bold);
  EXPECT_NE(keeper->GetPaintManager().ResolveFont(-1).face, L"Yu Gothic UI,IPAPGothic");
  bool drawn = false;
  for (const auto& op : hl::WindowOf(follower->FindControl(L"cut"))->Paint().ops)
    if (op.kind == hl::DrawOp::kText) {
      drawn = true;
      EXPECT_EQ(op.font.face, L"Yu Gothic UI,IPAPGothic");
    }
  EXPECT_TRUE(drawn);
  kit::PaintManager::SetLanguageFace(L"");
  EXPECT_EQ(follower->GetPaintManager().ResolveFont(0).face, before.face);
}

}  // namespace
