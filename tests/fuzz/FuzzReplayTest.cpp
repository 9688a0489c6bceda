// Replays the corpus of every fuzz target: a deterministic run of each saved input (the seeds and
// whatever inputs a fuzzing run found worth keeping). A failed check aborts the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/TestPaths.h"

namespace halvren::fuzz {
namespace {

namespace fs = std::filesystem;

fs::path SourcePath(const std::string& relative) {
  std::string root = HALVREN_SOURCE_DIR;
#ifdef _WIN32
  if (!root.empty() && root.front() == '/') root = "Z:" + root;  // Wine sees the Linux root as Z:
#endif
  return fs::path(root) / fs::path(relative);
}

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryInputRunsCleanly) {
  const Target& target = GetParam();
  const fs::path corpus = SourcePath(std::string("tests/fuzz/corpus/") + target.name);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 4u) << "the seed corpus of " << target.name << " is missing";
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    std::ifstream in(f, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
  }
  // The empty input too.
  EXPECT_EQ(target.run(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halvren::fuzz
