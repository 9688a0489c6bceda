/*
 * Carries out the control tool's actions on a device's stored image, each under the state folder
 * lock: a button press that advances the active profile or DPI stage and counts the press,
 * deliberate damage to the configuration, and a reset to the factory image. Every action loads the
 * image, changes it and stores it back while still holding the lock.
 */
#include "emulator/core/Control.h"

#include <algorithm>

#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Factory.h"

namespace halvren::emu {

bool PressButton(const DeviceFiles& files, Button button, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    const Family f = files.family();
    // This check comes before the plug check, so a DPI press on the keyboard fails even while it
    // is unplugged.
    if (button == Button::Dpi && f == Family::Tarn) return fail("the keyboard has no DPI button");
    if (!files.Plugged()) return fail(std::string(Info(f).tag) + " is unplugged");
    const Variant v = files.GetVariant();
    DeviceLock lock(files);
    if (!lock.held()) return fail("the state folder is locked");
    Image im = files.Load();
    // Judged before the change: only an image that was usable is resealed, so a damaged
    // configuration stays damaged after a press.
    const bool usable = ImageUsable(f, im);
    switch (Info(f).kind) {
        case Kind::Keyboard:
            // The keyboard reaches here only for Button::Profile and toggles between profiles 0
            // and 1.
            im[tarn::kProfile] = static_cast<std::uint8_t>((im[tarn::kProfile] + 1) % 2);
            break;
        case Kind::VdqMouse:
            if (button == Button::Profile) {
                im[vdq::kProfile] = static_cast<std::uint8_t>((im[vdq::kProfile] + 1) % ProfileCount(f, v));
            } else {
                // The clamp keeps a stored count of zero from dividing by zero. The gear is
                // 1-based: with a count of 3 it goes 1→2→3→1, and a gear of 0 becomes 1.
                const int count = std::clamp(static_cast<int>(im[vdq::kCpiCount]), 1, kStages);
                im[vdq::kCpiGear] = static_cast<std::uint8_t>(im[vdq::kCpiGear] % count + 1);
            }
            break;
        case Kind::BrisaMouse:
            if (button == Button::Profile) {
                im[brisa::kKeyMode] = static_cast<std::uint8_t>((im[brisa::kKeyMode] + 1) % 2);
            } else {
                const int count = std::clamp(static_cast<int>(im[brisa::kCpiCount]), 1, kStages);
                // The Brisa stage is 0-based: with a count of 3 it goes 0→1→2→0.
                im[brisa::kCpiCurrent] = static_cast<std::uint8_t>((im[brisa::kCpiCurrent] + 1) % count);
            }
            break;
    }
    if (usable) Seal(f, im);
    // AddPress runs only after a successful Store. The press count is what DeviceHost compares to
    // report the change and to sync its working copy.
    if (!files.Store(im) || !files.AddPress()) return fail("cannot write the state folder");
    return true;
}

bool CorruptConfiguration(const DeviceFiles& files) {
    DeviceLock lock(files);
    if (!lock.held()) return false;
    Image im = files.Load();
    Damage(files.family(), im);
    return files.Store(im);
}

bool ResetToFactory(const DeviceFiles& files) {
    DeviceLock lock(files);
    return lock.held() && files.Store(FactoryImage(files.family(), 0));
}

}  // namespace halvren::emu
