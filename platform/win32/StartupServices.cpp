#include "platform/CrashHandler.h"
#include "platform/Startup.h"

#include <windows.h>
#include <ole2.h>
#include <objbase.h>

namespace platform {
namespace {

class SystemStartupServices final : public StartupServices {
public:
    bool TopLevelWindowExists(const std::wstring& className) override
    {
        return FindWindowW(className.c_str(), nullptr) != nullptr;
    }

    void InstallCrashHandler(unsigned flags) override { platform::InstallCrashHandler(flags); }

    std::wstring ProgramFolder() override
    {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0)
                return {};
            if (length < path.size()) {
                path.resize(length);
                break;
            }
            path.resize(path.size() * 2);
        }
        size_t slash = path.find_last_of(L"\\/");
        return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }

    void SetUiResourceFolder(const std::wstring& folder) override { resourceFolder_ = folder; }

    void LoadRichEdit() override { richEdit_ = LoadLibraryW(L"Riched20.dll"); }

    void FreeRichEdit() override
    {
        if (richEdit_)
            FreeLibrary(richEdit_);
        richEdit_ = nullptr;
    }

    bool ComInitialize() override { return SUCCEEDED(CoInitialize(nullptr)); }
    bool OleInitialize() override { return SUCCEEDED(::OleInitialize(nullptr)); }
    // The kit needs no module object; the calls keep their place in the sequence.
    void ComModuleInit() override {}
    void ComModuleTerm() override {}
    void OleUninitialize() override { ::OleUninitialize(); }
    void ComUninitialize() override { CoUninitialize(); }

    // The window, its message loop and the UI resources belong to the UI kit: the program wraps
    // these services with the kit's (app/program), which provides those three.
    bool CreateMainWindow(const MainWindowPlacement&) override { return false; }
    void RunMessageLoop() override {}
    void ReleaseUiResources() override {}

private:
    HMODULE richEdit_ = nullptr;
    std::wstring resourceFolder_;
};

}  // namespace

std::unique_ptr<StartupServices> CreateSystemStartupServices()
{
    return std::make_unique<SystemStartupServices>();
}

}  // namespace platform
