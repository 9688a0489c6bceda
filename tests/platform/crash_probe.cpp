// Installs the crash handler, tells where the temporary folder is, then faults.
#include "platform/CrashHandler.h"

#include <windows.h>

#include <cstdio>

int main()
{
    platform::InstallCrashHandler(platform::kCrashFlagInstallFilter);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::printf("%ls\n", temp);
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
