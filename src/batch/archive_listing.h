#pragma once
// Reading an archive's directory (batch/member_listing.h) whatever its format.
#include <string>

#include "batch/archive_format.h"
#include "batch/member_listing.h"

namespace blurby {

// The format of the file at `path`: by its name's ending, else by its first
// bytes. None when neither shows one (or it cannot be read).
BatchFormat DetectFormat(const std::string& path);

// Reads the directory of the archive at `path`, of `format` (from
// DetectFormat). The six own formats are walked by the program's reader, the
// others through the foreign listing. Safe to call from several threads at
// once (each call makes its own reader).
MemberListing ListArchive(const std::string& path, BatchFormat format);

}  // namespace blurby
