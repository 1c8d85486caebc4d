#pragma once
// The directories of the formats the program's own reader does not walk
// (7z, RAR, tar, cpio, ISO 9660, cabinet), read through libarchive.
#include <string>

#include "batch/member_listing.h"

namespace blurby {

// As ListArchive, for a format that IsOwnReaderFormat says is not one of the
// six. Until a format is read here its listing is NotAnArchive.
MemberListing ListForeignArchive(const std::string& path, BatchFormat format);

}  // namespace blurby
