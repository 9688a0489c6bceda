// Text lookup as the key and function texts see it.
//
// A user-visible text is addressed by an id: an asterisk and three digits ("*054"). The kit's
// text table implements TextLookup for the running program; tests hand a small table
// (MapTextLookup below). This header depends on nothing but the standard library.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace halvren::keys {

class TextLookup {
public:
    virtual ~TextLookup() = default;

    // The current text of an id; an id without an entry comes back as the id itself ("*054").
    virtual std::wstring Text(const std::wstring& id) const = 0;

    // The name of the language selected in the main window, as displayed (may be empty before
    // any language was chosen). Drives the French layout rule of KeyCodes.h.
    virtual std::wstring SelectedLanguageName() const = 0;
};

// "*" followed by the number in three digits, leading zeros kept: 54 -> L"*054".
std::wstring TextId(int number);

// The current text of language text `number` ("*054" for 54).
std::wstring LanguageText(const TextLookup& texts, int number);

// Id of the language text whose value names the language with the French keyboard layout.
inline constexpr int kFrenchLanguageTextNumber = 200;

// True while the selected language name is not empty and equals language text 200.
bool FrenchLayoutOn(const TextLookup& texts);

// A plain id -> text table. Missing ids come back as themselves.
class MapTextLookup final : public TextLookup {
public:
    MapTextLookup() = default;
    explicit MapTextLookup(std::map<std::wstring, std::wstring> entries,
                           std::wstring selectedLanguage = {})
        : entries_(std::move(entries)), selected_(std::move(selectedLanguage)) {}

    void Set(const std::wstring& id, const std::wstring& text) { entries_[id] = text; }
    void SetSelectedLanguageName(std::wstring name) { selected_ = std::move(name); }

    std::wstring Text(const std::wstring& id) const override {
        auto it = entries_.find(id);
        return it == entries_.end() ? id : it->second;
    }
    std::wstring SelectedLanguageName() const override { return selected_; }

private:
    std::map<std::wstring, std::wstring> entries_;
    std::wstring selected_;
};

}  // namespace halvren::keys
