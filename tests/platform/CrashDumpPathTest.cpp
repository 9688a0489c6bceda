#include "platform/CrashHandler.h"

#include <gtest/gtest.h>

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
