/*
 * Edits the Brisa recoil presets. ShowPreset maps a preset to a span of the model's fire records,
 * decodes each record's pattern and colour into a Column, and fills that column's controls. Every
 * accepted change to an edit, stop box or colour swatch updates its column and calls SavePreset,
 * which encodes all columns back into their records; when a library is present, it writes each
 * record and commits. Notify is the only entry from the UI and routes by notification kind and
 * control name. The filling_ flag is raised whenever the editor sets texts itself, so the
 * resulting notifications do not loop back into saves.
 */
#include "keys/dialogs/FireKeyEdit_Brisa.h"

#include "keys/KeyCodes.h"

namespace halvren::keys {

namespace {

// Every control name of this layout ends in this suffix, after the column number; the gun preset
// options carry it too, with no column number.
constexpr wchar_t kSuffix[] = L"_Brisa";

// The edits of a column, by the base of their names (the column number and the suffix follow).
struct EditField {
  BrisaFireField field;
  const wchar_t* base;
};
// Drives ShowColumn, OnEdit and OnLeave alike: each entry ties an edit's name base to the field
// FieldOf reaches, so a new field needs an entry here and a case in FieldOf.
constexpr std::array<EditField, 4> kEdits = {{
    {BrisaFireField::Count, L"result_fire_count"},
    {BrisaFireField::Movement, L"result_fire_Y-Axis"},
    {BrisaFireField::Offset, L"result_fire_Y-Axis_offset"},
    {BrisaFireField::Delay, L"result_fire_delay_times"},
}};
// The stop box carries its column number between underscores: "fire_stop_check_1_Brisa".
constexpr wchar_t kStopBox[] = L"fire_stop_check_";
constexpr wchar_t kColour[] = L"result_fire_color";
constexpr wchar_t kColumnBox[] = L"fire_column";

// Returns a reference so callers can both read and assign the field; a value outside the four
// enumerators falls through to count.
int& FieldOf(BrisaFireFields& f, BrisaFireField field) {
  switch (field) {
    case BrisaFireField::Count: return f.count;
    case BrisaFireField::Movement: return f.movement;
    case BrisaFireField::Offset: return f.offset;
    case BrisaFireField::Delay: return f.delay;
  }
  return f.count;
}

// Packs the channels as opaque 0xFFRRGGBB, keeping only the low byte of each: red 0x12, green
// 0x34, blue 0x56 gives 0xFF123456, and a red of 0x112 contributes only 0x12.
std::uint32_t ColourOf(const mouse::BrisaFireRecord& r) {
  return 0xFF000000u | static_cast<std::uint32_t>(r.red & 0xFF) << 16 | static_cast<std::uint32_t>(r.green & 0xFF) << 8 |
         static_cast<std::uint32_t>(r.blue & 0xFF);
}

}  // namespace

FireKeyEdit_Brisa::FireKeyEdit_Brisa(BrisaRecoilServices services)
    : RecoilEditorBase(L"XML\\FireKeyEdit_Brisa.xml"), services_(std::move(services)) {}

// Columns are zero-based here but one-based in the layout: Name(L"result_fire_count", 0) gives
// "result_fire_count1_Brisa".
std::wstring FireKeyEdit_Brisa::Name(std::wstring_view base, int column) {
  std::wstring name(base);
  name += std::to_wstring(column + 1);
  name += kSuffix;
  return name;
}

kit::Control* FireKeyEdit_Brisa::Part(std::wstring_view name) const {
  // FindSubControl is non-const, so this const lookup casts const away.
  return const_cast<FireKeyEdit_Brisa*>(this)->FindSubControl(std::wstring(name));
}

void FireKeyEdit_Brisa::ShowColumn(int c) {
  const Column& col = columns_[static_cast<std::size_t>(c)];
  // A copy, because FieldOf needs a mutable reference and col is const here.
  BrisaFireFields shown = col.fields;
  for (const EditField& f : kEdits) {
    // Controls missing from the layout are skipped, so the other parts of the column are still
    // shown.
    if (kit::Control* edit = Part(Name(f.base, c))) edit->SetText(std::to_wstring(FieldOf(shown, f.field)));
  }
  if (auto* stop = dynamic_cast<kit::Option*>(Part(Name(kStopBox, c)))) stop->Selected(col.fields.stop, false);
  if (kit::Control* swatch = Part(Name(kColour, c))) swatch->SetBkColor(col.colour);
}

void FireKeyEdit_Brisa::ShowPreset(int preset) {
  // Out-of-range presets are ignored and leave the shown preset as it was.
  if (preset < 0 || preset >= kRecoilPresetCount) return;
  std::vector<mouse::BrisaFireRecord>* records = services_.records ? services_.records() : nullptr;
  // Without a model recordCount is 0, so every column below is cleared and only the column boxes
  // and gun options change.
  const int recordCount = records != nullptr ? static_cast<int>(records->size()) : 0;
  // The preset's records as on the ten-record mice (a mouse that gave fewer shows what it has).
  const RecoilRecordSpan span = RecoilRecordsOf(preset, mouse::kBrisaRecoilRecords);
  // Raised so the SetText calls in ShowColumn do not reach OnEdit and save half-filled columns.
  filling_ = true;
  for (int c = 0; c < kColumns; ++c) {
    Column& col = columns_[static_cast<std::size_t>(c)];
    const bool visible = c < span.count;
    if (kit::Control* box = Part(Name(kColumnBox, c))) box->SetVisible(visible);
    // For a span starting at record 7 with count 3, columns 0, 1 and 2 get records 7, 8 and 9;
    // with count 1 only column 0 is visible and the others get -1.
    const int record = visible ? span.first + c : -1;
    if (record < 0 || record >= recordCount) {
      col = Column{};  // a missing record is neither shown nor saved
      continue;
    }
    const mouse::BrisaFireRecord& r = (*records)[static_cast<std::size_t>(record)];
    col.record = record;
    col.fields = ReadBrisaFirePattern(r.buffer);
    col.colour = ColourOf(r);
    ShowColumn(c);
  }
  filling_ = false;
  for (int p = 0; p < kRecoilPresetCount; ++p) {
    if (auto* gun = dynamic_cast<kit::Option*>(Part(std::wstring(kRecoilGunControls[static_cast<std::size_t>(p)]) + kSuffix))) {
      gun->Selected(p == preset, false);
    }
  }
  // Set last, so handlers that check selectedPreset_ only act once the columns hold this preset.
  selectedPreset_ = preset;
}

void FireKeyEdit_Brisa::SavePreset() {
  // Nothing is saved until a preset has been shown.
  if (selectedPreset_ < 0) return;
  std::vector<mouse::BrisaFireRecord>* records = services_.records ? services_.records() : nullptr;
  if (records == nullptr) return;
  const mouse::BrisaLibrary* library = services_.library ? services_.library() : nullptr;
  bool written = false;
  for (const Column& col : columns_) {
    // Columns without a record, or whose record lies past the end of the current model, are
    // skipped.
    if (col.record < 0 || col.record >= static_cast<int>(records->size())) continue;
    mouse::BrisaFireRecord& r = (*records)[static_cast<std::size_t>(col.record)];
    WriteBrisaFirePattern(r.buffer, col.fields);
    // The colour's alpha byte is dropped; only the three channels go back into the record.
    r.red = static_cast<std::int32_t>(col.colour >> 16 & 0xFF);
    r.green = static_cast<std::int32_t>(col.colour >> 8 & 0xFF);
    r.blue = static_cast<std::int32_t>(col.colour & 0xFF);
    // One call per record; a failed write is not reported and the model keeps the new values.
    if (library != nullptr) {
      (void)library->SetFireRecord(col.record, r);
      written = true;
    }
  }
  // written is only set when library is non-null, so the commit runs once per save and never
  // without a library.
  if (written) (void)library->CommitFireRecords();
}

// Returns true when the control is one of this editor's edits, even when its text is not taken.
bool FireKeyEdit_Brisa::OnEdit(kit::Control* edit) {
  const std::wstring& name = edit->GetName();
  for (int c = 0; c < kColumns; ++c) {
    for (const EditField& f : kEdits) {
      if (!kit::EqualsNoCase(name, Name(f.base, c))) continue;
      // With no preset shown there is no column to write into.
      if (selectedPreset_ < 0) return true;
      Column& col = columns_[static_cast<std::size_t>(c)];
      // An emptied edit (or a lone minus sign) is a number still being typed: it is neither
      // replaced by a limit (the caret would stand before the limit, so the next digit would go in
      // front of it) nor written; leaving the edit shows the stored value again.
      if (StillTyping(edit->GetText())) return true;
      int value = ReadFireNumber(edit->GetText());
      // When BrisaFireFieldLimit gives a value, it replaces the typed number, and the edit is
      // rewritten under filling_ so that its own textchanged does not run OnEdit again.
      if (std::optional<int> limit = BrisaFireFieldLimit(f.field, value)) {
        value = *limit;
        filling_ = true;
        edit->SetText(std::to_wstring(value));
        filling_ = false;
      }
      FieldOf(col.fields, f.field) = value;
      // Every keystroke that yields a number saves all columns of the preset, not only this field.
      SavePreset();
      return true;
    }
  }
  return false;
}

bool FireKeyEdit_Brisa::StillTyping(const std::wstring& text) { return text.empty() || text == L"-"; }

bool FireKeyEdit_Brisa::OnLeave(kit::Control* edit) {
  const std::wstring& name = edit->GetName();
  for (int c = 0; c < kColumns; ++c) {
    for (const EditField& f : kEdits) {
      if (!kit::EqualsNoCase(name, Name(f.base, c))) continue;
      // Only a still-typing text is restored; a number was already stored by OnEdit.
      if (selectedPreset_ >= 0 && StillTyping(edit->GetText())) {
        filling_ = true;
        edit->SetText(std::to_wstring(FieldOf(columns_[static_cast<std::size_t>(c)].fields, f.field)));
        filling_ = false;
      }
      return true;
    }
  }
  return false;
}

void FireKeyEdit_Brisa::PickColour(int c) {
  Column& col = columns_[static_cast<std::size_t>(c)];
  // The picker is not opened before a preset is shown, for a column without a record, or when no
  // picker was given.
  if (selectedPreset_ < 0 || col.record < 0 || !services_.pickColour) return;
  std::optional<std::uint32_t> chosen = services_.pickColour(col.colour);
  if (!chosen) return;
  // The picker's alpha is ignored; the stored colour is always opaque, as ColourOf makes it.
  col.colour = 0xFF000000u | (*chosen & 0xFFFFFF);
  if (kit::Control* swatch = Part(Name(kColour, c))) swatch->SetBkColor(col.colour);
  SavePreset();
}

void FireKeyEdit_Brisa::Notify(kit::Notification& msg) {
  // Notifications caused by the editor's own SetText calls are dropped here.
  if (msg.sender == nullptr || filling_) return;
  if (!Owns(msg.sender)) return;  // only controls of this editor
  const std::wstring& name = msg.sender->GetName();
  if (msg.Is(L"textchanged")) {
    OnEdit(msg.sender);
    return;
  }
  if (msg.Is(L"killfocus")) {
    OnLeave(msg.sender);
    return;
  }
  // A selectchanged from a control that is not a stop box falls through and ends at the click
  // check below.
  if (msg.Is(L"selectchanged")) {
    for (int c = 0; c < kColumns; ++c) {
      if (!kit::EqualsNoCase(name, Name(kStopBox, c))) continue;
      auto* stop = dynamic_cast<kit::Option*>(msg.sender);
      if (selectedPreset_ < 0 || stop == nullptr) return;
      columns_[static_cast<std::size_t>(c)].fields.stop = stop->IsSelected();
      SavePreset();
      return;
    }
  }
  if (!msg.Is(L"click")) return;
  // Clicking a gun option switches the shown preset without a save, since each change was saved as
  // it was made.
  for (int p = 0; p < kRecoilPresetCount; ++p) {
    if (kit::EqualsNoCase(name, std::wstring(kRecoilGunControls[static_cast<std::size_t>(p)]) + kSuffix)) {
      ShowPreset(p);
      return;
    }
  }
  for (int c = 0; c < kColumns; ++c) {
    if (kit::EqualsNoCase(name, Name(kColour, c))) {
      PickColour(c);
      return;
    }
  }
}

FireKeyEdit_Brisa* CreateBrisaRecoilEditor(std::wstring_view className, BrisaRecoilServices services) {
  // Any other layout tag gets null, so the caller can try other editors; the editor is allocated
  // with new and returned as a raw pointer.
  if (!kit::EqualsNoCase(className, L"FireMacroSettingPage_Brisa")) return nullptr;
  return new FireKeyEdit_Brisa(std::move(services));
}

}  // namespace halvren::keys
