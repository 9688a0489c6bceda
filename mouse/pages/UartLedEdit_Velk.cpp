/*
 * Edits the strip LED effects of the Velk strip variant, working on the host's model. DoInit
 * builds the layout and copies the first switch combo's items into the other combos, keeping each
 * item's user data as that effect's description. ShowStrip and ShowEffect copy the model into the
 * controls. Notify turns control events into changes to the current effect (current_, an index
 * into stripLeds) and posts the matching strip command through the host. A stage colour change
 * updates two fixed effects, and a timer writes them one per tick, only while the host's strip
 * path lock is free.
 */
#include "mouse/pages/UartLedEdit_Velk.h"

#include <algorithm>

#include "device/Notifications.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/MousePageParts.h"

namespace mousepage {

namespace pm = halvren::mouse;

namespace {

// Codes 0 to 6 in this order.
constexpr std::array<const wchar_t*, pm::kStripDirections> kDirections = {
    L"result_uart_LED_direction_left2right_Velk",        L"result_uart_LED_direction_right2left_Velk",
    L"result_uart_LED_direction_up2down_Velk",           L"result_uart_LED_direction_down2up_Velk",
    L"result_uart_LED_direction_loop_Velk",              L"result_uart_LED_direction_left_change_right_Velk",
    L"result_uart_LED_direction_down_change_up_Velk"};
// Colour indices 0 to 7 in this order.
constexpr std::array<const wchar_t*, pm::kStripColours> kColourWords = {L"red",  L"green",  L"blue",  L"yellow",
                                                                         L"cyan", L"purple", L"white", L"orange"};
// The group containers are looked up by these names in DoInit. A group's index is the one passed
// to GroupShown and ChildShown.
constexpr std::array<const wchar_t*, pm::kStripParameterGroups> kGroups = {
    L"uart_LED_direction_Velk", L"uart_LED_speed_Velk",      L"uart_LED_loop_count_corlor_Velk",
    L"uart_LED_RGB_Velk",       L"uart_LED_Step_RGB_Velk",   L"uart_LED_transition_bg_color_Velk",
    L"uart_LED_voice_type_Velk"};
// The sound type group: the sound switch decides whether it is visible, not the effect's
// description.
constexpr int kVoiceTypeGroup = 6;

// Index 2 gives "result_uart_LED_transition_blue_Velk". The index must lie in 0 to kStripColours -
// 1 because kColourWords is indexed directly.
std::wstring TransitionOption(int index) {
  return L"result_uart_LED_transition_" + std::wstring(kColourWords[static_cast<std::size_t>(index)]) + L"_Velk";
}
std::wstring BackgroundOption(int index) {
  return L"result_uart_LED_bg_" + std::wstring(kColourWords[static_cast<std::size_t>(index)]) + L"_Velk";
}
// Numbered(L"result_led_switch_Velk_", 1) gives "result_led_switch_Velk_1".
std::wstring Numbered(std::wstring_view base, int n) { return std::wstring(base) + std::to_wstring(n); }

// Does nothing when the control is missing or is not an option.
void SelectQuietly(kit::Control* control, bool selected = true) {
  if (auto* option = dynamic_cast<kit::Option*>(control)) option->Selected(selected, false);
}

// False for a missing control or one that is not an option.
bool IsChecked(kit::Control* control) {
  auto* option = dynamic_cast<kit::Option*>(control);
  return option != nullptr && option->IsSelected();
}

// Index of `name` among names made by `make` (0 to count - 1), -1 when none.
template <class Make>
int IndexOf(const std::wstring& name, int count, Make make) {
  // Names are compared without case, and the first match wins.
  for (int i = 0; i < count; ++i) {
    if (kit::EqualsNoCase(name, make(i))) return i;
  }
  return -1;
}

// The only timer id that DoEvent handles itself.
constexpr std::uint32_t kStageColourTimer = 1;

}  // namespace

UartLedEdit_Velk::UartLedEdit_Velk(StripEditorHost& host) : host_(host) {}

// Removes the editor from the manager's notifiers and timers, so the manager holds no pointer to
// it after destruction.
UartLedEdit_Velk::~UartLedEdit_Velk() {
  if (manager_ != nullptr) {
    manager_->RemoveNotifier(this);
    manager_->KillTimers(this);
  }
}

kit::Control* UartLedEdit_Velk::Ctl(std::wstring_view name) const {
  return root_ != nullptr ? root_->FindSubControl(name) : nullptr;
}

// Without a manager, or when the layout fails to build, root_ stays null and ShowStrip and
// ShowEffect do nothing.
void UartLedEdit_Velk::DoInit() {
  if (manager_ == nullptr) return;
  manager_->AddNotifier(this);
  kit::DialogBuilder builder;
  root_ = builder.Create(L"XML\\UartLedEdit_Velk.xml", nullptr, manager_);
  if (root_ == nullptr) {
    kit::ReportError(builder.GetError());
    return;
  }
  Add(root_);
  for (int m = 0; m < kModes; ++m) {
    // A switch combo missing from the layout stays null and is skipped everywhere else.
    switches_[static_cast<std::size_t>(m)] = dynamic_cast<kit::Combo*>(Ctl(Numbered(L"result_led_switch_Velk_", m + 1)));
  }
  for (int g = 0; g < pm::kStripParameterGroups; ++g) groups_[static_cast<std::size_t>(g)] = Ctl(kGroups[static_cast<std::size_t>(g)]);
  // The first switch combo names the effects; the other seven get the same items.
  descriptions_.clear();
  // Without the first combo no descriptions are kept, and ApplyDescription parses an empty
  // description.
  kit::Combo* first = switches_[0];
  if (first == nullptr) return;
  for (int i = 0; i < first->GetCount(); ++i) {
    kit::ListLabelElement* item = first->GetItem(i);
    if (item == nullptr) continue;
    descriptions_.push_back(item->GetUserData());
    for (int m = 1; m < kModes; ++m) {
      if (kit::Combo* combo = switches_[static_cast<std::size_t>(m)]) combo->AddItem(item->GetText(), item->GetUserData());
    }
  }
}

// Null when current_ is outside stripLeds, so every caller checks the result before changing an
// effect.
pm::StripLed* UartLedEdit_Velk::Effect() {
  auto& leds = Model().stripLeds;
  if (current_ < 0 || current_ >= static_cast<int>(leds.size())) return nullptr;
  return &leds[static_cast<std::size_t>(current_)];
}

// The current effect's index goes with the command as its parameter.
void UartLedEdit_Velk::WriteEffect() { host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdStripLed), current_); }

// ---- showing ------------------------------------------------------------------------------------

void UartLedEdit_Velk::ShowModeLabel() {
  // The label shows the text of item current_ in the active mode's combo, and is empty when the
  // mode is out of range or the combo has no such item.
  kit::Control* label = Ctl(L"current_uart_led_mode_Velk");
  const int mode = Model().ledMode;
  kit::Combo* combo = mode >= 0 && mode < kModes ? switches_[static_cast<std::size_t>(mode)] : nullptr;
  kit::ListLabelElement* item = combo != nullptr ? combo->GetItem(current_) : nullptr;
  if (label != nullptr) label->SetText(item != nullptr ? item->GetText() : L"");
}

// current_ must come from the active combo before ShowModeLabel and ShowEffect run, because both
// read it.
void UartLedEdit_Velk::ShowStrip() {
  if (root_ == nullptr) return;
  pm::MouseProfileModel& model = Model();
  if (model.ledMode >= 0 && model.ledMode < kModes) SelectQuietly(Ctl(Numbered(L"result_uart_led_mode_Velk_", model.ledMode + 1)));
  for (int m = 0; m < kModes; ++m) {
    if (kit::Combo* combo = switches_[static_cast<std::size_t>(m)]) {
      const int effect = model.ledSwitchTable[static_cast<std::size_t>(m)];
      // A stored effect code at or beyond the combo's item count selects nothing. For example,
      // code 9 with 7 items passes -1.
      combo->SelectItem(effect < combo->GetCount() ? effect : -1, false);
    }
  }
  kit::Combo* active = model.ledMode >= 0 && model.ledMode < kModes ? switches_[static_cast<std::size_t>(model.ledMode)] : nullptr;
  // With nothing selected in the active combo, current_ falls back to effect 0.
  current_ = active != nullptr ? std::max(active->GetCurSel(), 0) : 0;
  ShowModeLabel();
  // soundSettings holds the level at [0], the sound switch at [1] and the test switch at [2].
  const int level = model.soundSettings[0];
  if (kit::Control* label = Ctl(L"uart_LED_voice_level_display_Velk")) label->SetText(std::to_wstring(level));
  if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"uart_LED_voice_level_setting_Velk"))) slider->SetValue(level);
  SelectQuietly(Ctl(L"uart_LED_voice_enable_setting_Velk"), model.soundSettings[1] != 0);
  SelectQuietly(Ctl(L"uart_LED_test_enable_setting_Velk"), model.soundSettings[2] != 0);
  ShowEffect();
}

void UartLedEdit_Velk::ApplyDescription() {
  // When current_ has no stored description, an empty view is parsed instead.
  const pm::EffectDescription description = pm::ParseEffectDescription(
      current_ >= 0 && current_ < static_cast<int>(descriptions_.size()) ? std::wstring_view(descriptions_[static_cast<std::size_t>(current_)])
                                                                           : std::wstring_view());
  for (int g = 0; g < pm::kStripParameterGroups; ++g) {
    kit::Control* group = groups_[static_cast<std::size_t>(g)];
    kit::Container* box = group != nullptr ? group->AsContainer() : nullptr;
    if (box == nullptr) continue;
    // An invalid description hides every child but keeps the groups in place.
    group->SetVisible(!description.valid || pm::GroupShown(description, g));
    for (int i = 0; i < box->GetCount(); ++i) {
      kit::Control* child = box->GetItemAt(i);
      // Within a shown group, each child's user data decides whether that child is visible.
      child->SetVisible(pm::ChildShown(description, g, child->GetUserData()));
    }
  }
}

// The background enable option also enables or disables the transition and background colour rows.
// Their colour options are only reselected while the background is enabled.
void UartLedEdit_Velk::ShowColourOptions(const pm::StripLed& e) {
  const bool enabled = pm::BackgroundEnabled(e);
  SelectQuietly(Ctl(L"result_uart_LED_transition_bg_color_enable_Velk"), enabled);
  if (kit::Control* c = Ctl(L"uart_LED_transition_color_Velk")) c->SetEnabled(enabled);
  if (kit::Control* c = Ctl(L"uart_LED_bg_color_Velk")) c->SetEnabled(enabled);
  if (!enabled) return;
  SelectQuietly(Ctl(TransitionOption(pm::TransitionColour(e))));
  SelectQuietly(Ctl(BackgroundOption(pm::BackgroundColour(e))));
}

void UartLedEdit_Velk::ShowSoundType() {
  // The sound switch decides about this group whatever the effect's description says.
  kit::Control* group = groups_[kVoiceTypeGroup];
  const bool on = Model().soundSettings[1] != 0;
  if (group != nullptr) {
    group->SetVisible(on);
    if (kit::Container* box = group->AsContainer(); box != nullptr && on) {
      // With sound on, every child of the group is made visible, which overrides what
      // ApplyDescription set.
      for (int i = 0; i < box->GetCount(); ++i) box->GetItemAt(i)->SetVisible(true);
    }
  }
  const pm::StripLed* e = Effect();
  if (!on || e == nullptr) return;
  const bool rhythm = pm::RhythmReaction(*e);
  SelectQuietly(Ctl(rhythm ? L"result_uart_LED_voice_rhythm_Velk" : L"result_uart_LED_voice_classic_Velk"));
}

// The description is applied before the values are filled in, so the groups are shown or hidden
// before they are set.
void UartLedEdit_Velk::ShowEffect() {
  if (root_ == nullptr) return;
  ApplyDescription();
  NeedUpdate();
  const pm::StripLed* e = Effect();
  if (e != nullptr) {
    // A direction code at or beyond kStripDirections selects the last option's index and deselects
    // it. For example, code 9 leaves option 6 unselected.
    SelectQuietly(Ctl(kDirections[static_cast<std::size_t>(std::min(pm::Direction(*e), pm::kStripDirections - 1))]),
                  pm::Direction(*e) < pm::kStripDirections);
    if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"result_uart_mode_speed_Velk"))) slider->SetValue(pm::SpeedSliderValue(*e));
    if (kit::Control* c = Ctl(L"result_uart_LED_loop_count_color_Velk")) c->SetText(std::to_wstring(pm::ColourLoops(*e)));
    if (kit::Control* c = Ctl(L"result_uart_LED_loop_count_direction_Velk")) c->SetText(std::to_wstring(pm::DirectionLoops(*e)));
    ShowColourOptions(*e);
    if (kit::Control* c = Ctl(L"result_uart_RGB_Velk")) c->SetBkColor(pm::PlainColour(*e));
    if (kit::Control* c = Ctl(L"result_uart_Step_RGB_Velk")) c->SetBkColor(pm::StepColour(*e));
  }
  ShowSoundType();
  SelectQuietly(Ctl(L"uart_LED_power_on_off_Velk"), Model().ledPowerFlag != 0);
}

// ---- events -------------------------------------------------------------------------------------

void UartLedEdit_Velk::Notify(kit::Notification& msg) {
  // Handled before the sender checks, so this notification is taken whatever its sender.
  if (msg.Is(halvren::device::kChangeDpiColorVelkData)) {
    OnStageColourChanged();
    return;
  }
  // All other events are handled only when they come from a control inside this editor's layout.
  if (msg.sender == nullptr || root_ == nullptr || !IsWithin(msg.sender, root_)) return;
  const std::wstring& name = msg.sender->GetName();
  pm::MouseProfileModel& model = Model();
  if (msg.Is(kit::notify::kSelectChanged)) {
    OnSelectChanged(msg.sender, name, IsChecked(msg.sender));
  } else if (msg.Is(kit::notify::kItemSelect)) {
    for (int m = 0; m < kModes; ++m) {
      if (msg.sender == switches_[static_cast<std::size_t>(m)]) OnSwitchChosen(m, switches_[static_cast<std::size_t>(m)]->GetCurSel());
    }
  } else if (msg.Is(kit::notify::kValueChanging) || msg.Is(kit::notify::kValueChanged)) {
    auto* slider = dynamic_cast<kit::Slider*>(msg.sender);
    if (slider == nullptr) return;
    if (kit::EqualsNoCase(name, L"uart_LED_voice_level_setting_Velk")) {
      if (kit::Control* label = Ctl(L"uart_LED_voice_level_display_Velk")) label->SetText(std::to_wstring(slider->GetValue()));
      if (msg.Is(kit::notify::kValueChanged)) {
        // The value is clamped to 0 to 255 because the setting is stored in a byte.
        model.soundSettings[0] = static_cast<std::uint8_t>(std::clamp(slider->GetValue(), 0, 255));
        host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdSound), current_);
      }
    } else if (msg.Is(kit::notify::kValueChanged) && kit::EqualsNoCase(name, L"result_uart_mode_speed_Velk")) {
      if (pm::StripLed* e = Effect()) {
        pm::SetSpeedFromSlider(*e, slider->GetValue());
        WriteEffect();
      }
    }
  } else if (msg.Is(kit::notify::kTextChanged) || msg.Is(kit::notify::kKillFocus)) {
    const bool leaving = msg.Is(kit::notify::kKillFocus);
    if (kit::EqualsNoCase(name, L"result_uart_LED_loop_count_direction_Velk")) {
      OnLoopCountEdit(msg.sender, true, leaving);
    } else if (kit::EqualsNoCase(name, L"result_uart_LED_loop_count_color_Velk")) {
      OnLoopCountEdit(msg.sender, false, leaving);
    }
  } else if (msg.Is(kit::notify::kClick)) {
    const bool plain = kit::EqualsNoCase(name, L"result_uart_RGB_Velk");
    if (!plain && !kit::EqualsNoCase(name, L"result_uart_Step_RGB_Velk")) return;
    pm::StripLed* e = Effect();
    if (e == nullptr) return;
    const std::optional<std::uint32_t> chosen = host_.PickStripColour(plain ? pm::PlainColour(*e) : pm::StepColour(*e));
    e = Effect();  // the model may have been replaced while the dialog ran
    if (!chosen || e == nullptr) return;
    if (plain) {
      // Only the RGB part of the chosen colour is stored in the effect.
      pm::SetPlainColour(*e, pm::RgbOf(*chosen));
    } else {
      pm::SetStepColour(*e, pm::RgbOf(*chosen));
    }
    msg.sender->SetBkColor(plain ? pm::PlainColour(*e) : pm::StepColour(*e));
    WriteEffect();
  }
}

// Check boxes are handled first because they report both states. Options are handled only when
// they become selected.
bool UartLedEdit_Velk::OnSelectChanged(kit::Control* sender, const std::wstring& name, bool selected) {
  pm::MouseProfileModel& model = Model();
  auto is = [&](const wchar_t* n) { return kit::EqualsNoCase(name, n); };
  // Check boxes report both ways.
  if (is(L"uart_LED_voice_enable_setting_Velk")) {
    model.soundSettings[1] = selected ? 1 : 0;
    ShowSoundType();
    NeedUpdate();
    host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdSound), current_);
    return true;
  }
  if (is(L"uart_LED_test_enable_setting_Velk")) {
    model.soundSettings[2] = selected ? 1 : 0;
    host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdSound), current_);
    return true;
  }
  if (is(L"uart_LED_power_on_off_Velk")) {
    model.ledPowerFlag = selected ? 1 : 0;
    host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdLedPower), current_);
    return true;
  }
  // Read once for the remaining branches. Mode options work without an effect, but the branches
  // that change the current effect need one.
  pm::StripLed* e = Effect();
  if (is(L"result_uart_LED_transition_bg_color_enable_Velk")) {
    if (e == nullptr) return true;
    pm::SetBackgroundEnabled(*e, selected);
    ShowColourOptions(*e);
    WriteEffect();
    return true;
  }
  if (!selected) return false;  // options report the one that became selected
  // Choosing mode m makes its combo's selection the current effect, stores m as the LED mode,
  // posts the lighting command and then shows that effect.
  if (const int m = IndexOf(name, kModes, [](int i) { return Numbered(L"result_uart_led_mode_Velk_", i + 1); }); m >= 0) {
    kit::Combo* combo = switches_[static_cast<std::size_t>(m)];
    current_ = combo != nullptr ? std::max(combo->GetCurSel(), 0) : 0;
    model.ledMode = m;
    ShowModeLabel();
    host_.PostStripCommand(static_cast<int>(pm::VelkCommand::CmdLighting), current_);
    ShowEffect();
    return true;
  }
  if (e == nullptr) return false;
  if (const int d = IndexOf(name, pm::kStripDirections, [](int i) { return std::wstring(kDirections[static_cast<std::size_t>(i)]); }); d >= 0) {
    pm::SetDirection(*e, d);
    WriteEffect();
    return true;
  }
  if (is(L"result_uart_LED_voice_rhythm_Velk") || is(L"result_uart_LED_voice_classic_Velk")) {
    // Rhythm reaction is set for the rhythm option and cleared for the classic one.
    pm::SetRhythmReaction(*e, !is(L"result_uart_LED_voice_classic_Velk"));
    WriteEffect();
    return true;
  }
  // Transition and background must differ while the background colour is in use: its options are
  // shown (the effect's description may hide them while the transition stays) and it is enabled.
  bool backgroundShown = false;
  if (kit::Control* bgRow = Ctl(L"uart_LED_bg_color_Velk")) {
    backgroundShown = true;
    // The row counts as shown only if it and every parent up to this editor are visible.
    for (const kit::Control* c = bgRow; c != nullptr && c != this; c = c->GetParent())
      if (!c->IsVisible()) backgroundShown = false;
  }
  const bool backgroundInUse = backgroundShown && pm::BackgroundEnabled(*e);
  if (const int t = IndexOf(name, pm::kStripColours, TransitionOption); t >= 0) {
    // When the new transition colour equals the background colour in use, the option goes back to
    // the stored transition and nothing is written. For example, with a blue background, picking
    // blue as the transition reselects the old transition.
    if (backgroundInUse && t == pm::BackgroundColour(*e)) {
      SelectQuietly(Ctl(TransitionOption(pm::TransitionColour(*e))));
      return true;
    }
    pm::SetTransitionColour(*e, t);
    WriteEffect();
    return true;
  }
  if (const int b = IndexOf(name, pm::kStripColours, BackgroundOption); b >= 0) {
    if (backgroundInUse && b == pm::TransitionColour(*e)) {
      SelectQuietly(Ctl(BackgroundOption(pm::BackgroundColour(*e))));
      return true;
    }
    pm::SetBackgroundColour(*e, b);
    WriteEffect();
    return true;
  }
  (void)sender;
  return false;
}

// Always answers true. The upper limit depends on which count is edited.
bool UartLedEdit_Velk::OnLoopCountEdit(kit::Control* edit, bool direction, bool leaving) {
  const int most = direction ? pm::kMaxDirectionLoops : pm::kMaxColourLoops;
  int value = 0;
  const bool number = ParseDecimal(edit->GetText(), value);
  if (!leaving) {
    // While typing: kept within 1 to the most; nothing is written.
    if (number && value > most) edit->SetText(std::to_wstring(most));
    if (number && value == 0) edit->SetText(L"1");
    return true;
  }
  pm::StripLed* e = Effect();
  if (e == nullptr) return true;
  const int stored = direction ? pm::DirectionLoops(*e) : pm::ColourLoops(*e);
  if (!number) {
    // Empty or not a number: the effect keeps its count.
    edit->SetText(std::to_wstring(stored));
    return true;
  }
  // For example, leaving the edit with "0" stores and shows 1.
  value = std::clamp(value, 1, most);
  edit->SetText(std::to_wstring(value));
  // An unchanged count is not written to the device.
  if (value == stored) return true;
  if (direction) {
    pm::SetDirectionLoops(*e, value);
  } else {
    pm::SetColourLoops(*e, value);
  }
  WriteEffect();
  return true;
}

void UartLedEdit_Velk::OnSwitchChosen(int mode, int effect) {
  pm::MouseProfileModel& model = Model();
  // Effect codes must fit the byte the switch table stores.
  if (effect < 0 || effect > 255) return;
  model.ledSwitchTable[static_cast<std::size_t>(mode)] = static_cast<std::uint8_t>(effect);
  // current_ changes only when the switch belongs to the active mode.
  if (mode == model.ledMode) {
    current_ = effect;
    ShowModeLabel();
    ShowEffect();
  }
  // The table is written directly through the host's device rather than by a posted command.
  // Nothing is written when the host has no device.
  if (pm::MouseDevice* device = host_.StripDevice()) pm::WriteSwitchTable(model, *device);
}

void UartLedEdit_Velk::OnStageColourChanged() {
  pm::MouseProfileModel& model = Model();
  // Needs both fixed effects in stripLeds, and a 1-based cpiGear within cpiStages (gear 1 reads
  // stage 0).
  if (model.stripLeds.size() <= static_cast<std::size_t>(std::max(pm::kStageColourEffect, pm::kStageStepColourEffect))) return;
  if (model.cpiGear < 1 || model.cpiGear > static_cast<int>(model.cpiStages.size())) return;
  const pm::CpiStage& stage = model.cpiStages[static_cast<std::size_t>(model.cpiGear - 1)];
  const pm::Rgb rgb{static_cast<std::uint8_t>(stage.red & 0xFF), static_cast<std::uint8_t>(stage.green & 0xFF),
                    static_cast<std::uint8_t>(stage.blue & 0xFF)};
  pm::StripLed& step = model.stripLeds[pm::kStageStepColourEffect];
  // Keeps step.red's bits above the low three and replaces the low three with the red step level.
  // Green and blue are replaced completely.
  step.red = static_cast<std::uint8_t>((step.red & ~0x07) | pm::StepLevel(rgb.red));
  step.green = static_cast<std::uint8_t>(pm::StepLevel(rgb.green));
  step.blue = static_cast<std::uint8_t>(pm::StepLevel(rgb.blue));
  pm::SetPlainColour(model.stripLeds[pm::kStageColourEffect], rgb);
  if (current_ == pm::kStageStepColourEffect || current_ == pm::kStageColourEffect) ShowEffect();
  // Each write waits its delay on a timer, not on the UI thread.
  stageColourWrites_ = {pm::kStageStepColourEffect, pm::kStageColourEffect};
  // timerRunning_ is true only when SetTimer succeeded, so a failed start is tried again on the
  // next change.
  if (manager_ != nullptr && !timerRunning_) timerRunning_ = manager_->SetTimer(this, kStageColourTimer, kStageColourWriteDelayMs);
}

void UartLedEdit_Velk::WriteEffectNow(int effect) {
  if (pm::MouseDevice* device = host_.StripDevice()) pm::WriteStripLed(Model(), *device, effect);
}

void UartLedEdit_Velk::DoEvent(kit::UiEvent& event) {
  // Any other event goes to the container's default handling.
  if (event.type != kit::UiEvent::kTimer || event.wParam != kStageColourTimer) {
    kit::Container::DoEvent(event);
    return;
  }
  if (!stageColourWrites_.empty()) {
    // A job inside the library now (the sensitivity command of the same click): the write waits
    // for the next tick, so that only one thread calls the library and the UI never waits.
    std::unique_lock<std::recursive_mutex> path = host_.TryStripPath();
    if (!path.owns_lock()) return;
    // One effect is written per tick, in list order: the step colour effect first, then the plain
    // colour effect.
    const int effect = stageColourWrites_.front();
    stageColourWrites_.erase(stageColourWrites_.begin());
    WriteEffectNow(effect);
  }
  // The timer stops once nothing is pending, including a tick that found the list already empty.
  if (stageColourWrites_.empty() && manager_ != nullptr) {
    manager_->KillTimer(this, kStageColourTimer);
    timerRunning_ = false;
  }
}

}  // namespace mousepage
