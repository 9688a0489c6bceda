// Shared by the emulated-device tests: a fresh state folder per test, the device libraries
// loaded through the program's library manager, and a wait for callbacks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "device/DLLFunctionManager.h"
#include "tests/support/TestPaths.h"

namespace emutest {

inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    std::wstring n(name, name + std::char_traits<char>::length(name)), v(value.begin(), value.end());
    _wputenv_s(n.c_str(), v.c_str());
#else
    // An empty value counts as unset for the libraries. The variable is never removed: adding it
    // again would move the environment while the libraries' threads read it.
    setenv(name, value.c_str(), 1);
#endif
}

inline std::string GetEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// Where the device libraries are: beside the native test programs, in dist/ for the windows build.
inline std::filesystem::path LibraryFolder() {
#ifdef HALVREN_BIN_DIR
    return HALVREN_BIN_DIR;
#else
    const char* dist = std::getenv("HALVREN_DIST");
    return dist != nullptr ? std::filesystem::path(dist) : std::filesystem::current_path();
#endif
}

// One manager for the whole test program, as in the product.
inline halvren::device::DLLFunctionManager& Devices() {
    static halvren::device::DLLFunctionManager manager(LibraryFolder());
    return manager;
}

// A new, empty state folder: every device in it starts from factory settings, plugged. The
// environment is put back as it was when the folder goes.
class ScopedStateDir {
public:
    explicit ScopedStateDir(long restartMs = 300)
        : oldDir_(GetEnv("NORVELA_EMULATOR_DIR")),
          oldRestart_(GetEnv("NORVELA_EMULATOR_RESTART_MS")),
          oldPoll_(GetEnv("NORVELA_EMULATOR_POLL_MS")) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / "halvren-emulator-tests" /
               ("run-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        SetEnv("NORVELA_EMULATOR_DIR", dir_.string());
        SetEnv("NORVELA_EMULATOR_RESTART_MS", std::to_string(restartMs));
        SetEnv("NORVELA_EMULATOR_POLL_MS", "20");
    }
    ~ScopedStateDir() {
        SetEnv("NORVELA_EMULATOR_DIR", oldDir_);
        SetEnv("NORVELA_EMULATOR_RESTART_MS", oldRestart_);
        SetEnv("NORVELA_EMULATOR_POLL_MS", oldPoll_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScopedStateDir(const ScopedStateDir&) = delete;
    ScopedStateDir& operator=(const ScopedStateDir&) = delete;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::string oldDir_, oldRestart_, oldPoll_;
    std::filesystem::path dir_;
};

// Waits up to `limit` for `done`; the limit only keeps a broken build from hanging.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Receives the change and reset callbacks and remembers what arrived and on which thread.
struct CallbackProbe {
    std::mutex mutex;
    int changes = 0;
    int resets = 0;
    int lastProfile = -1;
    int lastStage = -1;
    int lastStatus = -1;
    std::thread::id thread;

    static void Change(std::int32_t* profile, std::int32_t* stage, void* context) {
        auto* p = static_cast<CallbackProbe*>(context);
        std::lock_guard<std::mutex> g(p->mutex);
        ++p->changes;
        p->lastProfile = *profile;
        p->lastStage = *stage;
        p->thread = std::this_thread::get_id();
    }
    static void Reset(std::int32_t* status, void* context) {
        auto* p = static_cast<CallbackProbe*>(context);
        std::lock_guard<std::mutex> g(p->mutex);
        ++p->resets;
        p->lastStatus = *status;
        p->thread = std::this_thread::get_id();
    }
    int Changes() {
        std::lock_guard<std::mutex> g(mutex);
        return changes;
    }
    int Resets() {
        std::lock_guard<std::mutex> g(mutex);
        return resets;
    }
};

}  // namespace emutest
