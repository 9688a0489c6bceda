// Replays the fuzz corpus through the fuzz entry: a deterministic run of every saved input (the
// seeds and whatever inputs a fuzzing run found worth keeping). A failed check aborts the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "MacroTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace halvren::macro {
namespace {

TEST(MacroFuzzCorpus, EveryInputRunsCleanly) {
    const fs::path corpus = test::SourcePath("tests/macro/fuzz/corpus");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 17u) << "the seed corpus is missing";
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const std::vector<std::uint8_t> bytes = test::ReadAll(f);
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
}  // namespace halvren::macro
