// How much of a skin file (layout, language, image) the kit reads. A longer file is refused from
// its length, before anything is read or a buffer is made for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kit {

// Far beyond any file the skin holds.
inline constexpr std::size_t kSkinFileLimitBytes = 16u << 20;

// The whole file when it is at most `limit` bytes long; nullopt when it cannot be opened or read or
// is longer. ReadFileBytes (kit/Strings.h) is this with kSkinFileLimitBytes.
std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t limit);
// Whether the file is there but longer than `limit`.
bool FileLongerThan(const std::wstring& path, std::size_t limit);

}  // namespace kit
