#include "shell/find_description.h"

#include "shell/entry_table.h"
#include "shell/program_reader.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

constexpr std::string_view kDescriptionName = "FILE_ID.DIZ";

bool IsDescription(const ArchiveEntry& entry) { return MemberKey(entry.FileName) == kDescriptionName; }

}  // namespace

std::string MemberKey(std::string_view name) { return AsciiCapitals(TrimTrailingBlanks(name)); }

// The list shows at most 32,767 members; the search looks at them all. An
// archive with no member to look at gets the reader's box, as the list does.
ContentsResult FindDescriptionIn(const std::string& archive, bool wholeDirectory) {
  ContentsResult result;
  const WalkResult walk = WalkArchiveEntries(archive, [&](const ArchiveEntry& entry) {
    if (!result.hasDescription && IsDescription(entry)) {
      result.hasDescription = true;
      result.descriptionSize = entry.FileSize;
    }
    return wholeDirectory || !result.hasDescription;
  });
  result.damage = DamageOf(LastWalkOutcome());
  if (walk.members == 0) {
    ShowUnableToOpenArchive(archive);
    result.failed = true;
  }
  return result;
}

}  // namespace blurby
