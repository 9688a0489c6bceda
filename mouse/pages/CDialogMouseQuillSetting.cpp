#include "mouse/pages/CDialogMouseQuillSetting.h"

CDialogMouseQuillSetting::CDialogMouseQuillSetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Quill, L"device_Mouse_Quill_page") {}
