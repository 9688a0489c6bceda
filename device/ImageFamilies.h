// The configuration image of each family as data: how many bytes the library hands out and takes
// back, and the default images shipped in the program's folder.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "device/Families.h"

namespace halvren::device {

struct ImageFamily {
  Family family;
  std::size_t imageBytes;  // a file of another length is not an image of this family
  // Default images of profiles 1 to 3, beside the executable. The keyboard has one default image
  // (opened by its bare name) that serves every profile number.
  std::array<std::wstring_view, 3> defaultImages;
};

// Rows indexed by Family: family, image size, default images of profiles 1 to 3.
inline constexpr std::array<ImageFamily, kFamilyCount> kImageFamilies = {{
    {Family::Tarn, 2048, {L"DefaultData_1.bin", L"DefaultData_1.bin", L"DefaultData_1.bin"}},
    {Family::Brisa, 2048, {L"VLDXBrisaData_Cfg1.bin", L"VLDXBrisaData_Cfg2.bin", L"VLDXBrisaData_Cfg3.bin"}},
    {Family::Brisa_Driver, 40960,
     {L"Driver_VLDXBrisaData_Cfg1.bin", L"Driver_VLDXBrisaData_Cfg2.bin", L"Driver_VLDXBrisaData_Cfg3.bin"}},
    {Family::Velk, 2048, {L"VLDXVelkBData_Cfg1.bin", L"VLDXVelkBData_Cfg2.bin", L"VLDXVelkBData_Cfg3.bin"}},
    {Family::Dorn, 2048, {L"VLDXDornBData_Cfg1.bin", L"VLDXDornBData_Cfg2.bin", L"VLDXDornBData_Cfg3.bin"}},
    {Family::Quill, 2048, {L"VLDXOstrelData_Cfg1.bin", L"VLDXOstrelData_Cfg2.bin", L"VLDXOstrelData_Cfg3.bin"}},
}};

constexpr const ImageFamily& ImageOf(Family family) { return kImageFamilies[FamilyIndex(family)]; }

// The default image of profile 1 to 3; empty for another number.
constexpr std::wstring_view DefaultImageName(Family family, int profile) {
  if (profile < 1 || profile > 3) return {};
  return ImageOf(family).defaultImages[static_cast<std::size_t>(profile - 1)];
}

}  // namespace halvren::device
