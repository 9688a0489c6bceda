/*
 * Runs the whole process through the StartupServices calls the caller supplies. The order is:
 * instance probe, crash handler, skin folder, rich edit, COM and OLE, main window, message loop,
 * then the releases. Every early exit returns 0, as the normal end does.
 */
#include "app/Startup.h"

namespace app {

// For "C:\App" the result is "C:\App\res\Skin\"; a trailing separator is kept as it is; an empty
// folder gives the relative "res\Skin\".
std::wstring SkinFolder(const std::wstring& programFolder)
{
    std::wstring folder = programFolder;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder + L"res\\Skin\\";
}

int RunApplication(platform::StartupServices& services)
{
    // Another copy already shows its window: leave quietly, without bringing it forward.
    if (services.TopLevelWindowExists(kInstanceProbeClass))
        return 0;

    services.InstallCrashHandler(kCrashHandlerInstallFilter);
    services.SetUiResourceFolder(SkinFolder(services.ProgramFolder()));
    services.LoadRichEdit();

    // The result of this first initialisation is ignored.
    services.ComInitialize();
    services.OleInitialize();
    services.ComModuleInit();
    // The second initialisation is the one whose failure ends start-up.
    if (!services.ComInitialize())
        return 0;

    platform::MainWindowPlacement placement;
    placement.className = kMainWindowClass;
    placement.title = kMainWindowTitle;
    placement.x = 0;
    placement.y = 0;
    placement.width = kMainWindowWidth;
    placement.height = kMainWindowHeight;
    if (!services.CreateMainWindow(placement))
        return 0;

    services.RunMessageLoop();

    services.ReleaseUiResources();
    services.ComModuleTerm();
    services.OleUninitialize();
    services.ComUninitialize();
    services.FreeRichEdit();
    return 0;
}

}  // namespace app
