#include "platform/CrashHandler.h"
#include "platform/Startup.h"

#include <windows.h>
#include <ole2.h>
#include <objbase.h>

namespace platform {
namespace {

// The main window until the UI kit's frame takes its place: a plain top-level window of the
// program's class that ends the message loop when it is destroyed.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        HBRUSH background = CreateSolidBrush(RGB(0x16, 0x18, 0x1D));
        FillRect(dc, &area, background);
        DeleteObject(background);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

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

    bool CreateMainWindow(const MainWindowPlacement& placement) override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = placement.className.c_str();
        if (!RegisterClassExW(&windowClass))
            return false;
        HWND window = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_STATICEDGE, placement.className.c_str(),
                                      placement.title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, placement.x,
                                      placement.y, placement.width, placement.height, nullptr, nullptr, instance,
                                      nullptr);
        return window != nullptr;
    }

    void RunMessageLoop() override
    {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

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
