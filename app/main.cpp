// Process entry of Halvren.exe (a GUI-subsystem program; the command line is not used).
#include "app/Startup.h"

int main()
{
    auto services = platform::CreateSystemStartupServices();
    return app::RunApplication(*services);
}
