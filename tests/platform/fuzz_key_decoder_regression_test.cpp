// The inputs kept from fuzzing the key decoder
// (tests/fuzz/regressions/fuzz_key_decoder/), replayed through the fuzz target's own
// checks in the normal suite.
#include <gtest/gtest.h>

#include "support/fuzz_regressions.h"

#define LLVMFuzzerTestOneInput FuzzKeyDecoderOneInput
#include "fuzz/fuzz_key_decoder.cpp"
#undef LLVMFuzzerTestOneInput

namespace blurby::test {
namespace {

TEST(FuzzKeyDecoderRegression, KeptInputsPassTheTargetsChecks) {
  ReplayFuzzRegressions("fuzz_key_decoder", &FuzzKeyDecoderOneInput);
}

}  // namespace
}  // namespace blurby::test
