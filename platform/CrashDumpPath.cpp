/*
 * Builds the crash dump path from the temporary folder and copies it into a fixed buffer ahead of
 * any crash. An unknown folder or an overlong path leaves an empty, terminated string.
 */
#include "platform/CrashHandler.h"

namespace platform {

std::wstring CrashDumpPath(const std::wstring& tempFolder, size_t bufferChars)
{
    if (tempFolder.empty())
        return {};
    std::wstring path = tempFolder + kCrashDumpFileName;
    // The terminating zero must fit as well.
    if (path.size() + 1 > bufferChars)
        return {};
    return path;
}

void PrepareCrashDumpPath(const std::wstring& tempFolder, wchar_t* buffer, size_t bufferChars)
{
    if (buffer == nullptr || bufferChars == 0)
        return;
    const std::wstring path = CrashDumpPath(tempFolder, bufferChars);
    path.copy(buffer, path.size());
    buffer[path.size()] = L'\0';
}

}  // namespace platform
