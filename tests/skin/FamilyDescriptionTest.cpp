// Every family's description against the files it names: the family table (page layout, page
// element of the main layout, library and its entry points, default images), the mouse pages'
// descriptions (root, the controls they look up), the dialogs and sub-pages a family's page opens
// (their layouts by the family's names) and the pictures those layouts show. A row that names a
// file the program does not ship, or a control its layout lacks, fails here rather than on a
// user's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SkinXml.h"
#include "device/DLLFunctionManager.h"
#include "device/EntryPoints.h"
#include "device/Families.h"
#include "device/ImageFamilies.h"
#include "keys/KeyEditRules.h"
#include "keys/dialogs/MouseKeyEditHost.h"
#include "macro/MacroFormat.h"
#include "mouse/pages/CDialogMouseDornSetting.h"
#include "mouse/pages/CDialogMouseQuillSetting.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
namespace dev = halvren::device;
namespace sk = halvren::skin::test;
using dev::Family;

// Truncates each wide character to a char, which keeps only ASCII text intact.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// "XML\KeyEdit_Velk.xml" -> the file in the checkout's skin.
fs::path SkinFile(const std::string& relative) {
  // Skin paths are written with backslashes; they are turned into '/' before being joined to the
  // source folder.
  std::string path = relative;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return sk::SourcePath("res/Skin/" + path);
}

std::optional<sk::XmlDocument> Load(const std::string& relative, std::string& error) {
  std::ifstream in(SkinFile(relative), std::ios::binary);
  // A missing file and a parse error both leave the reason in `error` and give no document.
  if (!in) {
    error = relative + " is not in the skin";
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  sk::XmlResult result = sk::ParseXml(text);
  if (!result.document) error = relative + ": " + result.error;
  return result.document;
}

// Visits the element before its children, depth first.
void Walk(const sk::XmlElement& e, const std::function<void(const sk::XmlElement&)>& visit) {
  visit(e);
  for (const sk::XmlElement& child : e.children) Walk(child, visit);
}

std::set<std::string> LowerNames(const sk::XmlElement& root) {
  std::set<std::string> names;
  Walk(root, [&](const sk::XmlElement& e) {
    // Names are lowered so control lookups ignore case, as in HasControl.
    if (std::optional<std::string> name = e.Attribute("name")) {
      std::string lower = *name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.insert(lower);
    }
  });
  return names;
}

bool HasControl(const std::set<std::string>& names, std::wstring_view name) {
  std::string lower = Narrow(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return names.count(lower) != 0;
}

// The pictures a layout shows: plain "Image\x.png" values and the file='...' of image descriptions.
std::set<std::string> Pictures(const sk::XmlElement& root) {
  std::set<std::string> pictures;
  Walk(root, [&](const sk::XmlElement& e) {
    for (const auto& [name, value] : e.attributes) {
      // Every "Image\" in a value counts, so a description holding several pictures yields each of
      // them.
      for (std::size_t at = value.find("Image\\"); at != std::string::npos; at = value.find("Image\\", at + 1)) {
        // A picture ends at the first quote or space, or at the end of the value: in
        // file='Image\btn.png' source='0,0,10,10' it is Image\btn.png.
        const std::size_t end = value.find_first_of("' \"", at);
        const std::string picture = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Only .png and .gif names are kept.
        if (picture.ends_with(".png") || picture.ends_with(".gif")) pictures.insert(picture);
      }
    }
  });
  return pictures;
}

// The sub-pages a page layout creates by element, and the layout each of them loads.
struct SubPage {
  const char* element;  // + family suffix
  const char* layout;   // + family tag + ".xml"
};
// Each row is checked only when the family's page layout holds its element.
constexpr SubPage kSubPages[] = {
    {"FireMacroSettingPage", "XML\\FireKeyEdit_"},
    {"MacroSettingFolderPage", "XML\\MacroManagerFolder_"},
    {"MacroSettingFilePage", "XML\\MacroManagerFile_"},
    {"UartLedSettingPage", "XML\\UartLedEdit_"},
};

std::optional<halvren::keys::MouseFamily> KeysFamily(Family f) {
  // Non-mouse families have no key-edit traits and use the shared dialogs instead.
  if (dev::Info(f).kind != dev::FamilyKind::Mouse) return std::nullopt;
  return f;
}

// The description of a Velk, Dorn or Quill page, as the page itself holds it.
std::optional<mousepage::MousePageDescription> PageDescription(Family f) {
  std::unique_ptr<mousepage::MouseSettingPage> page;
  switch (f) {
    // The page is built with no frame only to read its description.
    case Family::Velk: page = std::make_unique<CDialogMouseVelkSetting>(nullptr); break;
    case Family::Dorn: page = std::make_unique<CDialogMouseDornSetting>(nullptr); break;
    case Family::Quill: page = std::make_unique<CDialogMouseQuillSetting>(nullptr); break;
    default: return std::nullopt;
  }
  return page->Description();
}

// Where the program's own files are: beside the native test programs, the test's folder on Windows.
fs::path ProgramFolder() {
#ifdef HALVREN_BIN_DIR
  // With the build's folder known it is used; otherwise HALVREN_DIST, else the working folder.
  return HALVREN_BIN_DIR;
#else
  const char* dist = std::getenv("HALVREN_DIST");
  return dist != nullptr ? fs::path(dist) : fs::current_path();
#endif
}

class FamilyDescription : public ::testing::TestWithParam<Family> {
 protected:
  const dev::FamilyInfo& info() const { return dev::Info(GetParam()); }
  std::wstring Suffixed(std::wstring_view base) const { return std::wstring(base) + std::wstring(info().controlSuffix); }
  // Loads `layout` and checks that every picture it shows is in the skin.
  std::optional<sk::XmlDocument> LoadWithPictures(const std::string& layout) {
    std::string error;
    std::optional<sk::XmlDocument> doc = Load(layout, error);
    EXPECT_TRUE(doc.has_value()) << error;
    if (!doc) return doc;
    for (const std::string& picture : Pictures(doc->root)) {
      EXPECT_TRUE(fs::is_regular_file(SkinFile(picture))) << layout << " shows " << picture << ", which the skin lacks";
    }
    return doc;
  }
};

TEST_P(FamilyDescription, ThePageLayoutLoadsAndTheMainLayoutPlacesThePage) {
  std::optional<sk::XmlDocument> page = LoadWithPictures(Narrow(info().layoutFile));
  ASSERT_TRUE(page);
  std::string error;
  std::optional<sk::XmlDocument> main = Load("XML\\main_frame.xml", error);
  ASSERT_TRUE(main) << error;
  int placed = 0;
  // Exactly one element of the main layout, matched ignoring ASCII case, must carry the family's
  // page element name.
  Walk(main->root, [&](const sk::XmlElement& e) { placed += sk::EqualsNoCaseAscii(e.name, Narrow(info().pageElement)) ? 1 : 0; });
  EXPECT_EQ(placed, 1) << Narrow(info().pageElement) << " in the main layout";
  // The device selector lists the family by its tag.
  int listed = 0;
  Walk(main->root, [&](const sk::XmlElement& e) {
    // The userdata match is exact and case-sensitive.
    if (e.Attribute("userdata") == std::optional<std::string>(std::string(info().tag))) ++listed;
  });
  EXPECT_EQ(listed, 1) << "the device selector's item of " << info().tag;
}

TEST_P(FamilyDescription, EverySubPageTheLayoutCreatesHasItsLayout) {
  std::string error;
  std::optional<sk::XmlDocument> page = Load(Narrow(info().layoutFile), error);
  ASSERT_TRUE(page) << error;
  for (const SubPage& sub : kSubPages) {
    // The element carries the family's control suffix, while its layout below is named by the
    // family's tag.
    const std::string element = sub.element + Narrow(info().controlSuffix);
    bool present = false;
    Walk(page->root, [&](const sk::XmlElement& e) { present = present || sk::EqualsNoCaseAscii(e.name, element); });
    if (!present) continue;
    SCOPED_TRACE(element);
    // For a family tagged T whose page holds UartLedSettingPage plus its suffix, this loads
    // XML\UartLedEdit_T.xml.
    LoadWithPictures(std::string(sub.layout) + std::string(info().tag) + ".xml");
  }
}

TEST_P(FamilyDescription, TheDialogsOfThePageHaveTheirLayouts) {
  std::vector<std::string> layouts;
  if (std::optional<halvren::keys::MouseFamily> keys = KeysFamily(GetParam())) {
    // Mouse families use a key-edit layout named by their traits' suffix; the others use the
    // shared key-edit and macro manager layouts.
    layouts.push_back("XML\\KeyEdit_" + Narrow(halvren::keys::KeyEditTraitsOf(*keys).suffix) + ".xml");
  } else {
    layouts = {"XML\\KeyEdit.xml", "XML\\MacroManagerPage.xml"};
  }
  const std::string tag(halvren::macro::FormatOf(GetParam()).tag.begin(),
                        halvren::macro::FormatOf(GetParam()).tag.end());
  // The macro file layout is named by the macro format's tag, so it must match the family table's
  // tag.
  EXPECT_EQ(tag, std::string(info().tag)) << "the macro format and the family table name the family alike";
  layouts.push_back("XML\\MacroManagerFile_" + tag + ".xml");
  layouts.push_back("XML\\ColorPicker.xml");
  layouts.push_back("XML\\MessageBox.xml");
  layouts.push_back("XML\\ProgressBox.xml");
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    LoadWithPictures(layout);
  }
}

TEST_P(FamilyDescription, ThePageDescriptionsControlsAreInTheLayout) {
  std::string error;
  std::optional<sk::XmlDocument> page = Load(Narrow(info().layoutFile), error);
  ASSERT_TRUE(page) << error;
  const std::set<std::string> names = LowerNames(page->root);
  std::optional<mousepage::MousePageDescription> d = PageDescription(GetParam());
  // Families without a description are checked only for their page's root control.
  if (!d) {
    // Brisa, Brisa_Driver and the keyboard: their page's root.
    const std::wstring root = GetParam() == Family::Tarn ? std::wstring(L"device_keyboard_page")
                                                         : L"device_Mouse" + std::wstring(info().controlSuffix) + L"_page";
    EXPECT_TRUE(HasControl(names, root)) << Narrow(root);
    return;
  }
  EXPECT_EQ(d->family, GetParam());
  EXPECT_TRUE(HasControl(names, d->rootName)) << Narrow(d->rootName);
  EXPECT_TRUE(HasControl(names, Suffixed(d->buttonCountControl))) << Narrow(d->buttonCountControl);
  // When lighting codes come from the layout, the option controls are not checked here.
  if (!d->lightingCodesFromLayout) {
    for (const std::wstring& option : d->lightingOptions) EXPECT_TRUE(HasControl(names, Suffixed(option))) << Narrow(option);
  }
  for (int n = 1; n <= 3; ++n) {
    std::wstring button;
    // Either the number trails the suffixed name, or it replaces "%d" before the suffix:
    // "reset_%d" with n = 2 gives "reset_2" and then the suffix.
    if (d->resetNumberTrails) {
      button = Suffixed(d->resetButton) + L"_" + std::to_wstring(n);
    } else {
      button = d->resetButton;
      button.replace(button.find(L"%d"), 2, std::to_wstring(n));
      button = Suffixed(button);
    }
    EXPECT_TRUE(HasControl(names, button)) << Narrow(button);
  }
  EXPECT_TRUE(HasControl(names, Suffixed(L"Setting_switch")));
}

TEST_P(FamilyDescription, TheDefaultImagesBesideTheProgramAreWholeImages) {
  const dev::ImageFamily& image = dev::ImageOf(GetParam());
  // ImageOf's rows must sit in the same order as the families, or the sizes checked below belong
  // to another family.
  ASSERT_EQ(image.family, GetParam()) << "rows are indexed by family";
  for (int profile = 1; profile <= 3; ++profile) {
    const fs::path file = ProgramFolder() / fs::path(std::wstring(dev::DefaultImageName(GetParam(), profile)));
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    // A default image must have exactly the family's image size, so a truncated or padded file
    // fails.
    EXPECT_EQ(fs::file_size(file), image.imageBytes) << file;
  }
  if (GetParam() == Family::Brisa_Driver) {
    // Only Brisa_Driver has this extra file, and it must be exactly 4 bytes.
    const fs::path side = ProgramFolder() / "DriverTempCPIAndLedData.bin";
    ASSERT_TRUE(fs::is_regular_file(side));
    EXPECT_EQ(fs::file_size(side), 4u);
  }
}

TEST_P(FamilyDescription, TheLibraryHasEveryEntryPointTheFamilyCalls) {
  dev::DLLFunctionManager manager(ProgramFolder());
  ASSERT_TRUE(manager.IsLoaded(GetParam())) << info().libraryName;
  EXPECT_GT(dev::EntryPointCount(GetParam()), 0u);
  // Every entry point the family calls must resolve in its library, not just some of them.
  EXPECT_EQ(manager.ResolvedCount(GetParam()), dev::EntryPointCount(GetParam()));
}

// Each instance is named by its family's tag rather than its index.
INSTANTIATE_TEST_SUITE_P(Families, FamilyDescription, ::testing::ValuesIn(dev::kAllFamilies),
                         [](const auto& info) { return std::string(dev::Info(info.param).tag); });

}  // namespace
