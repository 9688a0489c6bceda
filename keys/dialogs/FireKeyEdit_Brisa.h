// The recoil preset editor of the Brisa page's recoil tab: the seven gun presets over the ten
// recoil records of the Brisa mouse (556mm: records 5 and 6, 762mm: 7, 8 and 9; the others one
// each), shown in up to three columns. A Brisa record holds a stop box, a shot count, a vertical
// movement and offset, a delay and a colour (keys/FirePattern.h has where each is kept). Every
// accepted edit writes the shown preset's records into the library, one call per record, and
// commits them to the mouse.
//
// The page makes it for its layout tag "FireMacroSettingPage_Brisa" (CreateBrisaRecoilEditor);
// layout "XML\FireKeyEdit_Brisa.xml". UI thread only; the library is called directly, as the
// other Brisa page edits do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys/FirePattern.h"
#include "keys/dialogs/RecoilEditorBase.h"
#include "kit/Kit.h"
#include "mouse/BrisaDevice.h"
#include "mouse/BrisaModel.h"

namespace halvren::keys {

// What the editor needs from the Brisa page.
struct BrisaRecoilServices {
  // The model's recoil records (BrisaDeviceModel::fireMacros); null when there is no model.
  std::function<std::vector<mouse::BrisaFireRecord>*()> records;
  // The mouse's library; null while no mouse is connected (edits then stay in the model).
  std::function<const mouse::BrisaLibrary*()> library;
  // The colour picker owned by the page's window: the chosen 0xFFRRGGBB colour, or nullopt.
  std::function<std::optional<std::uint32_t>(std::uint32_t current)> pickColour;
};

class FireKeyEdit_Brisa final : public RecoilEditorBase {
 public:
  static constexpr int kColumns = 3;

  explicit FireKeyEdit_Brisa(BrisaRecoilServices services);

  std::wstring_view GetClass() const override { return L"FireKeyEdit_Brisa"; }
  void Notify(kit::Notification& msg) override;
  void ShowPreset(int preset) override;
  // Takes the shown columns into their records, writes each into the library and commits them.
  void SavePreset() override;

 private:
  struct Column {
    int record = -1;  // -1: the column has no record
    BrisaFireFields fields;
    std::uint32_t colour = 0xFF000000;
  };

  static std::wstring Name(std::wstring_view base, int column);
  kit::Control* Part(std::wstring_view name) const;
  void ShowColumn(int column);
  bool OnEdit(kit::Control* edit);
  // Leaving an edit that holds no number yet shows the stored value again.
  bool OnLeave(kit::Control* edit);
  static bool StillTyping(const std::wstring& text);
  void PickColour(int column);

  BrisaRecoilServices services_;
  std::array<Column, kColumns> columns_{};
  bool filling_ = false;  // the editor itself is setting the texts
};

// The Brisa page's factory step: the recoil editor for "FireMacroSettingPage_Brisa", else null.
FireKeyEdit_Brisa* CreateBrisaRecoilEditor(std::wstring_view className, BrisaRecoilServices services);

}  // namespace halvren::keys
