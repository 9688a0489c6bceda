// The stored effects of the LED strip (strip variant of the Velk family): the fields packed into an
// effect's three bytes, and the effect descriptions of the strip editor's layout that say which
// parameter controls an effect uses.
//
// Packed fields (b0, b1, b2 are the effect's red, green and blue bytes):
//   b0 bits 0-2 direction (0 to 6), bit 3 sound reaction type (1 rhythm, 0 classic),
//      bits 4-6 speed field (the editor's slider shows 7 minus it);
//   b1 bits 0-2 transition colour index, bit 3 background colour enabled, bits 4-6 background
//      colour index (eight colours);
//   b2 bits 0-2 colour loop count minus 1, bits 3-7 direction loop count minus 1.
// A plain-colour effect uses b0, b1, b2 as red, green, blue; a step-colour effect keeps a level 0 to
// 4 of red, green and blue in the low three bits of each byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mouse/ColourModel.h"
#include "mouse/MouseProfileModel.h"

namespace halvren::mouse {

inline constexpr int kStripDirections = 7;
inline constexpr int kStripColours = 8;
inline constexpr int kMaxColourLoops = 8;
inline constexpr int kMaxDirectionLoops = 32;
inline constexpr int kMaxStripSpeed = 7;

// The effects a change of the current sensitivity stage's colour rewrites.
inline constexpr int kStageStepColourEffect = 16;
inline constexpr int kStageColourEffect = 21;

int Direction(const StripLed& e);
void SetDirection(StripLed& e, int direction);
bool RhythmReaction(const StripLed& e);
void SetRhythmReaction(StripLed& e, bool rhythm);
// The slider's value: 7 minus the speed field.
int SpeedSliderValue(const StripLed& e);
void SetSpeedFromSlider(StripLed& e, int sliderValue);
int TransitionColour(const StripLed& e);
void SetTransitionColour(StripLed& e, int index);
bool BackgroundEnabled(const StripLed& e);
void SetBackgroundEnabled(StripLed& e, bool enabled);
int BackgroundColour(const StripLed& e);
void SetBackgroundColour(StripLed& e, int index);
// Loop counts as the user sees them: colour 1 to 8, direction 1 to 32.
int ColourLoops(const StripLed& e);
void SetColourLoops(StripLed& e, int loops);
int DirectionLoops(const StripLed& e);
void SetDirectionLoops(StripLed& e, int loops);

// The plain colour as an opaque 0xFFRRGGBB, and its replacement.
std::uint32_t PlainColour(const StripLed& e);
void SetPlainColour(StripLed& e, Rgb rgb);
// The step colour as shown (each level's channel value), and the levels of a chosen colour stored
// into the low three bits of each byte (the other bits are kept).
std::uint32_t StepColour(const StripLed& e);
void SetStepColour(StripLed& e, Rgb rgb);

// ---- Effect descriptions ------------------------------------------------------------------------

// The parameter groups of the editor, in the order of a description's tokens.
inline constexpr int kStripParameterGroups = 7;

// What one token says about one parameter group.
struct GroupRule {
  enum class Kind {
    HideGroup,  // empty token: the group is hidden
    ShowAll,    // "all-...-true": every child shown
    HideAll,    // "all-..." without "-true": every child hidden
    Listed,     // parts "name,name,-true" and "name,-false"
  };
  Kind kind = Kind::HideGroup;
  std::vector<std::wstring> shown;   // Listed: children named in "-true" parts
  std::vector<std::wstring> hidden;  // Listed: children named in "-false" parts
};

struct EffectDescription {
  // False when the text does not hold exactly seven tokens: every child of every group is hidden.
  bool valid = false;
  std::array<GroupRule, kStripParameterGroups> groups{};
};

// Seven tokens, each followed by ";". Spaces are ignored.
EffectDescription ParseEffectDescription(std::wstring_view text);

// Whether the group is shown at all.
bool GroupShown(const EffectDescription& description, int group);
// Whether a child of the group whose user data is `childData` is shown. Children are matched by
// their user data without regard to case. In a listed token a child named in a "-true" part is
// shown; a child named only in a "-false" part is hidden; a child named in neither is shown when
// the token has no "-true" part. A child without user data (a caption) shows with its group unless
// the token hides every child.
bool ChildShown(const EffectDescription& description, int group, std::wstring_view childData);

}  // namespace halvren::mouse
