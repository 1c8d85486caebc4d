#pragma once
// The 32-character line that shows one archive member: name (12), two spaces,
// size (7, right-aligned), one space, date (10).
#include <cstdint>
#include <string>

#include "archives/archive_entry.h"

namespace blurby {

inline constexpr int kEntryLineWidth = 32;
inline constexpr int kEntrySizeWidth = 7;

// The size right-aligned in 7 characters; a size too long for them shows as
// "%" and its last six digits (12,345,678 as %345678), whatever its size.
std::string FormatEntrySize(std::uint64_t size);
std::string FormatEntryLine(const ArchiveEntry& entry);

}  // namespace blurby
