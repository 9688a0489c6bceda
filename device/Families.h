// The six device families and what each is called in the libraries, the layout and the program.
// Plain data: every other table keyed by family uses Family as its index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvren::device {

// In the program's order: connecting, loading and the entry-point table all follow it.
enum class Family : std::uint8_t { Tarn, Brisa, Brisa_Driver, Velk, Dorn, Quill };

inline constexpr std::size_t kFamilyCount = 6;
inline constexpr std::array<Family, kFamilyCount> kAllFamilies = {
    Family::Tarn, Family::Brisa, Family::Brisa_Driver, Family::Velk, Family::Dorn, Family::Quill};

enum class FamilyKind : std::uint8_t { Keyboard, Mouse };

struct FamilyInfo {
  Family family;
  std::string_view tag;           // "Velk"
  std::string_view libraryName;   // file name without extension: .dll on Windows, .so natively
  std::string_view suffix;        // of entry points: "_Velk"; empty for Tarn
  std::wstring_view controlSuffix;  // the same suffix for control and layout names
  std::wstring_view pageElement;  // element of the main layout that becomes the page
  std::wstring_view pageClass;
  std::wstring_view layoutFile;   // relative to the skin folder
  FamilyKind kind;
};

inline constexpr std::array<FamilyInfo, kFamilyCount> kFamilyTable = {{
    {Family::Tarn, "Tarn", "Norvela_Tarn", "", L"", L"KeyboardPage", L"CDialogKeySetting",
     L"XML\\KeyboardPage.xml", FamilyKind::Keyboard},
    {Family::Brisa, "Brisa", "Norvela_Brisa", "_Brisa", L"_Brisa", L"MousePageBrisa",
     L"CDialogMouseBrisaSetting", L"XML\\MousePage_Brisa.xml", FamilyKind::Mouse},
    {Family::Brisa_Driver, "Brisa_Driver", "Norvela_Brisa_Driver", "_Brisa_Driver",
     L"_Brisa_Driver", L"MousePageBrisaDriver", L"CDialogMouseBrisaDriverSetting",
     L"XML\\MousePage_Brisa_Driver.xml", FamilyKind::Mouse},
    {Family::Velk, "Velk", "Norvela_Velk", "_Velk", L"_Velk", L"MousePageVelk",
     L"CDialogMouseVelkSetting", L"XML\\MousePage_Velk.xml", FamilyKind::Mouse},
    {Family::Dorn, "Dorn", "Norvela_Dorn", "_Dorn", L"_Dorn", L"MousePageDorn",
     L"CDialogMouseDornSetting", L"XML\\MousePage_Dorn.xml", FamilyKind::Mouse},
    {Family::Quill, "Quill", "Norvela_Quill", "_Quill", L"_Quill", L"MousePageQuill",
     L"CDialogMouseQuillSetting", L"XML\\MousePage_Quill.xml", FamilyKind::Mouse},
}};

constexpr std::size_t FamilyIndex(Family family) { return static_cast<std::size_t>(family); }

constexpr const FamilyInfo& Info(Family family) { return kFamilyTable[FamilyIndex(family)]; }

}  // namespace halvren::device
