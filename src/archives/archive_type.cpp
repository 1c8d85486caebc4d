/*
 * Matches a name's last three characters against fixed endings; no dot is required, so "MYZIP"
 * counts as Zip.
 */
#include "archives/archive_type.h"

namespace blurby {

ArchiveType ArchiveTypeFromName(std::string_view upperName) {
  // On a shorter name the unsigned subtraction below would wrap.
  if (upperName.size() < 3) return ArchiveType::None;
  std::string_view ending = upperName.substr(upperName.size() - 3);
  if (ending == "ARC" || ending == "PAK") return ArchiveType::ArcPak;
  if (ending == "LZH") return ArchiveType::Lzh;
  if (ending == "ZIP") return ArchiveType::Zip;
  if (ending == "ZOO") return ArchiveType::Zoo;
  if (ending == "ARJ") return ArchiveType::Arj;
  return ArchiveType::None;
}

}  // namespace blurby
