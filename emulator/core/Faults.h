// Faults injected into an emulated device by the control tool or a test, kept in the state folder
// as <Tag>.faults (one line each), so that a running program meets them at once:
//
//   fail NAME RESULT COUNT   the entry point NAME (as exported, "Device_Set_Report_Rate_Velk")
//                            answers RESULT without doing anything; COUNT more times, 0 = until
//                            cleared
//   slow MS                  every call of the device takes MS milliseconds longer
//   drop N                   the device is unplugged as the N-th call from now begins (a device
//                            pulled out in the middle of a read sequence)
//   hang                     a restart does not end until the fault is cleared
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/core/StateFolder.h"

namespace halvren::emu {

struct FailFault {
    std::string entryPoint;
    std::int32_t result = -1;
    long count = 0;  // 0: until cleared
};

struct FaultSet {
    std::vector<FailFault> fails;
    long slowMs = 0;
    long dropAfter = 0;  // 0: none
    bool hangRestart = false;

    bool Empty() const { return fails.empty() && slowMs == 0 && dropAfter == 0 && !hangRestart; }
};

std::filesystem::path FaultsPath(const DeviceFiles& files);
FaultSet LoadFaults(const DeviceFiles& files);
// An empty set removes the file.
bool StoreFaults(const DeviceFiles& files, const FaultSet& faults);
// Text form (the file's lines) and back; a line that cannot be read is skipped.
std::string FaultsText(const FaultSet& faults);
FaultSet ParseFaults(const std::string& text);

// The faults of one device as its library meets them: the file is read again when it changed.
// Thread-safe.
class FaultInjector {
public:
    // At the start of every entry point: waits for a slow device, unplugs a dropped one, and
    // answers the result of a failing entry point (nothing else is then done).
    // `dropped` (when given) tells whether this call pulled the device out.
    std::optional<std::int32_t> Enter(const DeviceFiles& files, const char* entryPoint, bool* dropped = nullptr);
    // A restart may end (no hang fault).
    bool RestartMayEnd(const DeviceFiles& files);

private:
    // What one call does to the faults: the device dropped, the answer of a failing entry point,
    // and whether the set changed (a count went down).
    struct Outcome {
        std::optional<std::int32_t> answer;
        bool drop = false;
        bool changed = false;
    };
    static Outcome Apply(FaultSet& faults, const char* entryPoint);
    FaultSet Current(const DeviceFiles& files);
    std::mutex mutex_;
    std::filesystem::path path_;
    std::uint64_t stamp_ = 0;
    FaultSet faults_;
};

}  // namespace halvren::emu
