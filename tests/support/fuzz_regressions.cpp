/*
 * Lists the stored inputs of one fuzz target and runs each in its own child process, with the
 * program state reset first. Sorting gives the same order on each run.
 */
#include "support/fuzz_regressions.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program_state.h"

namespace blurby::test {

std::vector<std::string> FuzzRegressionFiles(const std::string& target) {
  std::vector<std::string> files;
  const std::filesystem::path dir = std::filesystem::path(BLURBY_SOURCE_DIR) / "tests/fuzz/regressions" / target;
  std::error_code ec;
  // A missing directory sets ec and yields an end iterator, so the list stays empty and nothing is
  // thrown.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void ReplayFuzzRegressions(const std::string& target, FuzzEntry entry) {
  const std::vector<std::string> files = FuzzRegressionFiles(target);
  if (files.empty()) GTEST_SKIP() << "no kept inputs for " << target;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(in.good() || in.eof()) << file;
    // Only exit code 0 passes. The child reaches it whatever value entry returns, while a signal,
    // including SIGALRM after 60 seconds, counts as a failure.
    EXPECT_EXIT(
        {
          alarm(60);
          ResetProgramState();
          entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << file;
  }
}

}  // namespace blurby::test
