// Lays out every layout of the skin (the main window with its pages, every page and sub-page,
// every dialog and menu) in every language the main window offers, with the fonts the Win32
// backend really draws with, and reports each text that does not fit its control or has a
// character the chosen face cannot draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "kit/win32/Win32Backend.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The room the main window gives a page: the window less its caption bar, accent line and language bar.
constexpr kit::Size kPageArea{1310, 749 - 44 - 2 - 32};
// A menu's width when its layout gives none, and its row height (as the kit opens menus).
constexpr int kMenuWidth = 160;
constexpr int kMenuRow = 24;

std::wstring SkinFolder() {
  std::string root = HALVREN_SOURCE_DIR;
  if (!root.empty() && root.front() == '/') root = "Z:" + root;  // Wine sees the Linux root as Z:
  std::wstring w = kit::FromUtf8(root) + L"/res/Skin/";
  std::replace(w.begin(), w.end(), L'/', L'\\');
  return w;
}

// The page classes of the main window and the layout each one builds; any other element whose
// name is a layout file's name builds that file (sub-pages such as MacroSettingFolderPage_Velk).
const std::map<std::wstring, std::wstring> kPageLayouts = {
    {L"mousepagevelk", L"MousePage_Velk.xml"},   {L"mousepagedorn", L"MousePage_Dorn.xml"},
    {L"mousepagequill", L"MousePage_Quill.xml"}, {L"mousepagebrisa", L"MousePage_Brisa.xml"},
    {L"mousepagebrisadriver", L"MousePage_Brisa_Driver.xml"}, {L"keyboardpage", L"KeyboardPage.xml"},
};

std::vector<std::wstring> LayoutFiles() {
  std::vector<std::wstring> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(SkinFolder() + L"XML"), ec))
    if (kit::EqualsNoCase(entry.path().extension().wstring(), L".xml")) files.push_back(entry.path().filename().wstring());
  std::sort(files.begin(), files.end());
  return files;
}

bool LayoutExists(const std::wstring& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(SkinFolder() + L"XML\\" + file), ec);
}

// Which layout a custom element builds ("" when none).
std::wstring LayoutOf(std::wstring_view element) {
  auto it = kPageLayouts.find(kit::ToLower(element));
  if (it != kPageLayouts.end()) return it->second;
  std::wstring own = std::wstring(element) + L".xml";
  return LayoutExists(own) ? own : std::wstring();
}

// A custom element: builds its layout into itself when it joins the window, as the program's pages do.
class SubLayout : public kit::VerticalLayout, public kit::IDialogBuilderCallback {
 public:
  SubLayout(std::wstring file, std::set<std::wstring>& reached) : file_(std::move(file)), reached_(reached) {}
  void DoInit() override {
    reached_.insert(kit::ToLower(file_));
    kit::DialogBuilder builder;
    if (kit::Control* root = builder.Create(L"XML\\" + file_, this, GetManager())) Add(root);
    else ADD_FAILURE() << kit::ToUtf8(builder.GetError());
  }
  kit::Control* CreateControl(std::wstring_view name) override;

 private:
  std::wstring file_;
  std::set<std::wstring>& reached_;
};

kit::Control* MakeCustom(std::wstring_view name, std::set<std::wstring>& reached) {
  std::wstring file = LayoutOf(name);
  if (file.empty()) return new kit::Container();  // a program control without a layout of its own
  return new SubLayout(file, reached);
}

kit::Control* SubLayout::CreateControl(std::wstring_view name) { return MakeCustom(name, reached_); }

// A hidden window holding one layout file.
class LayoutHost : public kit::Window {
 public:
  LayoutHost(std::wstring file, std::set<std::wstring>& reached) : file_(std::move(file)), reached_(reached) {}
  std::wstring GetWindowClassName() const override { return L"HalvrenFitCheck"; }
  std::wstring GetSkinFile() override { return L"XML\\" + file_; }
  kit::Control* CreateControl(std::wstring_view name) override { return MakeCustom(name, reached_); }
  kit::PaintManager& Pm() { return pm_; }

 private:
  std::wstring file_;
  std::set<std::wstring>& reached_;
};

struct Language {
  std::wstring file;     // the option's user data
  std::wstring option;   // the option's name
  int fontId = -1;
  kit::FontSpec font;    // the option's font (the language's face)
};

// The control's name, or the nearest named parent's with the path below it ("panel/Label[2]").
std::string Describe(kit::Control* c) {
  std::string tail;
  for (kit::Control* p = c; p; p = p->GetParent()) {
    if (!p->GetName().empty()) return kit::ToUtf8(p->GetName()) + tail;
    kit::Control* parent = p->GetParent();
    const int index = parent && parent->AsContainer() ? parent->AsContainer()->GetItemIndex(p) : 0;
    std::ostringstream part;
    part << '/' << kit::ToUtf8(p->GetClass()) << '[' << index << ']' << tail;
    tail = part.str();
  }
  return tail;
}

class FitCheck {
 public:
  FitCheck(std::wstring layout, std::wstring language, kit::PaintManager& pm)
      : layout_(std::move(layout)), language_(std::move(language)), pm_(pm) {}

  void Walk(kit::Control* c) {
    if (!c->IsVisible()) return;
    if (auto* tab = dynamic_cast<kit::TabLayout*>(c)) {
      const int keep = tab->GetCurSel();
      for (int i = 0; i < tab->GetCount(); ++i) {
        tab->SelectItem(i);
        Relayout();
        Walk(tab->GetItemAt(i));
      }
      tab->SelectItem(keep);
      Relayout();
      return;
    }
    if (auto* combo = dynamic_cast<kit::Combo*>(c)) {
      // The chosen item shows in the combo's own text area.
      for (int i = 0; combo->GetItem(i); ++i) Check(combo, combo->GetItem(i)->GetDisplayText(), combo->GetFont());
      return;
    }
    if (!c->GetText().empty()) Check(c, c->GetDisplayText(), c->GetFont());
    if (kit::Container* box = c->AsContainer())
      for (int i = 0; i < box->GetCount(); ++i) Walk(box->GetItemAt(i));
  }

  const std::vector<std::string>& Problems() const { return problems_; }
  int Checked() const { return checked_; }

 private:
  void Relayout() {
    pm_.NeedUpdate();
    pm_.LayoutIfNeeded();
  }

  void Check(kit::Control* c, const std::wstring& shown, int fontId) {
    if (shown.find_first_not_of(L' ') == std::wstring::npos) return;
    ++checked_;
    const kit::Control::TextFit fit = c->MeasureTextFit(shown);
    const kit::FontSpec font = pm_.ResolveFont(fontId);
    const kit::win32::FontReport face = kit::win32::DescribeFont(shown, font);
    std::ostringstream where;
    where << kit::ToUtf8(layout_) << " " << Describe(c) << " [" << kit::ToUtf8(language_) << "] \""
          << kit::ToUtf8(shown) << "\"";
    if (!fit.Fits())
      problems_.push_back(where.str() + " needs " + std::to_string(fit.needed.cx) + " x " +
                          std::to_string(fit.needed.cy) + " px, has " + std::to_string(fit.available.cx) + " x " +
                          std::to_string(fit.available.cy) + " (" + kit::ToUtf8(face.face) + " " +
                          std::to_string(font.size) + " px)");
    if (!face.missing.empty())
      problems_.push_back(where.str() + ": " + kit::ToUtf8(face.face) + " has no glyph for \"" +
                          kit::ToUtf8(face.missing) + "\"");
  }

  std::wstring layout_;
  std::wstring language_;
  kit::PaintManager& pm_;
  std::vector<std::string> problems_;
  int checked_ = 0;
};

class SkinFit : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = kit::CurrentBackend();
    previousResources_ = kit::PaintManager::GetResourcePath();
    kit::InstallBackend(&kit::win32::Win32());
    kit::PaintManager::SetResourcePath(SkinFolder());
  }
  void TearDown() override {
    kit::PaintManager::SetLanguageFace(L"");
    kit::TextTable::Global().Clear();
    kit::PaintManager::SetResourcePath(previousResources_);
    kit::InstallBackend(previous_);
  }

  // Builds a layout in a hidden window of its own size (pages: the main window's page area; menus:
  // one row per entry) and lays it out.
  std::unique_ptr<LayoutHost> Build(const std::wstring& file, std::set<std::wstring>& reached) {
    auto host = std::make_unique<LayoutHost>(file, reached);
    if (!host->Create(nullptr, L"", kit::WindowKind::kPopup, true, {0, 0, kPageArea.cx, kPageArea.cy})) {
      ADD_FAILURE() << kit::ToUtf8(file) << ": " << kit::ToUtf8(host->GetLastError());
      return nullptr;
    }
    kit::PaintManager& pm = host->Pm();
    const kit::Size init = pm.GetInitSize();
    int rows = 0;
    if (kit::Control* root = pm.GetRoot())
      root->Visit([&](kit::Control* c) {
        if (dynamic_cast<kit::MenuElement*>(c) && c->IsVisible()) ++rows;
        return true;
      });
    if (rows > 0) {
      host->ResizeClient(init.cx > 0 ? init.cx : kMenuWidth, init.cy > 0 ? init.cy : kMenuRow * rows + 2);
    } else if (init.cx <= 0 || init.cy <= 0) {
      host->ResizeClient(kPageArea.cx, kPageArea.cy);
    }
    pm.NeedUpdate();
    pm.LayoutIfNeeded();
    return host;
  }

  void Destroy(std::unique_ptr<LayoutHost>& host) {
    if (host && host->IsAlive()) host->DestroyNow();
    host.reset();
  }

  kit::Backend* previous_ = nullptr;
  std::wstring previousResources_;
};

::testing::AssertionResult LoadLanguage(const std::wstring& file) {
  kit::XmlError error;
  if (kit::TextTable::Global().LoadFile(SkinFolder() + L"Languages\\" + file, &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << kit::ToUtf8(error.Describe());
}

TEST_F(SkinFit, EveryTextFitsItsControlInEveryLanguage) {
  std::set<std::wstring> reached;
  // The languages are those the main window offers, each with its option's font.
  std::vector<Language> languages;
  std::set<int> optionFonts;
  {
    ASSERT_TRUE(LoadLanguage(L"English.xml"));
    auto main = Build(L"main_frame.xml", reached);
    ASSERT_TRUE(main);
    for (int i = 1;; ++i) {
      auto* option = dynamic_cast<kit::Option*>(main->FindControl(L"language_" + std::to_wstring(i)));
      if (!option) break;
      Language l{option->GetUserData(), option->GetName(), option->GetFont(), {}};
      auto font = main->Pm().GetFontInfo(l.fontId);
      ASSERT_TRUE(font) << kit::ToUtf8(l.option) << " has no font of its own";
      l.font = *font;
      optionFonts.insert(l.fontId);
      languages.push_back(l);
    }
    Destroy(main);
  }
  ASSERT_GE(languages.size(), 10u);

  // Every language file we ship is offered.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(SkinFolder() + L"Languages"), ec)) {
    if (!kit::EqualsNoCase(entry.path().extension().wstring(), L".xml")) continue;
    const std::wstring name = entry.path().filename().wstring();
    EXPECT_TRUE(std::any_of(languages.begin(), languages.end(), [&](const Language& l) { return kit::EqualsNoCase(l.file, name); }))
        << kit::ToUtf8(name) << " is not offered in the main window";
  }

  const std::vector<std::wstring> files = LayoutFiles();
  ASSERT_FALSE(files.empty());
  std::vector<std::string> problems;
  int checked = 0;
  for (const Language& language : languages) {
    // As a start followed by a click on the language's option.
    kit::TextTable::Global().Clear();
    ASSERT_TRUE(LoadLanguage(L"English.xml"));
    ASSERT_TRUE(LoadLanguage(language.file)) << kit::ToUtf8(language.file);
    kit::PaintManager::SetLanguageFace(language.font.face);
    std::printf("[ fit      ] %s: face \"%s\" draws as \"%s\"\n", kit::ToUtf8(language.file).c_str(),
                kit::ToUtf8(language.font.face).c_str(),
                kit::ToUtf8(kit::win32::DescribeFont(L"A", language.font).face).c_str());
    reached.clear();
    // The main window first: its pages and their sub-pages count as laid out with it.
    std::vector<std::wstring> order = {L"main_frame.xml"};
    for (const auto& f : files)
      if (!kit::EqualsNoCase(f, L"main_frame.xml")) order.push_back(f);
    for (const std::wstring& file : order) {
      if (reached.count(kit::ToLower(file))) continue;
      reached.insert(kit::ToLower(file));
      auto host = Build(file, reached);
      if (!host) continue;
      kit::PaintManager& pm = host->Pm();
      if (kit::EqualsNoCase(file, L"main_frame.xml")) {
        // The main window switches its own fonts: the option's font becomes the default and every
        // other font takes its face; the language options keep theirs.
        pm.KeepOwnFaces();
        pm.SetDefaultFont(language.font, false);
        for (int id = 0; id < pm.GetCustomFontCount(); ++id)
          if (!optionFonts.count(id)) pm.ReplaceFontFace(id, language.font.face);
        pm.NeedUpdate();
        pm.LayoutIfNeeded();
      }
      FitCheck check(file, language.file, pm);
      if (kit::Control* root = pm.GetRoot()) check.Walk(root);
      checked += check.Checked();
      problems.insert(problems.end(), check.Problems().begin(), check.Problems().end());
      Destroy(host);
    }
  }
  std::printf("[ fit      ] %d texts in %zu layouts and %zu languages\n", checked, files.size(), languages.size());
  EXPECT_GT(checked, 0);
  for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
