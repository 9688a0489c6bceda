/*
 * Describes the Dorn page for the shared mouse page and handles its reset buttons. A press puts
 * the path of a default image beside the program into the page state, then posts the single
 * restore command.
 */
#include "mouse/pages/CDialogMouseDornSetting.h"

#include "mouse/ProfileFiles.h"

namespace {

mousepage::MousePageDescription DornDescription() {
  mousepage::MousePageDescription description;
  description.family = halvren::device::Family::Dorn;
  description.rootName = L"device_Mouse_Dorn_page";
  // One restore command: the reset buttons choose the image.
  description.commands.restoreProfile = {9, 9, 9};
  description.tabs = {-1, 3, 4};
  description.lightingOptions = {L"result_LED_mode_off",         L"result_LED_mode_Random",
                          L"result_LED_mode_Breath_in_turn", L"result_LED_mode_Fixed_Color",
                          L"result_LED_mode_Mixed_Color", L"result_LED_mode_DPI_Color"};
  // Buttons named by this pattern are numbered in place of %d, with no trailing number.
  description.resetButton = L"reset_data%d";
  description.resetNumberTrails = false;
  return description;
}

}  // namespace

CDialogMouseDornSetting::CDialogMouseDornSetting(app::MainFrame* frame)
    : mousepage::MouseSettingPage(frame, DornDescription()) {}

void CDialogMouseDornSetting::OnResetButton(int n) {
  // Button n picks default image n - 1, so button 1 picks image 0.
  state_.imagePath = halvren::mouse::DefaultImagePath(halvren::device::Family::Dorn, ProgramFolder(), n - 1);
  // The image path is set before the command is posted, since it is what the restore uses.
  PostCommand(Description().commands.restoreProfile[0]);
}
