/*
 * Edits the recoil presets of a Velk, Dorn or Quill mouse in up to three columns, each bound to
 * one fire-macro record. ShowPreset copies a preset's records into columns_ and the controls.
 * Notify sends text edits to OnEdit, which limits the value, stores it in its column and calls
 * SavePreset. SavePreset writes every column back to the model and, when a device is bound, to the
 * device. filling_ is raised while the editor sets texts itself, so those changes are not taken as
 * edits. selectedPreset_ stays negative until a preset is shown, which blocks every save.
 */
#include "keys/dialogs/FireKeyEdit.h"

#include <algorithm>

#include "keys/dialogs/KeyEditHost.h"
#include "keys/KeyEditRules.h"

namespace halvren::keys {

namespace {

// There is one gun control per preset, checked at compile time.
constexpr const auto& kGuns = kRecoilGunControls;
static_assert(kRecoilGunControls.size() == kRecoilPresetCount);

struct FieldName {
  FireField field;
  const wchar_t* multi;   // Velk, Dorn: the column number follows
  const wchar_t* single;  // Quill
};

// Only the count control's name differs between the multi-column and single-column layouts.
constexpr std::array<FieldName, 6> kFields = {{
    {FireField::Count, L"result_fire_gun_count", L"result_fire_count"},
    {FireField::X, L"result_fire_X_Value", L"result_fire_X_Value"},
    {FireField::XCorrection, L"result_fire_X_Adjustment_Value", L"result_fire_X_Adjustment_Value"},
    {FireField::Y, L"result_fire_Y_Value", L"result_fire_Y_Value"},
    {FireField::YCorrection, L"result_fire_Y_Adjustment_Value", L"result_fire_Y_Adjustment_Value"},
    {FireField::Time, L"result_fire_shoot_time_Value", L"result_fire_shoot_time_Value"},
}};

}  // namespace

// The layout file and the control suffix both come from the family's traits: suffix S gives
// "XML\FireKeyEdit_S.xml".
FireKeyEdit::FireKeyEdit(MouseFamily family, FireKeyEditServices services)
    : RecoilEditorBase(L"XML\\FireKeyEdit_" + std::wstring(KeyEditTraitsOf(family).suffix) + L".xml"),
      family_(family),
      suffix_(KeyEditTraitsOf(family).suffix),
      services_(std::move(services)) {}

std::wstring FireKeyEdit::N(std::wstring_view base) const { return std::wstring(base) + L"_" + suffix_; }

// Non-Quill names carry the 1-based column: base "result_fire_X_Value", column 1 and suffix S give
// "result_fire_X_Value2_S". Quill ignores the column, so all three columns name the same controls.
std::wstring FireKeyEdit::ColumnName(std::wstring_view base, int column) const {
  if (family_ == MouseFamily::Quill) return N(base);
  return std::wstring(base) + std::to_wstring(column + 1) + L"_" + suffix_;
}

kit::Control* FireKeyEdit::ColumnControl(std::wstring_view base, int column) const {
  return const_cast<FireKeyEdit*>(this)->FindSubControl(ColumnName(base, column));
}

void FireKeyEdit::ShowColumn(int c) {
  const Column& col = columns_[static_cast<std::size_t>(c)];
  auto set = [&](std::wstring_view base, int value, int pos) {
    if (pos < 0) return;  // the record has no such command
    if (kit::Control* edit = ColumnControl(base, c)) edit->SetText(std::to_wstring(value));
  };
  const std::wstring countBase = family_ == MouseFamily::Quill ? L"result_fire_count" : L"result_fire_gun_count";
  set(countBase, col.fields.count, col.fields.countPos);
  set(L"result_fire_X_Value", col.fields.x, col.fields.xPos);
  set(L"result_fire_Y_Value", col.fields.y, col.fields.yPos);
  set(L"result_fire_shoot_time_Value", col.fields.time, col.fields.timePos);
  set(L"result_fire_X_Adjustment_Value", col.xCorrection, 0);
  set(L"result_fire_Y_Adjustment_Value", col.yCorrection, 0);
  if (kit::Control* swatch = ColumnControl(L"result_fire_color", c)) swatch->SetBkColor(col.colour);
}

void FireKeyEdit::ShowPreset(int preset) {
  // An out-of-range preset changes nothing, not even the selection.
  if (preset < 0 || preset >= kRecoilPresetCount) return;
  mouse::MouseProfileModel& model = services_.model();
  if (auto* keepLeft = dynamic_cast<kit::Option*>(FindSubControl(N(L"keep_left_check")))) {
    keepLeft->Selected(KeepLeftFlag(family_) != 0, false);
  }
  // The preset's records are a run of span.count records starting at span.first, worked out from
  // the model's record count.
  const RecoilRecordSpan span = RecoilRecordsOf(preset, model.FireMacroCount());
  const bool sevenPresets = services_.sevenPresets && services_.sevenPresets();
  // Quill and seven-preset mode show one column; other pages show one column per record.
  const int shown = family_ == MouseFamily::Quill ? 1 : (sevenPresets ? 1 : span.count);
  filling_ = true;
  for (int c = 0; c < kColumns; ++c) {
    Column& col = columns_[static_cast<std::size_t>(c)];
    const bool visible = c < shown;
    for (const FieldName& f : kFields) {
      if (kit::Control* ctl = ColumnControl(family_ == MouseFamily::Quill ? f.single : f.multi, c)) {
        // Because Quill's columns share names, only column 0 sets visibility; otherwise later
        // columns would hide its controls.
        if (family_ != MouseFamily::Quill || c == 0) ctl->SetVisible(visible);
      }
    }
    if (kit::Control* swatch = ColumnControl(L"result_fire_color", c)) {
      if (family_ != MouseFamily::Quill || c == 0) swatch->SetVisible(visible);
    }
    if (kit::Control* box = FindSubControl(N(L"fire_column" + std::to_wstring(c + 1)))) box->SetVisible(visible);
    // Columns past span.count, or whose record lies past the model's list, are reset to record -1.
    // Hidden columns inside the span keep their record and are saved with the rest.
    const int record = c < span.count ? span.first + c : -1;
    if (record < 0 || record >= static_cast<int>(model.fireMacros.size())) {
      col = Column{};  // a missing record is neither shown nor saved
      continue;
    }
    const mouse::FireMacroRecord& r = model.fireMacros[static_cast<std::size_t>(record)];
    col.record = record;
    col.fields = ReadFirePattern(r.data);
    // Corrections are signed bytes: 0xFE reads as -2.
    col.xCorrection = static_cast<std::int8_t>(r.byte0);
    col.yCorrection = static_cast<std::int8_t>(r.byte1);
    // The low byte of each word forms RGB under an opaque alpha: words 0x12, 0x34 and 0x56 give
    // 0xFF123456.
    col.colour = 0xFF000000u | static_cast<std::uint32_t>(r.word0 & 0xFF) << 16 |
                 static_cast<std::uint32_t>(r.word1 & 0xFF) << 8 | static_cast<std::uint32_t>(r.word2 & 0xFF);
    if (visible) ShowColumn(c);
  }
  filling_ = false;
  // The chosen gun stands out.
  for (int p = 0; p < kRecoilPresetCount; ++p) {
    if (auto* gun = dynamic_cast<kit::Option*>(FindSubControl(N(kGuns[static_cast<std::size_t>(p)])))) {
      gun->Selected(p == preset, false);
    }
  }
  // Set last, so that OnEdit and SavePreset act only once a preset has been loaded.
  selectedPreset_ = preset;
}

void FireKeyEdit::SavePreset() {
  // Does nothing before the first ShowPreset.
  if (selectedPreset_ < 0) return;
  if (auto* keepLeft = dynamic_cast<kit::Option*>(FindSubControl(N(L"keep_left_check")))) {
    KeepLeftFlag(family_) = keepLeft->IsSelected() ? 1 : 0;
  }
  mouse::MouseProfileModel& model = services_.model();
  // Without a device, only the model is updated.
  mouse::MouseDevice* device = services_.device ? services_.device() : nullptr;
  for (const Column& col : columns_) {
    if (col.record < 0 || col.record >= static_cast<int>(model.fireMacros.size())) continue;
    mouse::FireMacroRecord& r = model.fireMacros[static_cast<std::size_t>(col.record)];
    // Reverses ShowPreset's unpacking: a correction of -2 is stored as 0xFE, and the colour is
    // split back into the three words.
    r.byte1 = static_cast<std::uint8_t>(col.yCorrection & 0xFF);
    r.byte0 = static_cast<std::uint8_t>(col.xCorrection & 0xFF);
    r.word0 = static_cast<std::int32_t>(col.colour >> 16 & 0xFF);
    r.word1 = static_cast<std::int32_t>(col.colour >> 8 & 0xFF);
    r.word2 = static_cast<std::int32_t>(col.colour & 0xFF);
    WriteFirePattern(r.data, col.fields);
    // A failed write is not reported; the model keeps the new values.
    if (device != nullptr) mouse::WriteFireMacro(model, *device, col.record);
  }
}

bool FireKeyEdit::OnEdit(kit::Control* edit) {
  const std::wstring& name = edit->GetName();
  for (int c = 0; c < kColumns; ++c) {
    for (const FieldName& f : kFields) {
      const wchar_t* base = family_ == MouseFamily::Quill ? f.single : f.multi;
      // For Quill every column has the same names, so a match is always found at column 0.
      if (!kit::EqualsNoCase(name, ColumnName(base, c))) continue;
      // An edit made before any preset is shown is consumed and dropped.
      if (selectedPreset_ < 0) return true;
      Column& col = columns_[static_cast<std::size_t>(c)];
      int value = ReadFireNumber(edit->GetText());
      // X and Y are limited together with their correction, and each correction with its movement.
      // The partner is the column's currently stored value.
      int partner = 0;
      switch (f.field) {
        case FireField::X: partner = col.xCorrection; break;
        case FireField::XCorrection: partner = col.fields.x; break;
        case FireField::Y: partner = col.yCorrection; break;
        case FireField::YCorrection: partner = col.fields.y; break;
        default: break;
      }
      // A limited value is written back into the edit under filling_, so the resulting textchanged
      // is not handled again.
      if (std::optional<int> limit = FireFieldLimit(f.field, value, partner)) {
        value = *limit;
        filling_ = true;
        edit->SetText(std::to_wstring(value));
        filling_ = false;
      }
      switch (f.field) {
        case FireField::Count: col.fields.count = value; break;
        case FireField::X: col.fields.x = value; break;
        case FireField::XCorrection: col.xCorrection = value; break;
        case FireField::Y: col.fields.y = value; break;
        case FireField::YCorrection: col.yCorrection = value; break;
        case FireField::Time: col.fields.time = value; break;
      }
      // Every accepted edit saves and writes the whole shown preset.
      SavePreset();
      return true;
    }
  }
  return false;
}

void FireKeyEdit::PickColour(int c) {
  Column& col = columns_[static_cast<std::size_t>(c)];
  // Needs a shown preset, a column with a record and a picker. Cancelling the picker changes
  // nothing.
  if (selectedPreset_ < 0 || col.record < 0 || !services_.pickColour) return;
  std::optional<std::uint32_t> chosen = services_.pickColour(col.colour);
  if (!chosen) return;
  // Only the 24 RGB bits of the choice are kept, and alpha is forced to opaque.
  col.colour = 0xFF000000u | (*chosen & 0xFFFFFF);
  if (kit::Control* swatch = ColumnControl(L"result_fire_color", c)) swatch->SetBkColor(col.colour);
  SavePreset();
}

void FireKeyEdit::Notify(kit::Notification& msg) {
  // Ignores notifications raised while the editor fills its own controls.
  if (msg.sender == nullptr || filling_) return;
  if (!Owns(msg.sender)) return;  // only controls of this editor
  const std::wstring& name = msg.sender->GetName();
  if (msg.Is(L"textchanged")) {
    OnEdit(msg.sender);
    return;
  }
  if (msg.Is(L"selectchanged") && kit::EqualsNoCase(name, N(L"keep_left_check"))) {
    // Only Quill saves the keep-left choice at once. Other families take it at the next save,
    // which reads the check box.
    if (family_ == MouseFamily::Quill) {
      SavePreset();
    }
    return;
  }
  if (!msg.Is(L"click") && !msg.Is(L"selectchanged")) return;
  for (int p = 0; p < kRecoilPresetCount; ++p) {
    if (kit::EqualsNoCase(name, N(kGuns[static_cast<std::size_t>(p)]))) {
      // Only a click on a gun loads its preset; a selectchanged from a gun is ignored.
      if (msg.Is(L"click")) ShowPreset(p);
      return;
    }
  }
  if (msg.Is(L"click")) {
    for (int c = 0; c < kColumns; ++c) {
      // A click on a column's swatch opens the colour picker for that column.
      if (kit::EqualsNoCase(name, ColumnName(L"result_fire_color", c))) {
        PickColour(c);
        return;
      }
    }
  }
}

}  // namespace halvren::keys
