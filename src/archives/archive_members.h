#pragma once
// Every member of an archive, read quietly with a reader of its own, for
// checking what an archiver really did.
#include <optional>
#include <string_view>
#include <vector>

#include "archives/archive_entry.h"

namespace blurby {

// The members in header order; nothing when the archive cannot be read whole
// (for a ZIP also: when its central directory is missing or disagrees with
// the local headers about a member's size or CRC-32).
// An archive that holds no member at all (what zip leaves after deleting the
// last one) reads as an empty list.
std::optional<std::vector<ArchiveEntry>> ReadAllMembers(std::string_view path);

// The member at the top of the archive (no folder in its stored name) whose
// name is `name` but for a-z letter case; nullptr when there is none.
const ArchiveEntry* TopLevelMember(const std::vector<ArchiveEntry>& members, std::string_view name);

// True when both lists hold the same members (stored name, size, CRC-32,
// date) once the top-level members named `name` (in any case) are left out
// of both.
bool SameOtherMembers(const std::vector<ArchiveEntry>& before, const std::vector<ArchiveEntry>& after,
                      std::string_view name);

}  // namespace blurby
