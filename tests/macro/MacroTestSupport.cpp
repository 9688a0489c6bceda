/*
 * Test helpers for files: source-tree paths, a per-test temporary folder, and whole-file byte
 * reads and writes. None of them throw, because every filesystem call uses its error_code form;
 * failures show up as an empty path or empty data instead.
 */
#include "MacroTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace halvren::macro::test {

fs::path SourcePath(const std::string& relative) {
    std::string root = HALVREN_SOURCE_DIR;
#ifdef _WIN32
    if (!root.empty() && root.front() == '/') root = "Z:" + root;  // Wine sees the Linux root as Z:
#endif
    return fs::path(root) / fs::path(relative);
}

// Tries up to 100 random names under the temp directory and keeps the first one that
// create_directory actually made, so an existing folder is never reused; if all attempts fail,
// path_ is left empty.
ScratchFolder::ScratchFolder() {
    std::random_device random;
    std::error_code ec;
    const fs::path parent = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = parent / ("halvren-macro-test-" + std::to_string(random()));
        if (fs::create_directory(path_, ec)) return;
    }
    path_.clear();
}

// An empty path_ means construction failed, so nothing is removed.
ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace halvren::macro::test
