#pragma once

#include "platform/Startup.h"

namespace app {

// Window class of the main window; the single-instance test looks for it in upper case, which
// finds it because window-class names compare without case.
inline constexpr wchar_t kMainWindowClass[] = L"Halvren";
inline constexpr wchar_t kInstanceProbeClass[] = L"HALVREN";
inline constexpr wchar_t kMainWindowTitle[] = L"Halvren";
inline constexpr int kMainWindowWidth = 1310;
inline constexpr int kMainWindowHeight = 749;
inline constexpr unsigned kCrashHandlerInstallFilter = 1;

// The skin folder: the program's folder followed by "res\Skin\".
std::wstring SkinFolder(const std::wstring& programFolder);

// The whole life of the process, from the single-instance test to the last release.
// Always returns 0, the process exit code.
int RunApplication(platform::StartupServices& services);

}  // namespace app
