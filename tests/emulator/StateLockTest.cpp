// The state folder's lock as two processes meet it: a waiter looks at the holder's name while the
// holder lets go. On Windows a file open in another process cannot be removed for that moment.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "emulator/core/StateFolder.h"
#include "tests/emulator/EmulatorTestSupport.h"

namespace {

namespace emu = halvren::emu;
namespace fs = std::filesystem;

fs::path LockFolderOf(const fs::path& dir, emu::Family family) {
    return dir / (std::string(emu::Info(family).tag) + ".lock");
}

TEST(EmulatorStateLock, ALockIsLetGoWhileAWaiterHasItsNameOpen) {
    for (emu::Family family : {emu::Family::Velk, emu::Family::Tarn}) {
        emutest::ScopedStateDir dir;
        const emu::DeviceFiles holder(dir.path(), family);
        ASSERT_TRUE(holder.Lock());
        const fs::path lock = LockFolderOf(dir.path(), family);
        // A waiter reading the holder's name, as another process's Lock does while it waits.
        auto reading = std::make_unique<std::ifstream>(lock / "owner", std::ios::binary);
        ASSERT_TRUE(*reading);
        std::thread waiter([&reading] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reading.reset();
        });
        holder.Unlock();
        waiter.join();
        EXPECT_FALSE(fs::exists(lock)) << "the holder's lock stays behind it";
        emu::DeviceFiles next(dir.path(), family);
        next.SetLockWait(std::chrono::milliseconds(300));
        EXPECT_TRUE(next.Lock()) << "the next caller is shut out";
        next.Unlock();
    }
}

TEST(EmulatorStateLock, UnlockLeavesALockThatAnotherHolderHasTaken) {
    emutest::ScopedStateDir dir;
    const emu::DeviceFiles first(dir.path(), emu::Family::Dorn);
    ASSERT_TRUE(first.Lock());
    const fs::path lock = LockFolderOf(dir.path(), emu::Family::Dorn);
    // Broken and taken by someone else meanwhile: its name is no longer the first holder's.
    std::ofstream(lock / "owner", std::ios::binary | std::ios::trunc) << "1 someone-else\n";
    first.Unlock();
    EXPECT_TRUE(fs::exists(lock / "owner"));
}

}  // namespace
