// Start-up services of the running system, under Windows (or Wine).
#include "app/Startup.h"
#include "platform/Startup.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(SystemStartup, SkinFolderIsBesideTheProgramWhateverTheCurrentDirectory)
{
    auto services = platform::CreateSystemStartupServices();
    wchar_t module[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    std::wstring programPath = module;
    std::wstring expectedFolder = programPath.substr(0, programPath.find_last_of(L"\\/") + 1);

    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    for (const wchar_t* directory : {L"C:\\", L"C:\\windows"}) {
        ASSERT_TRUE(SetCurrentDirectoryW(directory));
        EXPECT_EQ(app::SkinFolder(services->ProgramFolder()), expectedFolder + L"res\\Skin\\");
    }
    SetCurrentDirectoryW(saved);
}

LRESULT CALLBACK QuietProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(w, m, wp, lp);
}

TEST(SystemStartup, InstanceProbeFindsTheMainWindowClassInAnyLetterCase)
{
    auto services = platform::CreateSystemStartupServices();
    EXPECT_FALSE(services->TopLevelWindowExists(L"HALVREN"));

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = QuietProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Halvren";
    ATOM atom = RegisterClassW(&windowClass);
    ASSERT_NE(atom, 0);
    HWND window = CreateWindowExW(0, L"Halvren", L"another title", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                  100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(services->TopLevelWindowExists(L"HALVREN"));
    EXPECT_TRUE(services->TopLevelWindowExists(L"halvren"));
    DestroyWindow(window);
    UnregisterClassW(L"Halvren", GetModuleHandleW(nullptr));
    EXPECT_FALSE(services->TopLevelWindowExists(L"HALVREN"));
}

}  // namespace
