// The control tool as a separate process acting on devices that this process has loaded
// (both builds: under Wine the tool is dist/norvela-emu.exe).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "device/DeviceIds.h"
#include "tests/emulator/EmulatorTestSupport.h"

using namespace halvren::device;
using emutest::Devices;

namespace {

// Runs the tool on this test's state folder with its output thrown away, and returns its exit
// code.
int RunTool(const std::filesystem::path& stateDir, const std::string& args) {
#ifdef _WIN32
    const std::string tool = (emutest::LibraryFolder() / "norvela-emu.exe").string();
    // cmd.exe takes the whole line in one more pair of quotes.
    const std::string line = "\"\"" + tool + "\" --dir \"" + stateDir.string() + "\" " + args + " >NUL 2>&1\"";
    return std::system(line.c_str());
#else
    const std::string tool = (emutest::LibraryFolder() / "norvela-emu").string();
    const std::string line = "\"" + tool + "\" --dir \"" + stateDir.string() + "\" " + args + " >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    // On POSIX, std::system returns a wait status. An exit code exists only for a normal exit, so
    // anything else, such as death by a signal, is turned into -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The tool, running in another process, presses the DPI button, and this process's callback must
// fire once with the next stage. It then checks unplug, plug and corrupt in the same way.
TEST(EmulatorToolProcess, PressesAndUnplugsReachALoadedLibrary) {
    emutest::ScopedStateDir dir;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0);
    emutest::CallbackProbe probe;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, &emutest::CallbackProbe::Change, &probe), 0);
    int32_t gear = 0;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Get_Current_CPI_Gear_Velk, &gear), 0);

    ASSERT_EQ(RunTool(dir.path(), "press Velk dpi"), 0);
    const bool called = emutest::WaitUntil([&] { return probe.Changes() == 1; });
    // The callback is cleared before the ASSERT so that a failure cannot leave the library holding
    // a pointer to the local probe.
    Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, nullptr, nullptr);
    ASSERT_TRUE(called);
    {
        std::lock_guard<std::mutex> g(probe.mutex);
        EXPECT_EQ(probe.lastStage, gear + 1);
    }

    ASSERT_EQ(RunTool(dir.path(), "unplug Velk"), 0);
    EXPECT_NE(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0);
    ASSERT_EQ(RunTool(dir.path(), "plug Velk"), 0);
    EXPECT_EQ(Devices().Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1), 0);

    ASSERT_EQ(RunTool(dir.path(), "corrupt Velk"), 0);
    int32_t status = -1;
    // After "corrupt", a read of the device reports kUnusableConfiguration instead of failing in
    // some other way.
    EXPECT_EQ(Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &status), kUnusableConfiguration);
    // An unknown button name must make the tool exit with status 2, which sets it apart from a
    // command that succeeds.
    EXPECT_EQ(RunTool(dir.path(), "press Velk nothing"), 2);
}

}  // namespace
