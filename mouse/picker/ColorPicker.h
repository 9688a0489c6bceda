// ColorPicker: the modal dialog in which the user chooses one colour (a sensitivity stage, a recoil
// preset, the LED strip). Family-independent: any page or dialog calls
//
//   std::optional<std::uint32_t> chosen = halvren::mouse::ColorPicker::Pick(owner, 0xFF19D3C5);
//
// which shows the dialog centred over `owner` and answers the colour (0xAARRGGBB, the caller's alpha
// byte kept) when the user pressed OK, nothing otherwise.
//
// The layout "XML\ColorPicker.xml" comes from the program's one skin folder (res\Skin\), like every
// other window's. Controls: the hue and saturation field `color_rainbow_control` (element
// HueSaturationField), its marker `color_location_control` (floating, in the field's parent),
// `color_lightness_slider` (0 to 255), the bar `color_lightness_control`, the preview
// `current_color_control`, the decimal edits `r_edit`, `g_edit`, `b_edit`, and `okbtn`, `cancelbtn`,
// `closebtn`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/Kit.h"
#include "mouse/ColourModel.h"
#include "platform/CursorPosition.h"

namespace halvren::mouse {

// The hue and saturation field: press, drag and release with the left button. While the button is
// down the pointer is kept on the field: a position past an edge is taken at the edge and the
// pointer is put back there.
class HueSaturationField : public kit::Control {
 public:
  enum class Phase { kPress, kMove, kRelease };

  std::wstring_view GetClass() const override { return L"HueSaturationField"; }
  kit::Cursor GetCursor() const override { return kit::Cursor::kHand; }
  void DoEvent(kit::UiEvent& event) override;
  bool IsDragging() const { return dragging_; }

  // A position of the drag (client coordinates, already on the field).
  std::function<void(kit::Point, Phase)> onPointer;
  // The pointer was past an edge: put it at this client point.
  std::function<void(kit::Point)> keepPointerAt;

  // The nearest point of the field (its right and bottom edges included).
  kit::Point Clamp(kit::Point pt) const;

 private:
  void Track(kit::Point pt, Phase phase);
  bool dragging_ = false;
};

class ColorPicker : public kit::Window {
 public:
  static constexpr int kOk = kit::msg::kIdOk;
  static constexpr int kCancel = kit::msg::kIdCancel;

  // Shows the dialog modally over `owner` (may be null: centred on the screen). `cursor` places the
  // pointer while the field is dragged (the system's when null).
  static std::optional<std::uint32_t> Pick(kit::Window* owner, std::uint32_t colour,
                                           platform::CursorPosition* cursor = nullptr);

  // For callers that keep their colour in a variable: true and `colour` changed only on OK.
  static bool ShowModal(kit::Window* owner, std::uint32_t& colour, platform::CursorPosition* cursor = nullptr);

  std::wstring GetWindowClassName() const override { return L"ColorPicker"; }
  std::wstring GetSkinFile() override { return L"XML\\ColorPicker.xml"; }
  kit::Control* CreateControl(std::wstring_view className) override;
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;
  void OnFinalMessage() override { delete this; }

 private:
  ColorPicker(std::uint32_t colour, std::optional<std::uint32_t>* result, platform::CursorPosition& cursor);

  void OnField(kit::Point pt, HueSaturationField::Phase phase);
  void OnChannelEdit(kit::Control* edit, bool leaving);
  void SetColourFromHsl();
  void ShowChannels();
  void ShowPreview();
  void ShowLightnessBar();
  void PlaceMarker(kit::Point client);
  kit::Point FieldPoint() const;

  std::uint32_t callerColour_;
  std::optional<std::uint32_t>* result_;
  platform::CursorPosition& cursor_;
  Hsl hsl_;
  Rgb rgb_;
  HueSaturationField* field_ = nullptr;
  kit::Control* marker_ = nullptr;
  kit::Slider* lightnessSlider_ = nullptr;
  kit::Control* lightnessBar_ = nullptr;
  kit::Control* preview_ = nullptr;
  kit::Control* edits_[3] = {nullptr, nullptr, nullptr};
};

// A channel edit's text as a value: digits only, at most 255 (`clamped` tells whether it was above);
// anything else (empty, signs, letters, pasted text) is 0.
int ChannelValue(std::wstring_view text, bool* clamped = nullptr);

}  // namespace halvren::mouse
