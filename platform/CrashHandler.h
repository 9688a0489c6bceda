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

// The dump path written into a fixed buffer ahead of any crash, because the crash filter must not
// allocate (after a heap corruption it could not). An empty string when there is none.
void PrepareCrashDumpPath(const std::wstring& tempFolder, wchar_t* buffer, size_t bufferChars);

}  // namespace platform
