#pragma once
// Crash dump: on an unhandled fault the process writes a minidump into the temporary folder.

#include <string>

namespace platform {

inline constexpr wchar_t kCrashDumpFileName[] = L"Norvela_Velk.dmp";
inline constexpr unsigned kCrashFlagInstallFilter = 1;

// Stores the flags; with bit 0 set, installs the crash filter as the unhandled-exception filter.
void InstallCrashHandler(unsigned flags);

// The dump path for a temporary folder (which ends with a separator), or an empty string when
// the folder is unknown or the whole path would not fit in a buffer of bufferChars characters.
std::wstring CrashDumpPath(const std::wstring& tempFolder, size_t bufferChars = 260);

}  // namespace platform
