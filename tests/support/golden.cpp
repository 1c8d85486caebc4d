/*
 * Turns the current screen into text and either stores it as the golden file or reports the first
 * line that differs from it. Draw the screen before the call.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/harness.h"

namespace blurby::test {

std::string CompareWithGolden(const std::string& relativePath) {
  const std::string path = std::string(BLURBY_SOURCE_DIR) + "/tests/" + relativePath;
  const std::string actual = ScreenDump() + "--- attributes ---\n" + AttrDump();
  const char* update = std::getenv("BLURBY_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return "";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "missing golden file " + path + " (run with BLURBY_UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return "";
  std::istringstream a(actual), e(expected.str());
  std::string aLine, eLine;
  for (int line = 1;; ++line) {
    const bool haveA = static_cast<bool>(std::getline(a, aLine));
    const bool haveE = static_cast<bool>(std::getline(e, eLine));
    if (!haveA && !haveE) break;
    // Comparing the two flags as well catches a dump that ends early where the other still has a
    // blank line.
    if (aLine != eLine || haveA != haveE)
      return "line " + std::to_string(line) + " differs\n  expected: " + eLine + "\n  actual:   " + aLine +
             "\nwhole screen:\n" + ScreenDump();
  }
  // Reached when the lines agree but the bytes do not, for example when the final newline is
  // missing.
  return "files differ";
}

}  // namespace blurby::test
