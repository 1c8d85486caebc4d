#pragma once
// One member of an archive as the contents list shows it.
#include <cstdint>
#include <string>

#include "archives/name_encoding.h"

namespace blurby {

inline constexpr int kEntryNameWidth = 12;
inline constexpr int kEntryDateWidth = 10;

struct ArchiveEntry {
  std::string FileName;     // the stored name as its 12-character field shows it (NameField)
  std::uint64_t FileSize = 0;  // original (uncompressed) size in bytes
  std::string FileDate;     // "mm/dd/yy" and two spaces
  // The whole stored name as far as its header shows it: the name a caller
  // hands to an archiver, where the list shows only FileName.
  std::string StoredName;
  std::uint32_t Crc = 0;  // CRC-32 of the data (ZIP, ARJ); 0 for the others
  // How StoredName's bytes read as characters (FileName is drawn from them).
  NameEncoding Encoding = NameEncoding::Utf8WhenValid;
};

}  // namespace blurby
