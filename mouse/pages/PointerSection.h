// The Windows pointer settings section that every mouse page carries: two check boxes, three
// sliders and a defaults button, named with the page's suffix. The values live in the process's
// one PointerSettings record; every change is applied to Windows at once.
#pragma once

#include "kit/Kit.h"
#include "mouse/PointerSettings.h"
#include "mouse/pages/MousePageParts.h"
#include "platform/PointerSystem.h"

namespace mousepage {

class PointerSection {
 public:
  // `root`: the page's layout (controls are looked up below it). The record and the system default
  // to the process's.
  PointerSection(const PageNames& names, kit::Control* root, halvren::mouse::PointerSettings* settings = nullptr,
                 platform::PointerSystem* system = nullptr);

  // Shows the record. Setting the check boxes raises their events, which apply the same values.
  void Show();
  // The section's events; true when the notification was one of them.
  bool Handle(kit::Notification& msg);

  halvren::mouse::PointerSettings& Settings() const;
  platform::PointerSystem& System() const;

 private:
  kit::Control* Find(std::wstring_view base) const;
  void Apply();

  PageNames names_;
  kit::Control* root_;
  halvren::mouse::PointerSettings* settings_;
  platform::PointerSystem* system_;
};

}  // namespace mousepage
