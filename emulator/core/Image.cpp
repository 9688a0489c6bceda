/*
 * Computes the header check sum, and uses it to decide whether an image is usable, to seal one, or
 * to break one on purpose.
 */
#include "emulator/core/Image.h"

#include <algorithm>

namespace halvren::emu {

// For Brisa_Driver the macro area runs to the end of the image. For Brisa it stops where the
// recoil presets begin.
std::size_t brisa::MacrosEnd(Family f) { return f == Family::Brisa_Driver ? Info(f).imageSize : kFire; }

std::uint16_t ComputeChecksum(Family f, const Image& im) {
    std::uint32_t sum = 0x4E56;  // so that an all-zero image does not pass
    for (std::size_t i = 0; i < im.size(); ++i) {
        if (i == hdr::kChecksum || i == hdr::kChecksum + 1) continue;
        // The host rewrites these four bytes when it saves an image; they are not device data.
        if (f == Family::Brisa_Driver && i >= brisa::kHostBytes && i < brisa::kHostBytes + 4) continue;
        // Weights cycle 1..7, so moved bytes usually change the sum. A byte of 2 at index 9 adds 2
        // × 3 = 6, kept to 16 bits.
        sum = (sum + im[i] * static_cast<std::uint32_t>((i % 7) + 1)) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(sum);
}

bool ImageUsable(Family f, const Image& im) {
    const FamilyInfo& info = Info(f);
    if (im.size() != info.imageSize) return false;
    if (!std::equal(info.magic.begin(), info.magic.end(), im.begin())) return false;
    if (im[hdr::kVersion] != kLayoutVersion) return false;
    return Get16(im, hdr::kChecksum) == ComputeChecksum(f, im);
}

void Seal(Family f, Image& im) {
    const FamilyInfo& info = Info(f);
    std::copy(info.magic.begin(), info.magic.end(), im.begin());
    im[hdr::kVersion] = kLayoutVersion;
    // Computed last, after magic and version, because the sum covers those bytes.
    Put16(im, hdr::kChecksum, ComputeChecksum(f, im));
}

void Damage(Family f, Image& im) {
    // The sum skips its own two bytes, so storing its complement always mismatches and ImageUsable
    // fails.
    Put16(im, hdr::kChecksum, static_cast<std::uint16_t>(ComputeChecksum(f, im) ^ 0xFFFF));
}

}  // namespace halvren::emu
