#pragma once
// The archive formats the directory reader knows, chosen by the last three
// characters of an archive's name.
#include <string_view>

namespace blurby {

enum class ArchiveType : int {
  None = 0,
  ArcPak = 1,  // ARC and PAK share one set of rules
  Lzh = 2,
  Zip = 3,
  Zoo = 4,
  Arj = 5,
};

// The type named by the last three characters of an upper-case name
// ("ARC", "LZH", "PAK", "ZIP", "ZOO", "ARJ"); None for any other ending.
ArchiveType ArchiveTypeFromName(std::string_view upperName);

}  // namespace blurby
