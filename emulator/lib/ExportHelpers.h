// Shared by the device library sources: the family suffix of entry-point names and argument checks.
#pragma once

#include <cstdint>
#include <cstring>

#include "emulator/core/DeviceHost.h"
#include "emulator/core/DeviceMemory.h"

#define EMU_CAT2(a, b) a##b
#define EMU_CAT(a, b) EMU_CAT2(a, b)
// EP(Device_Get_Number_CPI) -> Device_Get_Number_CPI_Velk when EMU_SUFFIX is _Velk.
#define EP(stem) EMU_CAT(stem, EMU_SUFFIX)

// First statement of every exported entry point: the device's injected faults answer for it when
// one is set for this entry point (emulator/core/Faults.h).
#define EMU_ENTRY()                                                           \
    do {                                                                      \
        if (const auto injected_ = Host().Enter(__func__)) return *injected_; \
    } while (0)

namespace halvren::emu {

inline bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }
inline bool IsByte(std::int32_t v) { return InRange(v, 0, 255); }
inline std::uint8_t Lo(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The emulated device of this library, made on the first call.
template <Family F>
DeviceHost& HostOf() {
#ifdef _WIN32
    // Windows ends the other threads of a process before it unloads its libraries, and a thread
    // cannot be joined while libraries are unloading: there the device lives as long as the process.
    static DeviceHost* host = new DeviceHost(F);
    return *host;
#else
    // Elsewhere a library may be unloaded while the process goes on; its thread is joined then.
    static DeviceHost host(F);
    return host;
#endif
}

}  // namespace halvren::emu
