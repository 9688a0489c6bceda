// A small language table for the key text tests: every text id the key library uses maps to
// "T" and its three digits ("*054" -> "T054"), so a test sees both which id was asked and that
// it went through the lookup. Text 200 names the French language.
#pragma once

#include <string>

#include "keys/TextLookup.h"

namespace halvren::keys::testing {

inline std::wstring T(int number) { return L"T" + TextId(number).substr(1); }

inline constexpr wchar_t kFrench[] = L"Fran\u00e7ais";

class TestTexts {
public:
    TestTexts() {
        for (int n = 0; n < 200; ++n) lookup.Set(TextId(n), T(n));
        lookup.Set(TextId(200), kFrench);
    }
    void SelectFrench() { lookup.SetSelectedLanguageName(kFrench); }
    void SelectEnglish() { lookup.SetSelectedLanguageName(L"English"); }

    MapTextLookup lookup;
};

}  // namespace halvren::keys::testing
