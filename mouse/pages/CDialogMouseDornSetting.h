// The configuration page of the Dorn family: the shared mouse page with Dorn's description (its
// six lighting effects, lighting on tab 3 and recoil presets on tab 4, reset buttons that name a
// default image). The device has no reset callback: after a restarting command the page stays
// disabled until the device arrives again and has been read anew.
#pragma once

#include "mouse/pages/MouseSettingPage.h"

class CDialogMouseDornSetting : public mousepage::MouseSettingPage {
 public:
  explicit CDialogMouseDornSetting(app::MainFrame* frame);
  bool RestartEndsWithArrival() const override { return true; }

 protected:
  // imagePath = default image n beside the program, then the restore of that image.
  void OnResetButton(int n) override;
};
