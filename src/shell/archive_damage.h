#pragma once
// An archive whose directory breaks off: a header that is none, or one cut
// by the end of the file, after some members were read. What the reader
// could not read may still be in the file, so nothing changes such an
// archive (an archiver could drop those members); reading what is there
// (viewing, extracting) goes on, with the damage named.
#include <cstdint>
#include <optional>
#include <string_view>

#include "archives/archive_reader.h"
#include "services/box_text.h"

namespace blurby {

struct ArchiveDamage {
  std::uint64_t membersRead = 0;  // the members before the directory broke off
};

// The damage a walk's end tells of; nothing for a walk that read the whole
// directory, was stopped early or could not start.
std::optional<ArchiveDamage> DamageOf(const WalkOutcome& outcome);
// The program reader's walk over every member of `archive`.
std::optional<ArchiveDamage> FindDamage(std::string_view archive);

// "X is damaged: its directory ends after N members".
BoxText DamagedText(std::string_view archive, const ArchiveDamage& damage);

}  // namespace blurby
