// The inputs kept from fuzzing the line reader and the viewer's steps
// (tests/fuzz/regressions/fuzz_text_line_reader/), replayed through the fuzz target's own
// checks in the normal suite.
#include <gtest/gtest.h>

#include "support/fuzz_regressions.h"

#define LLVMFuzzerTestOneInput FuzzTextLineReaderOneInput
#include "fuzz/fuzz_text_line_reader.cpp"
#undef LLVMFuzzerTestOneInput

namespace blurby::test {
namespace {

TEST(FuzzTextLineReaderRegression, KeptInputsPassTheTargetsChecks) {
  ReplayFuzzRegressions("fuzz_text_line_reader", &FuzzTextLineReaderOneInput);
}

}  // namespace
}  // namespace blurby::test
