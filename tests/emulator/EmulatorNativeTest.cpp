// Native only: the libraries unloaded and loaded again, several threads on one device (run under
// AddressSanitizer and UBSan), and the control tool as a separate program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "emulator/core/Control.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "tests/emulator/EmulatorTestSupport.h"

using namespace halvren::device;
using emutest::Devices;

namespace {

std::string LibraryPath(Family f) {
    return (emutest::LibraryFolder() / (std::string(Info(f).libraryName) + ".so")).string();
}

// A private copy of a device library: a fresh instance of the device with nothing in memory,
// independent of the copy the shared manager keeps open. Each copy gets a file name of its own.
class PrivateLibrary {
public:
    PrivateLibrary(Family f, const std::filesystem::path& folder, int n) {
        const auto copy = folder / ("private-" + std::string(Info(f).tag) + "-" + std::to_string(n) + ".so");
        std::filesystem::copy_file(LibraryPath(f), copy, std::filesystem::copy_options::overwrite_existing);
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~PrivateLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    template <typename Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    bool ok() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

TEST(EmulatorNative, StateOutlivesTheLibraryInstance) {
    emutest::ScopedStateDir dir;
    const auto libs = dir.path() / "libs";
    std::filesystem::create_directories(libs);
    {
        PrivateLibrary velk(Family::Velk, libs, 1);
        ASSERT_TRUE(velk.ok()) << dlerror();
        auto set = velk.Get<fn::Device_Set_CPI_Value_Velk>("Device_Set_CPI_Value_Velk");
        auto setKey = velk.Get<fn::Devcie_Set_Macro_Key_Velk>("Devcie_Set_Macro_Key_Velk");
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set(4, 4321), 0);
        ASSERT_EQ(setKey(2, 3, 2, 1, 0, 6), 0);
    }
    PrivateLibrary again(Family::Velk, libs, 2);
    ASSERT_TRUE(again.ok()) << dlerror();
    auto get = again.Get<fn::Device_Get_CPI_Value_Velk>("Device_Get_CPI_Value_Velk");
    auto getKey = again.Get<fn::Devcie_Get_Macro_Key_Velk>("Devcie_Get_Macro_Key_Velk");
    int32_t value = 0;
    ASSERT_EQ(get(4, &value), 0);
    EXPECT_EQ(value, 4321);
    uint8_t k[4] = {};
    ASSERT_EQ(getKey(2, 3, &k[0], &k[1], &k[2], &k[3]), 0);
    EXPECT_EQ(k[3], 6);
}

TEST(EmulatorNative, AMissingOrDamagedStateFileMeansFactorySettings) {
    emutest::ScopedStateDir dir;
    int32_t count = 0;
    ASSERT_EQ(Devices().Call(&DornEntryPoints::Device_Get_Number_CPI_Dorn, &count), 0);
    const int32_t factory = count;
    ASSERT_EQ(Devices().Call(&DornEntryPoints::Device_Set_Number_CPI_Dorn, factory == 7 ? 6 : 7), 0);
    // A state file of the wrong size (a torn copy from elsewhere) is not taken.
    FILE* f = std::fopen((dir.path() / "Dorn.img").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("short", f);
    std::fclose(f);
    ASSERT_EQ(Devices().Call(&DornEntryPoints::Device_Get_Number_CPI_Dorn, &count), 0);
    EXPECT_EQ(count, factory);
    EXPECT_EQ(Devices().Call(&DornEntryPoints::ReadDeviceData_Dorn), 0);
}

// Several threads at once on one device, as the program's worker and UI threads may be. Each
// thread owns one button of the third profile and one stage, so every final value is known;
// a lost update, a torn image or a data race shows as a wrong value or a sanitizer report.
TEST(EmulatorNative, ConcurrentCallsOnOneDeviceLoseNothing) {
    emutest::ScopedStateDir dir;
    constexpr int kThreads = 6;
    constexpr int kRounds = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    emutest::CallbackProbe probe;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, &emutest::CallbackProbe::Change, &probe), 0);
    // The library takes up this test's state folder at a call, as the program's first read does;
    // presses made before that belong to the folder it had and are not reported.
    int32_t opened = 0;
    ASSERT_EQ(Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &opened), 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int r = 1; r <= kRounds; ++r) {
                if (Devices().Call(&VelkEntryPoints::Devcie_Set_Macro_Key_Velk, 3, t + 1, 2, 0, r, t) != 0) ++failures;
                if (Devices().Call(&VelkEntryPoints::Device_Set_CPI_Value_Velk, t, 1000 * t + r) != 0) ++failures;
                uint8_t a, b, c, d;
                if (Devices().Call(&VelkEntryPoints::Devcie_Get_Macro_Key_Velk, 3, t + 1, &a, &b, &c, &d) != 0 || c != r) {
                    ++failures;
                }
                int32_t status = 0;
                if (Devices().Call(&VelkEntryPoints::ReadDeviceData_Velk, &status) != 0) ++failures;
            }
        });
    }
    // Meanwhile the device's own DPI button is pressed, as the control tool does it.
    std::thread presser([&] {
        halvren::emu::DeviceFiles files(dir.path(), halvren::emu::Family::Velk);
        for (int i = 0; i < 10; ++i) {
            if (!halvren::emu::PressButton(files, halvren::emu::Button::Dpi)) ++failures;
        }
    });
    for (auto& th : threads) th.join();
    presser.join();
    EXPECT_TRUE(emutest::WaitUntil([&] { return probe.Changes() >= 1; }));
    Devices().Call(&VelkEntryPoints::Device_SetCallBack_Velk, nullptr, nullptr);
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        uint8_t a, b, c, d;
        ASSERT_EQ(Devices().Call(&VelkEntryPoints::Devcie_Get_Macro_Key_Velk, 3, t + 1, &a, &b, &c, &d), 0);
        EXPECT_EQ(c, kRounds);
        EXPECT_EQ(d, t);
        int32_t value = 0;
        ASSERT_EQ(Devices().Call(&VelkEntryPoints::Device_Get_CPI_Value_Velk, t, &value), 0);
        EXPECT_EQ(value, 1000 * t + kRounds);
    }
}

// Another process stores the device while this one reads it without the folder lock: every
// read sees one whole image, the old or the new, never a torn or half-written one. The biggest
// image (Brisa_Driver) keeps the window for a torn read wide.
TEST(EmulatorNative, ReadsWhileAnotherProcessStoresSeeWholeImages) {
    emutest::ScopedStateDir dir;
    using halvren::emu::DeviceFiles;
    using halvren::emu::Image;
    const DeviceFiles files(dir.path(), halvren::emu::Family::Brisa_Driver);
    const std::size_t size = halvren::emu::Info(halvren::emu::Family::Brisa_Driver).imageSize;
    const Image first(size, 0x11), second(size, 0x22);
    ASSERT_TRUE(files.Store(first));
    std::atomic<bool> done{false};
    std::atomic<int> storeFailures{0};
    std::thread writer([&] {
        for (int r = 0; r < 400; ++r) {
            if (!files.Store(r % 2 == 0 ? second : first)) ++storeFailures;
        }
        done = true;
    });
    int reads = 0, torn = 0;
    while (!done || reads < 50) {
        const Image seen = files.Load();
        if (seen != first && seen != second) ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(storeFailures.load(), 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(files.Load(), first);
}

// ---- the control tool ---------------------------------------------------------------------

int RunTool(const std::string& args, std::string* out = nullptr) {
    const std::string tool = (emutest::LibraryFolder() / "norvela-emu").string();
    const std::string command = "\"" + tool + "\" " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[512];
    std::string text;
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
    const int status = pclose(pipe);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EmulatorTool, WrongArgumentsGiveTheUsageAndAFailure) {
    emutest::ScopedStateDir dir;
    const char* wrong[] = {"", "frobnicate", "press", "press Velk", "press Velk wheel", "press Mouse dpi",
                           "press Tarn dpi", "unplug", "variant Dorn strip", "show Velk extra", "--dir"};
    for (const char* args : wrong) {
        std::string out;
        EXPECT_NE(RunTool(args, &out), 0) << args;
        EXPECT_FALSE(out.empty()) << args;
    }
    std::string out;
    ASSERT_EQ(RunTool("bogus", &out), 2);
    EXPECT_NE(out.find("usage: norvela-emu"), std::string::npos);
}

TEST(EmulatorTool, PlugPressCorruptAndShowReachTheLibraries) {
    emutest::ScopedStateDir dir;
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::InitMCUDevice_Quill, kCommonVendorId, kMouseProductId, 1), 0);
    ASSERT_EQ(RunTool("unplug quill"), 0);
    EXPECT_NE(Devices().Call(&QuillEntryPoints::InitMCUDevice_Quill, kCommonVendorId, kMouseProductId, 1), 0);
    std::string out;
    ASSERT_EQ(RunTool("list", &out), 0);
    EXPECT_NE(out.find("Quill         unplugged"), std::string::npos) << out;
    EXPECT_NE(RunTool("press Quill dpi"), 0) << "an unplugged mouse cannot be pressed";
    ASSERT_EQ(RunTool("plug Quill"), 0);
    EXPECT_EQ(Devices().Call(&QuillEntryPoints::InitMCUDevice_Quill, kCommonVendorId, kMouseProductId, 1), 0);

    emutest::CallbackProbe probe;
    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_SetCallBack_Quill, &emutest::CallbackProbe::Change, &probe), 0);
    ASSERT_EQ(RunTool("press Quill profile"), 0);
    EXPECT_TRUE(emutest::WaitUntil([&] { return probe.Changes() == 1; }));
    Devices().Call(&QuillEntryPoints::Device_SetCallBack_Quill, nullptr, nullptr);

    ASSERT_EQ(RunTool("corrupt Quill"), 0);
    EXPECT_EQ(Devices().Call(&QuillEntryPoints::ReadDeviceData_Quill), kUnusableConfiguration);
    ASSERT_EQ(RunTool("factory Quill"), 0);
    EXPECT_EQ(Devices().Call(&QuillEntryPoints::ReadDeviceData_Quill), 0);

    ASSERT_EQ(Devices().Call(&QuillEntryPoints::Device_Set_CPI_Value_Quill, 0, 4242), 0);
    ASSERT_EQ(RunTool("show quill", &out), 0);
    EXPECT_NE(out.find("stage 1: step 4242"), std::string::npos) << out;
    EXPECT_NE(out.find("Macros: 2"), std::string::npos) << out;
}

}  // namespace

// ---- the state folder's lock, the library's thread and the Brisa working copy, driven directly
// through the device host of this process.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "emulator/core/DeviceHost.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "platform/DeviceNotifications.h"

namespace {

namespace emu = halvren::emu;
namespace fs = std::filesystem;

fs::path LockOf(const fs::path& dir, emu::Family family) { return dir / (std::string(emu::Info(family).tag) + ".lock"); }

TEST(EmulatorLock, ALiveHoldersLockIsNeverBrokenAndOnlyItsHolderRemovesIt) {
    emutest::ScopedStateDir dir;
    const emu::DeviceFiles holder(dir.path(), emu::Family::Velk);
    emu::DeviceFiles other(dir.path(), emu::Family::Velk);
    other.SetLockWait(std::chrono::milliseconds(300));
    ASSERT_TRUE(holder.Lock());
    // Held for long (a slow call of a live program): its age says nothing about its holder.
    fs::last_write_time(LockOf(dir.path(), emu::Family::Velk), fs::file_time_type::clock::now() - std::chrono::seconds(60));
    EXPECT_FALSE(other.Lock());
    other.Unlock();  // not its lock
    EXPECT_TRUE(fs::exists(LockOf(dir.path(), emu::Family::Velk)));
    holder.Unlock();
    EXPECT_FALSE(fs::exists(LockOf(dir.path(), emu::Family::Velk)));
    EXPECT_TRUE(other.Lock());
    other.Unlock();
}

TEST(EmulatorLock, ALockWhoseHolderEndedIsBrokenAtOnce) {
    emutest::ScopedStateDir dir;
    // A holder that ended without letting go: its lock names a process that is gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const fs::path lock = LockOf(dir.path(), emu::Family::Dorn);
    ASSERT_TRUE(fs::create_directory(lock));
    std::ofstream(lock / "owner") << child << " 1-1\n";
    emu::DeviceFiles files(dir.path(), emu::Family::Dorn);
    // Far less than the few seconds after which a lock that names nobody is broken.
    files.SetLockWait(std::chrono::milliseconds(1000));
    EXPECT_TRUE(files.Lock());
    files.Unlock();
    EXPECT_FALSE(fs::exists(lock));
}

// Two writers of one file at once (a library counting down a fault and the control tool changing
// the faults, or a dropped device and an unplug): each write lands whole, and none fails because
// the other took its file away.
TEST(EmulatorStateFolder, TwoWritersOfOneFileAtOnceBothSucceed) {
    emutest::ScopedStateDir dir;
    const fs::path path = dir.path() / "Velk.faults";
    const std::vector<std::uint8_t> first(64, 'a'), second(96, 'b');
    std::atomic<int> failures{0};
    auto write = [&](const std::vector<std::uint8_t>* bytes) {
        for (int r = 0; r < 400; ++r) {
            if (!emu::WriteFileAtomically(path, *bytes)) ++failures;
        }
    };
    std::thread one(write, &first);
    std::thread other(write, &second);
    one.join();
    other.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<std::uint8_t> left;
    ASSERT_TRUE(emu::ReadFileBytes(path, left));
    EXPECT_TRUE(left == first || left == second);
    // Nothing is left beside the file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Velk.faults"});
}

// The faults cleared (by a test or the control tool) while a library counts one of them down: the
// library's count never writes back what was cleared.
TEST(EmulatorFaults, ClearedWhileALibraryCountsThemDownTheyStayCleared) {
    emutest::ScopedStateDir dir;
    const emu::DeviceFiles files(dir.path(), emu::Family::Velk);
    for (int round = 0; round < 20; ++round) {
        emu::FaultSet faults;
        faults.fails.push_back({"Device_Get_Report_Rate_Velk", -1, 1000000});
        faults.hangRestart = true;
        ASSERT_TRUE(emu::StoreFaults(files, faults));
        emu::FaultInjector injector;
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        std::thread library([&] {
            while (!stop) {
                // Each call looks at the folder with files of its own, as the device host does.
                const emu::DeviceFiles own(dir.path(), emu::Family::Velk);
                injector.Enter(own, "Device_Get_Report_Rate_Velk");
                ++calls;
            }
        });
        auto callsPass = [&](int n) {
            while (calls.load() < n) std::this_thread::yield();
        };
        callsPass(3);
        const bool cleared = emu::StoreFaults(files, {});
        callsPass(calls.load() + 3);  // the library goes on after the clear
        stop = true;
        library.join();
        ASSERT_TRUE(cleared);
        ASSERT_TRUE(emu::LoadFaults(files).Empty()) << "round " << round << ": the cleared faults came back";
    }
}

// The device's own press, made while the working copy's commit holds the folder lock.
std::atomic<int> g_pressesUnderLock{0};
void PressUnderLock(const emu::DeviceFiles& files) {
    if (files.family() != emu::Family::Brisa) return;
    emu::Image im = files.Load();
    const int count = std::clamp(static_cast<int>(im[emu::brisa::kCpiCount]), 1, emu::kStages);
    im[emu::brisa::kCpiCurrent] = static_cast<std::uint8_t>((im[emu::brisa::kCpiCurrent] + 1) % count);
    emu::Seal(files.family(), im);
    ASSERT_TRUE(files.Store(im));
    ASSERT_TRUE(files.AddPress());
    ++g_pressesUnderLock;
}

TEST(EmulatorWorkingCopy, APressOfTheDevicesButtonDuringACommitIsKept) {
    emutest::ScopedStateDir dir;
    emu::DeviceHost host(emu::Family::Brisa);
    ASSERT_EQ(host.LoadWorking(), emu::kOk);
    const emu::DeviceFiles files(dir.path(), emu::Family::Brisa);
    const emu::Image before = files.Load();
    const int count = std::clamp(static_cast<int>(before[emu::brisa::kCpiCount]), 1, emu::kStages);
    g_pressesUnderLock = 0;
    emu::SetLockTakenHook(&PressUnderLock);
    const int committed = host.CommitWorking(0, before.size());
    emu::SetLockTakenHook(nullptr);
    ASSERT_EQ(committed, emu::kOk);
    ASSERT_GE(g_pressesUnderLock.load(), 1);
    EXPECT_EQ(files.Load()[emu::brisa::kCpiCurrent], (before[emu::brisa::kCpiCurrent] + g_pressesUnderLock.load()) % count)
        << "every press made while the commit ran stays on the device";
}

// The removals the fake notification source hands to a registered window.
struct HeardEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uintptr_t> events;
    bool WaitFor(std::uintptr_t event) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
};

TEST(EmulatorLibraryThread, AnUnplugBeforeTheThreadsFirstLookIsAnnounced) {
    emutest::ScopedStateDir dir;
    // The thread's first look comes a second after it starts.
    emutest::SetEnv("NORVELA_EMULATOR_POLL_MS", "1000");
    HeardEvents heard;
    int window = 0;
    platform::SetFakeDeviceEventSink([&heard](void*, std::uintptr_t event, std::intptr_t) {
        std::lock_guard<std::mutex> lock(heard.mutex);
        heard.events.push_back(event);
        heard.changed.notify_all();
    });
    ASSERT_NE(platform::RegisterHidNotifications(&window), nullptr);
    {
        emu::DeviceHost host(emu::Family::Quill);
        ASSERT_FALSE(host.Enter("InitMCUDevice_Quill").has_value());  // the library's thread starts
        ASSERT_TRUE(emu::DeviceFiles(dir.path(), emu::Family::Quill).SetPlugged(false));
        EXPECT_TRUE(heard.WaitFor(platform::kDeviceRemoveComplete));
    }
    platform::SetFakeDeviceEventSink(nullptr);
    emutest::SetEnv("NORVELA_EMULATOR_POLL_MS", "20");
}

}  // namespace
