// The recoil preset editor of a mouse page's recoil tab: the seven gun presets (AKM, M16, M4,
// UMP9, SCAR-L, 556mm, 762mm), each one to three fire-macro records of the family's model, shown
// in up to three columns (shot count, movements, corrections, shot time, colour). Every accepted
// edit writes the shown preset's records to the device at once.
//
// One design for the families with the four-byte model (Velk, Dorn, Quill); the family gives the
// layout ("XML\FireKeyEdit_<family>.xml") and the control names' suffix. The page creates it for
// its layout tag (FireMacroSettingPage_<family>).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "keys/FirePattern.h"
#include "keys/KeyCodes.h"
#include "keys/dialogs/RecoilEditorBase.h"
#include "kit/Kit.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"

namespace halvren::keys {

// What the editor needs from its page.
struct FireKeyEditServices {
  std::function<mouse::MouseProfileModel&()> model;
  std::function<mouse::MouseDevice*()> device;  // null while no device is bound
  std::function<bool()> sevenPresets;           // the page's seven-preset flag
  // The colour picker owned by the page's window: the chosen 0xFFRRGGBB colour, or nullopt.
  std::function<std::optional<std::uint32_t>(std::uint32_t current)> pickColour;
};

class FireKeyEdit : public RecoilEditorBase {
 public:
  static constexpr int kColumns = 3;

  FireKeyEdit(MouseFamily family, FireKeyEditServices services);

  void Notify(kit::Notification& msg) override;
  void ShowPreset(int preset) override;
  // Takes the shown columns into their records and writes each record to the device.
  void SavePreset() override;

 private:
  struct Column {
    int record = -1;  // -1: the column has no record
    FirePatternFields fields;
    int xCorrection = 0;
    int yCorrection = 0;
    std::uint32_t colour = 0xFF000000;
  };

  std::wstring N(std::wstring_view base) const;
  // The name of a column's control ("result_fire_X_Value1_Velk"; Quill has one column, no digit).
  std::wstring ColumnName(std::wstring_view base, int column) const;
  kit::Control* ColumnControl(std::wstring_view base, int column) const;
  bool OnEdit(kit::Control* edit);
  void PickColour(int column);
  void ShowColumn(int column);

  MouseFamily family_;
  std::wstring suffix_;
  FireKeyEditServices services_;
  std::array<Column, kColumns> columns_{};
  bool filling_ = false;  // the editor itself is setting the texts
};

class FireKeyEdit_Velk final : public FireKeyEdit {
 public:
  explicit FireKeyEdit_Velk(FireKeyEditServices s) : FireKeyEdit(MouseFamily::Velk, std::move(s)) {}
};
class FireKeyEdit_Dorn final : public FireKeyEdit {
 public:
  explicit FireKeyEdit_Dorn(FireKeyEditServices s) : FireKeyEdit(MouseFamily::Dorn, std::move(s)) {}
};
class FireKeyEdit_Quill final : public FireKeyEdit {
 public:
  explicit FireKeyEdit_Quill(FireKeyEditServices s) : FireKeyEdit(MouseFamily::Quill, std::move(s)) {}
};

}  // namespace halvren::keys
