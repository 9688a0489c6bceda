#include "app/Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every start-up service call in order; each answer can be chosen by the test.
class RecordingServices final : public platform::StartupServices {
public:
    bool otherInstance = false;
    int failComInitializeCall = 0;  // 1-based number of the CoInitialize call that fails; 0 none
    bool windowCreated = true;
    std::wstring programFolder = L"C:\\Games\\Halvren\\";

    std::vector<std::string> calls;
    std::wstring probedClass;
    unsigned crashFlags = 0;
    std::wstring resourceFolder;
    platform::MainWindowPlacement window;

    bool TopLevelWindowExists(const std::wstring& className) override
    {
        calls.push_back("find-window");
        probedClass = className;
        return otherInstance;
    }
    void InstallCrashHandler(unsigned flags) override
    {
        calls.push_back("crash-handler");
        crashFlags = flags;
    }
    std::wstring ProgramFolder() override { return programFolder; }
    void SetUiResourceFolder(const std::wstring& folder) override
    {
        calls.push_back("resource-folder");
        resourceFolder = folder;
    }
    void LoadRichEdit() override { calls.push_back("load-richedit"); }
    void FreeRichEdit() override { calls.push_back("free-richedit"); }
    bool ComInitialize() override
    {
        calls.push_back("co-initialize");
        ++comInitializeCalls_;
        return comInitializeCalls_ != failComInitializeCall;
    }
    bool OleInitialize() override
    {
        calls.push_back("ole-initialize");
        return true;
    }
    void ComModuleInit() override { calls.push_back("module-init"); }
    void ComModuleTerm() override { calls.push_back("module-term"); }
    void OleUninitialize() override { calls.push_back("ole-uninitialize"); }
    void ComUninitialize() override { calls.push_back("co-uninitialize"); }
    bool CreateMainWindow(const platform::MainWindowPlacement& placement) override
    {
        calls.push_back("create-window");
        window = placement;
        return windowCreated;
    }
    void RunMessageLoop() override { calls.push_back("message-loop"); }
    void ReleaseUiResources() override { calls.push_back("release-ui"); }

private:
    int comInitializeCalls_ = 0;
};

TEST(Startup, RunsEveryStepInOrderAndShutsDownInReverse)
{
    RecordingServices services;
    EXPECT_EQ(app::RunApplication(services), 0);
    const std::vector<std::string> expected = {
        "find-window",   "crash-handler", "resource-folder", "load-richedit",   "co-initialize",
        "ole-initialize", "module-init",  "co-initialize",   "create-window",   "message-loop",
        "release-ui",    "module-term",   "ole-uninitialize", "co-uninitialize", "free-richedit"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_EQ(services.probedClass, L"HALVREN");
    EXPECT_EQ(services.crashFlags, 1u);
    EXPECT_EQ(services.resourceFolder, L"C:\\Games\\Halvren\\res\\Skin\\");
}

TEST(Startup, MainWindowHasTheProgramsClassTitleAndSize)
{
    RecordingServices services;
    app::RunApplication(services);
    EXPECT_EQ(services.window.className, L"Halvren");
    EXPECT_EQ(services.window.title, L"Halvren");
    EXPECT_EQ(services.window.x, 0);
    EXPECT_EQ(services.window.y, 0);
    EXPECT_EQ(services.window.width, 1310);
    EXPECT_EQ(services.window.height, 749);
}

struct EarlyExitCase {
    const char* name;
    bool otherInstance;
    int failingComCall;
    bool windowCreated;
    std::vector<std::string> expectedCalls;
};

class StartupEarlyExit : public ::testing::TestWithParam<EarlyExitCase> {};

TEST_P(StartupEarlyExit, EndsSilentlyWithCodeZero)
{
    const EarlyExitCase& c = GetParam();
    RecordingServices services;
    services.otherInstance = c.otherInstance;
    services.failComInitializeCall = c.failingComCall;
    services.windowCreated = c.windowCreated;
    EXPECT_EQ(app::RunApplication(services), 0);
    EXPECT_EQ(services.calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupEarlyExit,
    ::testing::Values(
        EarlyExitCase{"SecondInstance", true, 0, true, {"find-window"}},
        // Only the second CoInitialize decides; a failing first one is carried on past.
        EarlyExitCase{"SecondComInitFails", false, 2, true,
                      {"find-window", "crash-handler", "resource-folder", "load-richedit",
                       "co-initialize", "ole-initialize", "module-init", "co-initialize"}},
        EarlyExitCase{"FirstComInitFailsOnly", false, 1, true,
                      {"find-window", "crash-handler", "resource-folder", "load-richedit",
                       "co-initialize", "ole-initialize", "module-init", "co-initialize",
                       "create-window", "message-loop", "release-ui", "module-term",
                       "ole-uninitialize", "co-uninitialize", "free-richedit"}},
        EarlyExitCase{"WindowNotCreated", false, 0, false,
                      {"find-window", "crash-handler", "resource-folder", "load-richedit",
                       "co-initialize", "ole-initialize", "module-init", "co-initialize",
                       "create-window"}}),
    [](const ::testing::TestParamInfo<EarlyExitCase>& info) { return info.param.name; });

TEST(SkinFolder, IsResSkinBesideTheProgramWithOrWithoutTrailingSeparator)
{
    EXPECT_EQ(app::SkinFolder(L"C:\\Tools\\"), L"C:\\Tools\\res\\Skin\\");
    EXPECT_EQ(app::SkinFolder(L"C:\\Tools"), L"C:\\Tools\\res\\Skin\\");
    EXPECT_EQ(app::SkinFolder(L"Z:/work/dist/"), L"Z:/work/dist/res\\Skin\\");
}

}  // namespace
