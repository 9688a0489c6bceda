// The skin read through the kit itself: the language files through its text table, i.e. the XML
// reader the program uses in this build (pugixml natively, XmlLite on Windows), and the
// animations through its image header reader.

#include <gtest/gtest.h>

#include <string>

#include "kit/ImageDesc.h"
#include "kit/Strings.h"
#include "kit/TextTable.h"
#include "SkinXml.h"

namespace {

std::wstring SkinPath(const std::string& relative) {
    std::wstring path = kit::FromUtf8(halvren::skin::test::SourcePath("res/Skin/" + relative).string());
#ifdef _WIN32
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
#endif
    return path;
}

std::wstring LanguagePath(const std::string& file) { return SkinPath("Languages/" + file); }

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

TEST(SkinImagesThroughKit, AnimationsHaveTheirFramesAndDelays) {
    struct Case {
        const char* file;
        int width, height;
        std::size_t frames;
        int delayMs;
    };
    const Case cases[] = {
        {"Image/busy.gif", 64, 64, 18, 50},
        {"Image/mouse_led.gif", 260, 400, 12, 80},
        {"Image/mouse_velk.png", 260, 400, 1, -1},
    };
    for (const auto& c : cases) {
        const kit::ImageInfo info = kit::ReadImageInfo(SkinPath(c.file));
        ASSERT_TRUE(info.ok) << c.file;
        EXPECT_EQ(info.size.cx, c.width) << c.file;
        EXPECT_EQ(info.size.cy, c.height) << c.file;
        ASSERT_EQ(info.frameDelaysMs.size(), c.frames) << c.file;
        if (c.delayMs >= 0) {
            for (int d : info.frameDelaysMs) EXPECT_EQ(d, c.delayMs) << c.file;
        }
    }
}
