// The shell's layouts name only pictures the skin has and text ids every language defines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The checkout's skin, not a copy beside the program.
const fs::path kSkin = fs::path(HALVREN_SOURCE_DIR) / "res" / "Skin";

std::string ReadAll(const fs::path& p) {
  // A missing file yields an empty string, which the layout test checks for.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every word that follows `prefix` in `text`, made of the characters in `chars`; `keep` counts
// the prefix's last characters that belong to the word.
std::set<std::string> Matches(const std::string& text, const std::string& prefix, const std::string& chars,
                              std::size_t keep = 0) {
  std::set<std::string> out;
  // Each search restarts one past the last hit, so every occurrence is found, including ones that
  // overlap.
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    // With keep 1 the word starts at the prefix's last character: in `<Text id="*088">` with
    // prefix `<Text id="*` the word is "*088", which ends at the closing quote.
    std::size_t begin = at + prefix.size() - keep;
    std::size_t end = text.find_first_not_of(chars, at + prefix.size());
    // A prefix at the very end of the text, or followed at once by a character outside `chars`,
    // inserts only its kept characters or an empty word.
    out.insert(text.substr(begin, (end == std::string::npos ? text.size() : end) - begin));
  }
  return out;
}

const std::string kFileChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
const std::string kDigits = "0123456789";

const char* kShellLayouts[] = {"main_frame.xml",      "MessageBox.xml",         "ProgressBox.xml",
                               "MousePage_Velk.xml",  "MousePage_Dorn.xml",     "MousePage_Quill.xml",
                               "MousePage_Brisa.xml", "MousePage_Brisa_Driver.xml", "KeyboardPage.xml"};

TEST(ShellSkin, LayoutsNameOnlyPicturesAndTextsTheSkinHas) {
  std::map<std::string, std::set<std::string>> languages;
  for (const char* language : {"English.xml", "French.xml", "German.xml"})
    languages[language] = Matches(ReadAll(kSkin / "Languages" / language), "<Text id=\"*", kDigits, 1);
  for (const char* layout : kShellLayouts) {
    const std::string xml = ReadAll(kSkin / "XML" / layout);
    ASSERT_FALSE(xml.empty()) << layout;
    // Any word after "Image\" is taken as a file name and must exist in the skin's Image folder.
    for (const std::string& file : Matches(xml, "Image\\", kFileChars)) EXPECT_TRUE(fs::exists(kSkin / "Image" / file)) << layout << ": " << file;
    std::set<std::string> ids = Matches(xml, "text=\"*", kDigits, 1);
    for (const std::string& id : Matches(xml, "tooltip=\"*", kDigits, 1)) ids.insert(id);
    // A layout with no text ids at all fails, which also catches the matching going wrong.
    EXPECT_FALSE(ids.empty()) << layout;
    for (const std::string& id : ids)
      for (const auto& [language, ids] : languages) EXPECT_EQ(ids.count(id), 1u) << layout << ": " << id << " in " << language;
  }
  // The ids the shell looks up itself.
  for (const char* id : {"*088", "*015", "*016", "*017", "*195", "*196", "*200", "*201", "*202", "*505", "*506"})
    for (const auto& [language, ids] : languages) EXPECT_EQ(ids.count(id), 1u) << id << " in " << language;
}

// Plain text search, so the names and case must match exactly.
TEST(ShellSkin, MainLayoutHoldsEveryNameOfItsContract) {
  const std::string xml = ReadAll(kSkin / "XML" / "main_frame.xml");
  for (const char* name : {"closebtn", "minbtn", "language_option", "language_1", "language_2", "language_3",
                           "language_combo", "device_combo", "tab_switch", "vid_Velk", "pid_Velk", "vid_Dorn",
                           "pid_Dorn", "vid_Quill", "pid_Quill"})
    EXPECT_NE(xml.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
  // The trailing space in "<MousePageBrisa " keeps "<MousePageBrisaDriver" from satisfying it.
  for (const char* element : {"<KeyboardPage", "<MousePageBrisa ", "<MousePageBrisaDriver", "<MousePageVelk",
                              "<MousePageDorn", "<MousePageQuill"})
    EXPECT_NE(xml.find(element), std::string::npos) << element;
  // The message box's own control names are checked as well.
  const std::string box = ReadAll(kSkin / "XML" / "MessageBox.xml");
  for (const char* name : {"label_display", "btn_ok", "btn_cancel", "btn_colse"})
    EXPECT_NE(box.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
}

}  // namespace
