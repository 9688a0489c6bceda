// Where an emulated device lives between runs: one folder shared by the device libraries and the
// control tool.
//
//   <Tag>.img        the device memory (its configuration image), replaced whole: written beside
//                    the old file and renamed over it, so that a crash never leaves half a file
//   <Tag>.lock/      held (as an exclusively created folder) while a process reads or changes the
//                    image; its file "owner" names the holder (process id and a number of the
//                    hold). A lock whose holder has ended is broken; so is one that names nobody
//                    after a few seconds (its holder died before it could write the name). A live
//                    holder's lock is never broken, and only its holder removes it.
//   <Tag>.unplugged  present while the device is unplugged
//   <Tag>.presses    count of presses of the device's own profile / DPI buttons, so that a running
//                    library can tell its program about them
//   Velk.variant     "basic" or "strip": which Velk hardware is plugged
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "emulator/core/Family.h"
#include "emulator/core/Image.h"

namespace halvren::emu {

// NORVELA_EMULATOR_DIR, else a folder of the current user.
std::filesystem::path DefaultStateDir();

// A whole number from the environment, or the fallback when unset or not a number.
long EnvNumber(const char* name, long fallback);

class DeviceFiles {
public:
    DeviceFiles(std::filesystem::path dir, Family family);

    Family family() const { return family_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path ImagePath() const;

    // Cross-process lock around Load/Store. False when it could not be taken within the wait (a few
    // seconds), or when the folder is missing and createFolder is false.
    bool Lock(bool createFolder = true) const;
    // Removes the lock only when this object holds it.
    void Unlock() const;
    // How long Lock waits for a live holder before it gives up (8 s unless set).
    void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

    // The stored image; factory settings when the file is missing, unreadable or of the wrong size.
    Image Load() const;
    // Writes aside and renames over the old file. False when nothing could be written.
    bool Store(const Image& image) const;

    bool Plugged() const;
    bool SetPlugged(bool plugged) const;
    Variant GetVariant() const;
    bool SetVariant(Variant v) const;
    std::uint64_t Presses() const;
    bool AddPress() const;  // call with the lock held

private:
    std::filesystem::path File(const char* suffix) const;
    std::filesystem::path dir_;
    Family family_;
    std::chrono::milliseconds lockWait_{8000};
    mutable std::string holding_;  // the owner text of the lock this object holds, or empty
};

class DeviceLock {
public:
    explicit DeviceLock(const DeviceFiles& files, bool createFolder = true)
        : files_(files), held_(files.Lock(createFolder)) {}
    ~DeviceLock() {
        if (held_) files_.Unlock();
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    bool held() const { return held_; }

private:
    const DeviceFiles& files_;
    bool held_;
};

// Tests: called on the taking thread each time a lock has just been taken (null: nothing).
using LockTakenHook = void (*)(const DeviceFiles& files);
void SetLockTakenHook(LockTakenHook hook);

// Reads a whole small file; empty optional-like flag through ok.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
// Write aside (a file of this write alone), then rename over the target.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace halvren::emu
