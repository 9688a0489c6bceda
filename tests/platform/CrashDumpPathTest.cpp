#include "platform/CrashHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

TEST(CrashDumpPath, IsTheTemporaryFolderFollowedByTheDumpName)
{
    EXPECT_EQ(platform::CrashDumpPath(L"C:\\Users\\me\\AppData\\Local\\Temp\\"),
              L"C:\\Users\\me\\AppData\\Local\\Temp\\Norvela_Velk.dmp");
}

TEST(CrashDumpPath, NoPathWhenTheFolderIsUnknownOrThePathDoesNotFit)
{
    EXPECT_EQ(platform::CrashDumpPath(L""), L"");
    const std::wstring name = L"Norvela_Velk.dmp";
    // 259 characters plus the terminating zero fill a 260-character buffer exactly.
    std::wstring fits(259 - name.size(), L'a');
    EXPECT_EQ(platform::CrashDumpPath(fits), fits + name);
    std::wstring tooLong(260 - name.size(), L'a');
    EXPECT_EQ(platform::CrashDumpPath(tooLong), L"");
}

}  // namespace

TEST(CrashDumpPath, IsPreparedIntoAFixedBufferOrLeftEmpty)
{
    wchar_t buffer[260];
    std::fill(std::begin(buffer), std::end(buffer), L'x');
    platform::PrepareCrashDumpPath(L"C:\\Temp\\", buffer, 260);
    EXPECT_EQ(std::wstring(buffer), L"C:\\Temp\\Norvela_Velk.dmp");
    // A path that would not fit leaves an empty string, never a cut one.
    platform::PrepareCrashDumpPath(std::wstring(250, L'a') + L"\\", buffer, 260);
    EXPECT_EQ(std::wstring(buffer), L"");
}
