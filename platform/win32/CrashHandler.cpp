#include "platform/CrashHandler.h"

#include <windows.h>
#include <dbghelp.h>

namespace platform {
namespace {

unsigned g_crashFlags = 0;
// Remembered, never called: the dump is the last thing the process does.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

// Prepared when the handler is installed: the filter allocates nothing.
wchar_t g_dumpPath[MAX_PATH] = {};

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exceptionPointers)
{
    if (g_dumpPath[0] == L'\0')
        return EXCEPTION_EXECUTE_HANDLER;

    HANDLE file = CreateFileW(g_dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return EXCEPTION_EXECUTE_HANDLER;

    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exceptionPointers;
    info.ClientPointers = TRUE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info,
                      nullptr, nullptr);
    CloseHandle(file);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashHandler(unsigned flags)
{
    g_crashFlags = flags;
    if (!(g_crashFlags & kCrashFlagInstallFilter))
        return;
    // The temporary folder as it is now, into a buffer of 260 characters.
    wchar_t tempFolder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, tempFolder);
    g_dumpPath[0] = L'\0';
    if (length != 0 && length < MAX_PATH)
        PrepareCrashDumpPath(std::wstring(tempFolder, length), g_dumpPath, MAX_PATH);
    g_previousFilter = SetUnhandledExceptionFilter(CrashFilter);
}

}  // namespace platform
