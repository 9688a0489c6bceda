#include "mouse/pages/CDialogMouseDornSetting.h"

CDialogMouseDornSetting::CDialogMouseDornSetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Dorn, L"device_Mouse_Dorn_page") {}
