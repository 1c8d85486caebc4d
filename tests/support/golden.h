#pragma once
// Golden screens: the screen dump and attribute dump compared with files under
// tests/<subsystem>/golden/. Set BLURBY_UPDATE_GOLDEN=1 to write them anew.
#include <string>

namespace blurby::test {

// Compares ScreenDump() + AttrDump() with the golden file; returns "" when equal,
// else a description of the first difference.
std::string CompareWithGolden(const std::string& relativePath);

}  // namespace blurby::test
