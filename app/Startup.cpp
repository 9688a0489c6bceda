#include "app/Startup.h"

namespace app {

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

    services.ComInitialize();
    services.OleInitialize();
    services.ComModuleInit();
    // The second initialisation is the one whose failure ends start-up.
    if (!services.ComInitialize())
        return 0;

    platform::MainWindowSpec spec;
    spec.className = kMainWindowClass;
    spec.title = kMainWindowTitle;
    spec.x = 0;
    spec.y = 0;
    spec.width = kMainWindowWidth;
    spec.height = kMainWindowHeight;
    if (!services.CreateMainWindow(spec))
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
