// The program as it ships: the six page classes for the main layout, the hooks into the mouse
// model, and the start-up services that build the kit's main window.
#pragma once

#include <memory>

#include "app/MainFrame.h"
#include "kit/Backend.h"
#include "platform/Startup.h"

namespace app {

// Makes CDialogKeySetting, CDialogMouseBrisaSetting, ... for the page elements of the layout.
DevicePage* CreateProgramPage(Family family, MainFrame* frame);

// The main window's options of the shipped program (pages, pointer settings, Velk restarts).
MainFrameOptions ProgramFrameOptions();

// Start-up services whose window, loop and resources are the kit's; the operating-system calls
// (single instance, crash handler, COM, rich edit) go to `system`.
std::unique_ptr<platform::StartupServices> CreateKitStartupServices(platform::StartupServices& system,
                                                                  kit::Backend& backend);

}  // namespace app
