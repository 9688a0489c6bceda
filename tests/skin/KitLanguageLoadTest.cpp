// The language files read through the kit's own text table, i.e. the XML reader the program uses
// in this build (pugixml natively, XmlLite on Windows): accents survive, and the placeholder and
// id forms resolve the way the pages draw them.

#include <gtest/gtest.h>

#include <string>

#include "kit/Strings.h"
#include "kit/TextTable.h"
#include "SkinXml.h"

namespace {

std::wstring LanguagePath(const std::string& file) {
    std::wstring path = kit::FromUtf8(halvren::skin::test::SourcePath("res/Skin/Languages/" + file).string());
#ifdef _WIN32
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
#endif
    return path;
}

}  // namespace

TEST(SkinLanguagesThroughKit, EveryFileLoadsWithItsAccentsIntact) {
    struct Case {
        const char* file;
        const wchar_t* id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"English.xml", L"*088", L"Halvren \u2014 Norvela Gaming Devices"},
        {"French.xml", L"*200", L"Fran\u00E7ais"},
        {"French.xml", L"*079", L"Bouton arri\u00E8re"},
        {"German.xml", L"*122", L"Dauerfeuer 1"},
        {"German.xml", L"*504", L"Schlie\u00DFen"},
    };
    for (const auto& c : cases) {
        kit::TextTable table;
        kit::XmlError error;
        ASSERT_TRUE(table.LoadFile(LanguagePath(c.file), &error)) << c.file;
        EXPECT_EQ(table.Get(c.id), c.text) << c.file;
    }
}

TEST(SkinLanguagesThroughKit, KeyDialogPlaceholdersAndIdsResolve) {
    kit::TextTable table;
    ASSERT_TRUE(table.LoadFile(LanguagePath("English.xml")));
    // The keyboard key dialog writes "%{9} <name>" and "%{9} %{39}--<name>" into its label.
    EXPECT_EQ(table.Translate(L"%{9} A"), L"Current function: A");
    EXPECT_EQ(table.Translate(L"%{9} %{39}--M1"), L"Current function: Macro--M1");
    EXPECT_EQ(table.Translate(L"*122"), L"Rapid fire 1");

    // Switching to French replaces every text: no English text is left behind.
    kit::TextTable english;
    ASSERT_TRUE(english.LoadFile(LanguagePath("English.xml")));
    ASSERT_TRUE(table.LoadFile(LanguagePath("French.xml")));
    EXPECT_EQ(table.Size(), english.Size());
    for (const wchar_t* id : {L"*054", L"*095", L"*183", L"*581"})
        EXPECT_NE(table.Get(id), english.Get(id)) << id;
}
