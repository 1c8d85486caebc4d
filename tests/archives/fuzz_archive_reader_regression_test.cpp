// The inputs kept from fuzzing the archive reader
// (tests/fuzz/regressions/fuzz_archive_reader/), replayed through the fuzz target's own
// checks in the normal suite.
#include <gtest/gtest.h>

#include "support/fuzz_regressions.h"

#define LLVMFuzzerTestOneInput FuzzArchiveReaderOneInput
#include "fuzz/fuzz_archive_reader.cpp"
#undef LLVMFuzzerTestOneInput

namespace blurby::test {
namespace {

TEST(FuzzArchiveReaderRegression, KeptInputsPassTheTargetsChecks) {
  ReplayFuzzRegressions("fuzz_archive_reader", &FuzzArchiveReaderOneInput);
}

}  // namespace
}  // namespace blurby::test
