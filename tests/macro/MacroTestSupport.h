// Helpers shared by the macro tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/TextLookup.h"

namespace halvren::macro::test {

// The button texts as a language file would give them.
inline keys::MapTextLookup EnglishTexts() {
    return keys::MapTextLookup({{L"*054", L"Left"},
                                {L"*055", L"Right"},
                                {L"*056", L"Middle"},
                                {L"*078", L"Back"},
                                {L"*079", L"Forward"}});
}
inline const keys::MapTextLookup kTexts = EnglishTexts();

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// A path below the source tree, usable in both builds (under Wine the tree is seen through Z:).
std::filesystem::path SourcePath(const std::string& relative);

// A fresh, empty folder for one test; removed again by the destructor.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace halvren::macro::test
