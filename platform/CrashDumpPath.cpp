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

}  // namespace platform
