#include "mouse/pages/CDialogMouseBrisaSetting.h"

CDialogMouseBrisaSetting::CDialogMouseBrisaSetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Brisa, L"device_Mouse_Brisa_page") {}
