// Process entry of Halvren.exe (a GUI-subsystem program; the command line is not used).
#include "app/Startup.h"
#include "app/program/Program.h"
#include "kit/win32/Win32Backend.h"

int main()
{
    auto system = platform::CreateSystemStartupServices();
    auto services = app::CreateKitStartupServices(*system, kit::win32::Win32());
    return app::RunApplication(*services);
}
