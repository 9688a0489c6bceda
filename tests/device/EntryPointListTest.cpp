// The entry-point lists and the family tables agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "device/DLLFunctionManager.h"
#include "device/Families.h"

namespace {

using namespace halvren::device;

// Collects a family's entry-point names in index order, from 0 to EntryPointCount - 1, so the list
// comparisons below also check order.
std::vector<std::string> NamesOf(Family family) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < EntryPointCount(family); ++i)
    names.emplace_back(EntryPointName(family, i));
  return names;
}

// The Velk list with its suffix replaced, without `dropped`, with `added` at the end.
std::vector<std::string> FromVelk(const std::string& suffix, const std::set<std::string>& dropped,
                                  const std::vector<std::string>& added) {
  // Walks the Velk list in order and skips dropped names before the suffix check. Each kept name
  // loses its last five characters, the length of "_Velk", and gets the new suffix, so
  // "InitMCUDevice_Velk" becomes "InitMCUDevice_Dorn".
  std::vector<std::string> names;
  for (const std::string& name : NamesOf(Family::Velk)) {
    if (dropped.count(name) != 0) continue;
    EXPECT_TRUE(name.ends_with("_Velk")) << name;
    names.push_back(name.substr(0, name.size() - 5) + suffix);
  }
  // Added names go after every converted name, so the compared family must list its own extra
  // entry points last and in this order.
  names.insert(names.end(), added.begin(), added.end());
  return names;
}

// Velk entry points that neither Dorn nor Quill has. They are matched by their exact exported
// spelling.
const std::set<std::string> kVelkOnly = {
    "Device_SetResetCallBack_Velk",  "Devcie_Get_Uart_Led_Data_Velk",
    "Devcie_Set_Uart_Led_Data_Velk", "Devcie_Get_Led_Mode_Data_Velk",
    "Devcie_Set_Led_Mode_Data_Velk", "Devcie_Get_LED_Power_Velk",
    "Devcie_Set_LED_Power_Velk",     "Device_Get_Uart_Led_Voice_Control_Velk",
    "Device_Set_Uart_Led_Voice_Control_Velk"};

TEST(EntryPointLists, DornAndQuillAreVelkWithTheirSuffixAndTheirOwnDifferences) {
  // Dorn must be exactly Velk without kVelkOnly, in the same order and with nothing added.
  EXPECT_EQ(NamesOf(Family::Dorn), FromVelk("_Dorn", kVelkOnly, {}));

  std::set<std::string> notInQuill = kVelkOnly;
  notInQuill.insert("EEPROM_Save_Configuration_Velk");  // Quill saves with its own entry point
  // Quill ends with five extra names. Two of them have no family suffix, and the suffix test below
  // allows that for names that contain Increased_Random_Time.
  EXPECT_EQ(NamesOf(Family::Quill),
            FromVelk("_Quill", notInQuill,
                     {"Devcie_Get_Combo_Key_Quill", "Devcie_Set_Combo_Key_Quill",
                      "Devcie_Get_Device_Data_Quill", "Device_Get_Increased_Random_Time",
                      "Device_Set_Increased_Random_Time"}));
}

TEST(EntryPointLists, EveryNameCarriesItsFamilySuffixAndIsUnique) {
  // A single set across all families, so a name that appears in two families also fails as listed
  // twice.
  std::set<std::string> all;
  for (Family family : kAllFamilies) {
    const std::string suffix(Info(family).suffix);
    for (const std::string& name : NamesOf(family)) {
      EXPECT_TRUE(all.insert(name).second) << name << " is listed twice";
      // Tarn names and the Increased_Random_Time names are exempt from the own-suffix rule, but
      // they must not end in any family's suffix either.
      if (family == Family::Tarn || name.find("Increased_Random_Time") != std::string::npos) {
        // No suffix; and no other family's suffix either.
        for (Family other : kAllFamilies) {
          // Tarn's suffix is empty, and every name ends with the empty string, so empty suffixes
          // are skipped here.
          if (!Info(other).suffix.empty()) {
            EXPECT_FALSE(name.ends_with(Info(other).suffix)) << name;
          }
        }
      } else {
        EXPECT_TRUE(name.ends_with(suffix)) << name;
        // "_Brisa" must not pick up the Brisa_Driver names or the other way round.
        if (family == Family::Brisa) {
          EXPECT_FALSE(name.ends_with("_Brisa_Driver")) << name;
        }
      }
    }
  }
}

// Only checks that each family's init name is somewhere in its list; its position is not checked.
TEST(EntryPointLists, EveryFamilyStartsWithWhatItNeedsToConnect) {
  // The name the connect sequence needs first, per family.
  const std::pair<Family, const char*> kInit[] = {
      {Family::Tarn, "InitMCUDevice"},           {Family::Brisa, "InitMCUDevice_Brisa"},
      {Family::Brisa_Driver, "InitMCUDevice_Brisa_Driver"}, {Family::Velk, "InitMCUDevice_Velk"},
      {Family::Dorn, "InitMCUDevice_Dorn"},      {Family::Quill, "InitMCUDevice_Quill"}};
  for (const auto& [family, init] : kInit) {
    const auto names = NamesOf(family);
    EXPECT_NE(std::find(names.begin(), names.end(), init), names.end()) << init;
  }
}

TEST(FamilyTable, RowsAreInFamilyOrderAndFollowTheNamingOfTheirTag) {
  // kFamilyTable, kAllFamilies and FamilyIndex must agree at every index. Every other field of a
  // row is derived from its tag: for the tag "Velk" that is library "Norvela_Velk", suffix
  // "_Velk", control suffix L"_Velk" and layout L"XML\\MousePage_Velk.xml".
  for (std::size_t i = 0; i < kFamilyCount; ++i) {
    const FamilyInfo& info = kFamilyTable[i];
    SCOPED_TRACE(std::string(info.tag));
    EXPECT_EQ(FamilyIndex(info.family), i);
    EXPECT_EQ(kAllFamilies[i], info.family);
    EXPECT_EQ(info.libraryName, std::string("Norvela_").append(info.tag));
    // Tarn is the only keyboard row, so it alone has an empty suffix and no layout-file check.
    const bool keyboard = info.family == Family::Tarn;
    EXPECT_EQ(info.kind, keyboard ? FamilyKind::Keyboard : FamilyKind::Mouse);
    std::string expectedSuffix;
    if (!keyboard) expectedSuffix.append("_").append(info.tag);
    EXPECT_EQ(info.suffix, expectedSuffix);
    // The wide control suffix is the narrow suffix widened character by character, which matches
    // only while suffixes stay ASCII.
    EXPECT_EQ(info.controlSuffix, std::wstring(info.suffix.begin(), info.suffix.end()));
    if (!keyboard) {
      EXPECT_EQ(info.layoutFile, L"XML\\MousePage" + std::wstring(info.controlSuffix) + L".xml");
    }
  }
}

}  // namespace
