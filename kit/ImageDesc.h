// Image descriptions of the skin and image file headers.
#pragma once

#include <string>
#include <string_view>

#include "kit/Types.h"

namespace kit {

// Parses "a.png" or "file='a.png' source='0,0,8,8' corner='2,2,2,2' dest='0,0,8,8' mask='#FFFF00FF' fade='128'
// hole='true' xtiled='true' ytiled='true'". The file is made a full path below `resourcePath` unless it is
// absolute. False for an empty or malformed description.
bool ParseImageDescription(std::wstring_view description, const std::wstring& resourcePath, ImageDraw& out,
                           Rect& dest, bool& hasDest);

// Reads the size and the frame delays of a PNG, GIF, BMP or JPEG file from its header (GIF: every frame).
// ok == false for a missing or unknown file.
ImageInfo ReadImageInfo(const std::wstring& path);

}  // namespace kit
