#pragma once
// The archive type the program works on: ".ZIP" (at start) or ".ARJ".
#include <string>

namespace blurby {

const std::string& DefaultExt();
void SetDefaultExt(const std::string& ext);
// Menu item 7: a two-item list switching the default.
void SetDefaultArchive();
// "Selected Archive : " and the type, as the title bar shows it.
std::string ArchiveIndicator();
void ResetDefaultArchive();

}  // namespace blurby
