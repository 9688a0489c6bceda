// The skin's images: every picture the program names exists and is a readable PNG, every shipped
// picture is intact, and the pairs the program swaps have matching sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SkinXml.h"

namespace fs = std::filesystem;
using halvren::skin::test::SourcePath;

namespace {

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Size of a PNG whose chunk sequence is complete (signature, IHDR first, IEND last, every chunk
// inside the file); nullopt for anything else.
std::optional<Size> PngSize(const std::string& b) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    if (b.size() < 8 + 25 + 12 || b.compare(0, 8, kSignature) != 0) return std::nullopt;
    if (b.compare(12, 4, "IHDR") != 0 || BigEndian32(b, 8) != 13) return std::nullopt;
    std::size_t at = 8;
    std::string last;
    while (at + 12 <= b.size()) {
        const std::uint32_t length = BigEndian32(b, at);
        if (length > b.size() - at - 12) return std::nullopt;
        last = b.substr(at + 4, 4);
        at += 12 + length;
        if (last == "IEND") break;
    }
    if (last != "IEND" || at != b.size()) return std::nullopt;
    Size s{BigEndian32(b, 16), BigEndian32(b, 20)};
    if (s.width == 0 || s.height == 0) return std::nullopt;
    return s;
}

std::optional<Size> GifSize(const std::string& b) {
    if (b.size() < 14 || (b.compare(0, 6, "GIF89a") != 0 && b.compare(0, 6, "GIF87a") != 0)) return std::nullopt;
    if (std::uint8_t(b.back()) != 0x3B) return std::nullopt;  // trailer
    Size s{std::uint32_t(std::uint8_t(b[6])) | (std::uint32_t(std::uint8_t(b[7])) << 8),
           std::uint32_t(std::uint8_t(b[8])) | (std::uint32_t(std::uint8_t(b[9])) << 8)};
    if (s.width == 0 || s.height == 0) return std::nullopt;
    return s;
}

fs::path ImageFolder() { return SourcePath("res/Skin/Image"); }

std::optional<Size> Png(const std::string& name) { return PngSize(ReadBytes(ImageFolder() / name)); }

}  // namespace

TEST(SkinImages, PngCheckRefusesCutAndForeignFiles) {
    const std::string good = ReadBytes(ImageFolder() / "key_normal.png");
    ASSERT_TRUE(PngSize(good).has_value());
    EXPECT_FALSE(PngSize(good.substr(0, good.size() - 5)));
    EXPECT_FALSE(PngSize(good + "x"));
    EXPECT_FALSE(PngSize("GIF89a" + good.substr(6)));
    EXPECT_FALSE(PngSize(std::string()));
}

TEST(SkinImages, PicturesTheProgramNamesExistInMatchingPairs) {
    // The program swaps these pairs on the same control, so each pair must share one size.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"recbtn_nr.png", "recbtn_dn.png"},
        {"key_normal.png", "key_change.png"},
        {"key_normal_Spacebar.png", "key_change_Spacebar.png"},
    };
    for (const auto& [a, b] : pairs) {
        const auto sa = Png(a), sb = Png(b);
        ASSERT_TRUE(sa.has_value()) << a;
        ASSERT_TRUE(sb.has_value()) << b;
        EXPECT_EQ(sa->width, sb->width) << a << " / " << b;
        EXPECT_EQ(sa->height, sb->height) << a << " / " << b;
    }
    // Macro rows draw frame n of an 18-frame horizontal strip.
    const auto icons = Png("macroicons.png");
    ASSERT_TRUE(icons.has_value());
    EXPECT_EQ(icons->width % 18, 0u);
    EXPECT_EQ(icons->width / 18, icons->height);
    // The progress window is 544 x 394; its background fills it exactly.
    const auto progress = Png("progress_bg.png");
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->width, 544u);
    EXPECT_EQ(progress->height, 394u);
}

TEST(SkinImages, EveryShippedPictureIsIntact) {
    int pictures = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ImageFolder(), ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".gif") continue;
        ++pictures;
        const std::string bytes = ReadBytes(entry.path());
        const auto size = ext == ".png" ? PngSize(bytes) : GifSize(bytes);
        EXPECT_TRUE(size.has_value()) << entry.path().filename().string();
    }
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_GT(pictures, 40);
}
