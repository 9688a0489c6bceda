#include "mouse/pages/CDialogMouseVelkSetting.h"

CDialogMouseVelkSetting::CDialogMouseVelkSetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Velk, L"device_Mouse_Velk_page") {}
