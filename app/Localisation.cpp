/*
 * The language state and the single KitTextLookup are function-local statics. The lookup takes
 * texts from the kit's global table and the selected name from that state.
 */
#include "app/Localisation.h"

#include "kit/TextTable.h"

namespace app {

LanguageState& CurrentLanguage() {
  static LanguageState state;
  return state;
}

std::wstring KitTextLookup::Text(const std::wstring& id) const { return kit::TextTable::Global().Get(id); }

std::wstring KitTextLookup::SelectedLanguageName() const { return CurrentLanguage().selectedName; }

const halvren::keys::TextLookup& ProgramTexts() {
  static const KitTextLookup lookup;
  return lookup;
}

}  // namespace app
