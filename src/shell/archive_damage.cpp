/*
 * Turns the way a walk over an archive's members ended into a damage record, and that record into
 * a message.
 */
#include "shell/archive_damage.h"

#include <string>

#include "shell/program_reader.h"

namespace blurby {

std::optional<ArchiveDamage> DamageOf(const WalkOutcome& outcome) {
  if (outcome.end != WalkEnd::Damaged) return std::nullopt;
  return ArchiveDamage{outcome.members};
}

std::optional<ArchiveDamage> FindDamage(std::string_view archive) {
  // Returning true keeps the walk going to the directory's end; the outcome is read before another
  // walk can take place.
  WalkArchiveMembers(archive, [] { return true; });
  return DamageOf(LastWalkOutcome());
}

BoxText DamagedText(std::string_view archive, const ArchiveDamage& damage) {
  const std::string count = std::to_string(damage.membersRead);
  return WithName("", archive,
                  " is damaged: its directory ends after " + count + (damage.membersRead == 1 ? " member" : " members"));
}

}  // namespace blurby
