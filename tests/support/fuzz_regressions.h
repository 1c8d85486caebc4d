#pragma once
// Replays the inputs kept under tests/fuzz/regressions/TARGET/ through a fuzz
// target's own entry point, each in a child process with an alarm: a crash,
// a failed check (abort or trap) or a hang fails the test for that input
// instead of stopping the suite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace blurby::test {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

// The kept inputs of `target`, sorted by name; empty when there are none.
std::vector<std::string> FuzzRegressionFiles(const std::string& target);

// One EXPECT per kept input; skips the test when there is none.
void ReplayFuzzRegressions(const std::string& target, FuzzEntry entry);

}  // namespace blurby::test
