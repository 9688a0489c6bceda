// The configuration page of the Tarn keyboard.
//
// The shared part (connected flag, listening, read and connection-error notifications, the
// connect and command shapes) is app::DevicePage; this class adds the family's model, read
// sequence, commands and view through the DevicePage hooks.
#pragma once

#include "app/DevicePage.h"

class CDialogKeySetting : public app::DevicePage {
 public:
  explicit CDialogKeySetting(app::MainFrame* frame);
};
