#include "mouse/pages/CDialogMouseDornSetting.h"

#include "mouse/ProfileFiles.h"

namespace {

mousepage::MousePageSpec DornSpec() {
  mousepage::MousePageSpec spec;
  spec.family = halvren::device::Family::Dorn;
  spec.rootName = L"device_Mouse_Dorn_page";
  // One restore command: the reset buttons choose the image.
  spec.commands.restoreProfile = {9, 9, 9};
  spec.tabs = {-1, 3, 4};
  spec.lightingOptions = {L"result_LED_mode_off",         L"result_LED_mode_Random",
                          L"result_LED_mode_Breath_in_turn", L"result_LED_mode_Fixed_Color",
                          L"result_LED_mode_Mixed_Color", L"result_LED_mode_DPI_Color"};
  spec.resetButton = L"reset_data%d";
  spec.resetNumberTrails = false;
  return spec;
}

}  // namespace

CDialogMouseDornSetting::CDialogMouseDornSetting(app::MainFrame* frame)
    : mousepage::MouseSettingPage(frame, DornSpec()) {}

void CDialogMouseDornSetting::OnResetButton(int n) {
  state_.imagePath = halvren::mouse::DefaultImagePath(halvren::device::Family::Dorn, ProgramFolder(), n - 1);
  PostCommand(Spec().commands.restoreProfile[0]);
}
