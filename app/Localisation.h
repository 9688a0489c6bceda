// The language chosen in the main window, as the rest of the program reads it: texts by id
// through the kit's text table, the selected language name, the five macro action names.
#pragma once

#include <array>
#include <string>

#include "keys/TextLookup.h"

namespace app {

// Process-wide values set by every language selection (UI thread).
struct LanguageState {
  std::wstring selectedName;                   // the display name of the chosen language
  std::array<std::wstring, 5> macroActionNames;  // texts of *015, *016, *017, *195, *196
};

LanguageState& CurrentLanguage();

// The ids of the five macro action names, in their order.
inline constexpr std::array<const wchar_t*, 5> kMacroActionNameIds = {L"*015", L"*016", L"*017", L"*195", L"*196"};

// TextLookup over the kit's text table and the selected language name.
class KitTextLookup final : public halvren::keys::TextLookup {
 public:
  std::wstring Text(const std::wstring& id) const override;
  std::wstring SelectedLanguageName() const override;
};

// The program's one lookup.
const halvren::keys::TextLookup& ProgramTexts();

}  // namespace app
