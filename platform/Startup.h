#pragma once
// The operating-system services that process start-up uses, in the order it uses them.
// The real implementation calls Windows; tests hand in a recording stand-in.

#include <memory>
#include <string>

namespace platform {

// Where and how the main window is created.
struct MainWindowPlacement {
    std::wstring className;
    std::wstring title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class StartupServices {
public:
    virtual ~StartupServices() = default;

    // True when a top-level window of this class exists (class names compare without case).
    virtual bool TopLevelWindowExists(const std::wstring& className) = 0;
    // Installs the crash handler: bit 0 of the flags installs the unhandled-exception filter.
    virtual void InstallCrashHandler(unsigned flags) = 0;
    // The folder of the running executable, ending with a path separator.
    virtual std::wstring ProgramFolder() = 0;
    // Hands the UI kit the instance and the folder its layouts, images and languages come from.
    virtual void SetUiResourceFolder(const std::wstring& folder) = 0;
    // Loads the rich-edit library; its absence is not an error.
    virtual void LoadRichEdit() = 0;
    virtual void FreeRichEdit() = 0;
    // COM and OLE. Each returns false when the call reports failure.
    virtual bool ComInitialize() = 0;
    virtual bool OleInitialize() = 0;
    virtual void ComModuleInit() = 0;
    virtual void ComModuleTerm() = 0;
    virtual void OleUninitialize() = 0;
    virtual void ComUninitialize() = 0;
    // Creates the main window object and its window; false when the object cannot be created.
    virtual bool CreateMainWindow(const MainWindowPlacement& placement) = 0;
    // Runs the message loop until the quit message.
    virtual void RunMessageLoop() = 0;
    // Releases the UI kit's global resources.
    virtual void ReleaseUiResources() = 0;
};

// The services of the running system (Windows build only).
std::unique_ptr<StartupServices> CreateSystemStartupServices();

}  // namespace platform
