#include "keyboard/CDialogKeySetting.h"

CDialogKeySetting::CDialogKeySetting(app::MainFrame* frame)
    : app::DevicePage(frame, halvren::device::Family::Tarn, L"device_keyboard_page") {}
