// The list control of the macro pages: the macro names (with their groups on the folder page)
// and the rows of the selected macro.
//
// Rows are records, not child controls: a row is a text (or a text built when the row is drawn),
// an indent level, the event type and value it stands for, and a user value. Only the rows in
// view are drawn, so a library of any size is listed at once. The list keeps the kit list's
// events: "itemselect" (wParam: the row) when the user picks a row, "menu" on a right click
// (after selecting the row under the pointer), and scrolls smoothly on the wheel: each notch adds
// speed (capped), a 50 ms timer (id 10) moves the rows and lets the speed die away.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/Kit.h"

namespace halvren::macro::pages {

struct MacroListRow {
  std::wstring text;      // shown as it is; empty: asked from the text source when drawn
  int indent = 0;         // level: 6 units, then 24 more per level
  std::int32_t type = 0;  // event type (content rows) or the row kind (name rows)
  std::int32_t value = 0;
  std::intptr_t data = 0;  // the page's own value
  int icon = -1;           // frame of the row icon strip, -1 none
};

class MacroListUI : public kit::List {
 public:
  static constexpr std::uint32_t kScrollTimer = 10;
  static constexpr int kScrollTick = 50;

  MacroListUI();
  std::wstring_view GetClass() const override { return L"MacroList"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;

  // --- rows
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const MacroListRow& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  MacroListRow& Row(int index) { return rows_[static_cast<std::size_t>(index)]; }
  void AddRow(MacroListRow row);
  void InsertRow(int index, MacroListRow row);
  void RemoveRow(int index);
  void SetRows(std::vector<MacroListRow> rows);  // replaces every row, clears the selection
  void ClearRows();
  // Text of a row whose own text is empty, built when it is drawn (the row's index).
  void SetTextSource(std::function<std::wstring(int)> source) { textSource_ = std::move(source); }
  // The shown text of a row (its own or the source's).
  std::wstring RowText(int index) const;

  // --- selection and view
  bool SelectItem(int index, bool triggerEvent = true) override;
  void EnsureRowVisible(int index);
  // Client rectangle of row `index` as drawn now (empty when out of view).
  kit::Rect RowRect(int index) const;
  int RowAt(kit::Point pt) const;
  int RowHeight() const;
  int ScrollOffset() const { return scroll_; }
  int MaxScroll() const;
  // Rows drawn by the last paint (what a paint costs grows with this, not with the row count).
  int LastPaintedRows() const { return lastPainted_; }

  void DoEvent(kit::UiEvent& event) override;
  void DoPaint(kit::Canvas& canvas, const kit::Rect& dirty) override;
  void SetPos(const kit::Rect& rc) override;

 private:
  void ScrollTo(int offset);
  void Wheel(int delta);
  void Tick();

  std::vector<MacroListRow> rows_;
  std::function<std::wstring(int)> textSource_;
  int scroll_ = 0;
  double speed_ = 0;  // pixels per tick
  bool ticking_ = false;
  int hotRow_ = -1;
  int lastPainted_ = 0;
  std::wstring iconImage_ = L"Image\\macroicons.png";
  int iconSize_ = 16;
};

}  // namespace halvren::macro::pages
