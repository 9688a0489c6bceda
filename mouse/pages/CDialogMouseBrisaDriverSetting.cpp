#include "mouse/pages/CDialogMouseBrisaDriverSetting.h"

CDialogMouseBrisaDriverSetting::CDialogMouseBrisaDriverSetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Brisa_Driver, L"device_Mouse_Brisa_Driver_page") {}
