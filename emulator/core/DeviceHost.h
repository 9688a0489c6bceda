// The running side of one emulated device inside its library: access to the device memory in the
// state folder, presence (plugged, restarting), the library's own thread that reports the
// device's button presses and its return after a restart, and the Brisa working copy.
//
// Every call may come from any thread. One mutex serialises the calls of this process; the state
// folder's lock serialises them with other processes (the control tool, a second program).
// Callbacks are made from the library's own thread with no lock held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/Family.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"

namespace halvren::emu {

using ChangeFn = void (*)(std::int32_t* profile, std::int32_t* stage, void* context);
using ResetFn = void (*)(std::int32_t* status, void* context);

class DeviceHost {
public:
    explicit DeviceHost(Family family);
    ~DeviceHost();
    DeviceHost(const DeviceHost&) = delete;
    DeviceHost& operator=(const DeviceHost&) = delete;

    Family family() const { return family_; }

    // fn(const Image&, Variant) -> status. kFail without calling fn while the device is absent.
    template <class Fn>
    int Read(Fn&& fn) {
        std::lock_guard<std::mutex> g(mutex_);
        if (!PresentLocked()) return kFail;
        DeviceFiles& files = FilesLocked();
        // Every store writes aside and renames over the image, so on POSIX a read without the
        // folder lock sees the old image or the new one, never a mix, and costs no lock files.
        // Windows refuses to rename over a file another process holds open: there a read takes
        // the lock, so that no writer fails because of it.
#ifdef _WIN32
        DeviceLock lock(files);
        if (!lock.held()) return kFail;
#endif
        const Image im = files.Load();
        return fn(im, files.GetVariant());
    }

    // fn(Image&, Variant) -> status. The image is stored only when fn returns kOk; an image that
    // was usable gets its check sum renewed, an unusable one stays unusable.
    template <class Fn>
    int Modify(Fn&& fn) {
        std::lock_guard<std::mutex> g(mutex_);
        if (!PresentLocked()) return kFail;
        DeviceLock lock(FilesLocked());
        if (!lock.held()) return kFail;
        Image im = files_.Load();
        const bool usable = ImageUsable(family_, im);
        const int rc = fn(im, files_.GetVariant());
        if (rc != kOk) return rc;
        if (usable) Seal(family_, im);
        if (!files_.Store(im)) return kFail;
        return kOk;
    }

    // As Modify, and the same change is made to the Brisa working copy when there is one.
    template <class Fn>
    int ModifyDeviceAndWorking(Fn&& fn) {
        std::lock_guard<std::mutex> g(mutex_);
        if (!PresentLocked()) return kFail;
        DeviceLock lock(FilesLocked());
        if (!lock.held()) return kFail;
        Image im = files_.Load();
        const bool usable = ImageUsable(family_, im);
        const int rc = fn(im);
        if (rc != kOk) return rc;
        if (usable) Seal(family_, im);
        if (!files_.Store(im)) return kFail;
        if (working_) fn(*working_);
        return kOk;
    }

    // Replaces the whole memory as it is (usable or not) and restarts the device.
    int WriteImage(const Image& image, bool restart);

    // Brisa working copy: fn(Image& working) -> status; loaded from the device on first use.
    template <class Fn>
    int Work(Fn&& fn) {
        std::lock_guard<std::mutex> g(mutex_);
        if (!PresentLocked()) return kFail;
        if (!EnsureWorkingLocked()) return kFail;
        return fn(*working_);
    }
    // Reloads the working copy from the device: kOk, or kUnusable for a damaged configuration.
    int LoadWorking();
    // Copies the bytes [from, to) of the working copy into the device (skipping the
    // Brisa_Driver host bytes).
    int CommitWorking(std::size_t from, std::size_t to);

    // Device absent for the restart time, then (Velk) the reset callback with status 0.
    void Restart();
    // InitMCUDevice: present, and the ids are this device's.
    bool Present();

    void SetChangeCallback(ChangeFn fn, void* context);
    void SetResetCallback(ResetFn fn, void* context);

    // At the start of every entry point: the injected faults of the device (emulator/core/Faults.h);
    // a value is the entry point's answer. Also starts the library's thread, which tells the
    // program about plugging, unplugging and restarts.
    std::optional<std::int32_t> Enter(const char* entryPoint);

private:
    bool PresentLocked(bool lookUpFolder = true);
    // The files of the device in the current state folder. The folder is looked up on every
    // call, so that a test can give each case a fresh folder; a new folder is a new device.
    DeviceFiles& FilesLocked();
    bool EnsureWorkingLocked();
    // As EnsureWorkingLocked, with the folder lock already held.
    bool EnsureWorkingHeld();
    void SyncPressesLocked();
    void EnsureThreadLocked();
    void Run();

    const Family family_;
    DeviceFiles files_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    std::chrono::milliseconds poll_{100};

    std::optional<Image> working_;
    std::uint64_t pressesSeenByWorking_ = 0;

    std::chrono::steady_clock::time_point restartUntil_{};
    bool restarting_ = false;
    bool backUnreported_ = false;  // back from a restart, not yet told to a reset callback
    bool restartWatched_ = false;  // a reset callback was registered when the restart began
    bool visible_ = false;         // as the program was last told (plugged and not restarting)
    bool visibleKnown_ = false;
    bool removalOwed_ = false;    // a call pulled the device out; its removal is still to be told
    FaultInjector faults_;

    ChangeFn change_ = nullptr;
    void* changeContext_ = nullptr;
    ResetFn reset_ = nullptr;
    void* resetContext_ = nullptr;
    std::uint64_t pressesSeen_ = 0;
};

}  // namespace halvren::emu
