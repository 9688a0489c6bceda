#include "platform/CrashHandler.h"

#include <windows.h>
#include <dbghelp.h>

namespace platform {
namespace {

unsigned g_crashFlags = 0;
// Remembered, never called: the dump is the last thing the process does.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exceptionPointers)
{
    wchar_t tempFolder[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, tempFolder);
    if (length == 0 || length >= MAX_PATH)
        return EXCEPTION_EXECUTE_HANDLER;

    std::wstring path = CrashDumpPath(std::wstring(tempFolder, length), MAX_PATH);
    if (path.empty())
        return EXCEPTION_EXECUTE_HANDLER;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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
    if (g_crashFlags & kCrashFlagInstallFilter)
        g_previousFilter = SetUnhandledExceptionFilter(CrashFilter);
}

}  // namespace platform
