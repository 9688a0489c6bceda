// The configuration page of the Quill family: the shared mouse page with Quill's description (two
// profiles, lighting codes from the layout, lighting on tab 3 and recoil presets on tab 4, no
// seven-preset flag) and what only Quill has: the button press modes with the combination-key
// groups (eight check boxes) and the random delay time of the macro tab. The device has no reset
// callback: after a restarting command the page stays disabled until the device arrives again and
// has been read anew.
#pragma once

#include "mouse/QuillPressModes.h"
#include "mouse/pages/MouseSettingPage.h"

class CDialogMouseQuillSetting : public mousepage::MouseSettingPage {
 public:
  explicit CDialogMouseQuillSetting(app::MainFrame* frame);
  bool RestartEndsWithArrival() const override { return true; }

  // The press-mode check boxes as the page shows them.
  halvren::mouse::PressModeBoxes ShownPressModes() const;

 protected:
  void ShowModel() override;
  void OnPageNotify(kit::Notification& msg) override;
  void PrepareCommand(int code) override;
  void AdoptCommand(const app::CommandResult& result) override;

 private:
  // Checks the boxes the model calls for; clears none.
  void ShowPressModes();
  void ShowRandomTime();
  void SetBoxes(const halvren::mouse::PressModeBoxes& boxes);
};
