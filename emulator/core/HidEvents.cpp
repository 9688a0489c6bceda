/*
 * On Windows, this code patches the executable's own user32 imports of RegisterDeviceNotificationW
 * and UnregisterDeviceNotification. It records every window that registers for HID interfaces, or
 * for all interface classes, and then passes each call on to the previous target. DeliverHidEvent
 * copies that record under the mutex and builds a device-interface broadcast whose path carries
 * the vendor and product id. It sends WM_DEVICECHANGE to each recorded window that still exists.
 * The patch is applied during static initialization, so registrations made earlier are never seen.
 * On other platforms the event becomes an arrival or removal code passed to a function looked up
 * by name in the process.
 */
#include "emulator/core/HidEvents.h"

#ifdef _WIN32

#include <windows.h>
#include <dbt.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace halvren::emu {

namespace {

// The HID device interface class {4D1E55B2-F16F-11CF-88CB-001111000030}.
const GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

using RegisterFn = HDEVNOTIFY(WINAPI*)(HANDLE, LPVOID, DWORD);
using UnregisterFn = BOOL(WINAPI*)(HDEVNOTIFY);

// One recorded registration: the window that receives WM_DEVICECHANGE, and the handle the real
// call returned, which WatchUnregister uses to find the entry again.
struct Registration {
    HWND window;
    HDEVNOTIFY handle;
};

// One set per library: each of the six libraries watches the registrations itself, the calls
// pass through every library's watch in turn.
std::mutex& RegistrationMutex() {
    // Constructed on first use, so the hooks and DeliverHidEvent never touch the mutex before it
    // exists, whatever order static initializers run in.
    static std::mutex mutex;
    return mutex;
}
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}
// Filled by WatchImport with the import's old target. It stays null when the import was not found,
// and then WatchRegister returns null and records nothing.
RegisterFn g_nextRegister = nullptr;
UnregisterFn g_nextUnregister = nullptr;

// The real call runs first. An entry is recorded only when it succeeded, targets a window, uses a
// device-interface filter, and covers HID or all classes. For example, a registration for a volume
// filter is passed through unrecorded.
HDEVNOTIFY WINAPI WatchRegister(HANDLE recipient, LPVOID filter, DWORD flags) {
    HDEVNOTIFY handle = g_nextRegister != nullptr ? g_nextRegister(recipient, filter, flags) : nullptr;
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
    // With DEVICE_NOTIFY_SERVICE_HANDLE the recipient is a service status handle, not a window,
    // and SendMessageTimeoutW could not reach it.
    const bool toWindow = (flags & DEVICE_NOTIFY_SERVICE_HANDLE) == 0;
    if (handle != nullptr && toWindow && header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        const auto* iface = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
        if ((flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0 || IsEqualGUID(iface->dbcc_classguid, kHidInterfaceClass)) {
            std::lock_guard<std::mutex> lock(RegistrationMutex());
            Registrations().push_back({static_cast<HWND>(recipient), handle});
        }
    }
    return handle;
}

BOOL WINAPI WatchUnregister(HDEVNOTIFY handle) {
    {
        std::lock_guard<std::mutex> lock(RegistrationMutex());
        auto& list = Registrations();
        // Every entry with this handle is erased. This happens before the real call and whatever
        // that call returns.
        for (auto it = list.begin(); it != list.end();) it = it->handle == handle ? list.erase(it) : it + 1;
    }
    // FALSE when no previous target was captured.
    return g_nextUnregister != nullptr ? g_nextUnregister(handle) : FALSE;
}

// Points the program's import of `name` from user32 at `watch`; the previous target is kept.
void WatchImport(HMODULE module, const char* name, void* watch, void** previous) {
    // Walks the PE import descriptors of `module`. The name table (OriginalFirstThunk) is read
    // because the address table (FirstThunk) already holds resolved addresses, not names. Imports
    // by ordinal cannot match a name and are skipped.
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return;
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
        if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), "user32.dll") != 0) continue;
        if (imp->OriginalFirstThunk == 0) continue;
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        for (; thunk->u1.Function != 0; ++thunk, ++names) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD old = 0;
            // The address table is normally read-only. Its slot is made writable just long enough
            // to swap the pointer, then its old protection is restored. If this fails, `*previous`
            // is left untouched.
            if (!VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old)) return;
            *previous = reinterpret_cast<void*>(thunk->u1.Function);
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(watch);
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
            return;
        }
    }
}

// When the library is loaded, before the program registers its windows.
struct WatchRegistrations {
    // GetModuleHandleW(nullptr) is the executable, so only its own imports are redirected. Calls
    // made from inside other modules go straight to user32.
    WatchRegistrations() {
        HMODULE program = GetModuleHandleW(nullptr);
        if (program == nullptr) return;
        WatchImport(program, "RegisterDeviceNotificationW", reinterpret_cast<void*>(&WatchRegister),
                    reinterpret_cast<void**>(&g_nextRegister));
        WatchImport(program, "UnregisterDeviceNotification", reinterpret_cast<void*>(&WatchUnregister),
                    reinterpret_cast<void**>(&g_nextUnregister));
    }
} g_watch;

}  // namespace

void DeliverHidEvent(HidEvent event, int vendorId, int productId) {
    // The list is copied and the lock released before sending. A window procedure that registers
    // or unregisters during the send re-enters the hooks, which take the same mutex.
    std::vector<Registration> targets;
    {
        std::lock_guard<std::mutex> lock(RegistrationMutex());
        targets = Registrations();
    }
    if (targets.empty()) return;
    wchar_t name[160];
    // The ids are masked to 16 bits so each %04X yields four hex digits. Vendor 0x1A2B and product
    // 0x0C give "VID_1A2B&PID_000C".
    std::swprintf(name, 160, L"\\\\?\\HID#VID_%04X&PID_%04X#7&emulated&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                  vendorId & 0xFFFF, productId & 0xFFFF);
    const std::size_t chars = wcslen(name) + 1;
    // Sized for the struct plus the whole name with its terminator, and zero-filled. dbcc_size
    // reports the full buffer.
    std::vector<BYTE> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + chars * sizeof(wchar_t), 0);
    auto* iface = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    iface->dbcc_size = static_cast<DWORD>(buffer.size());
    iface->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    iface->dbcc_classguid = kHidInterfaceClass;
    std::memcpy(iface->dbcc_name, name, chars * sizeof(wchar_t));
    const WPARAM code = event == HidEvent::Arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    for (const Registration& target : targets) {
        // Skips windows destroyed without unregistering.
        if (!IsWindow(target.window)) continue;
        DWORD_PTR result = 0;
        // The send is synchronous, so `iface` stays valid throughout. SMTO_ABORTIFHUNG and the
        // 5000 ms limit keep one hung window from stalling delivery to the rest. The result is
        // ignored.
        SendMessageTimeoutW(target.window, WM_DEVICECHANGE, code, reinterpret_cast<LPARAM>(iface),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result);
    }
}

}  // namespace halvren::emu

#else

#include <dlfcn.h>

namespace halvren::emu {

// The platform layer's fake notification source, when the process has one.
void DeliverHidEvent(HidEvent event, int vendorId, int productId) {
    using Source = void (*)(unsigned long event);
    // Looked up once, on the first call. When no such symbol exists every event is dropped, and
    // vendor and product never reach it. The codes are the Windows DBT_DEVICEARRIVAL and
    // DBT_DEVICEREMOVECOMPLETE values.
    static Source source = reinterpret_cast<Source>(dlsym(RTLD_DEFAULT, "halvren_fake_device_interface_event"));
    (void)vendorId;
    (void)productId;
    if (source != nullptr) source(event == HidEvent::Arrival ? 0x8000ul : 0x8004ul);
}

}  // namespace halvren::emu

#endif
