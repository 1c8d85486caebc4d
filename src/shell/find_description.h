#pragma once
// The find mode of an archive's member list: does the archive hold
// FILE_ID.DIZ? A question to the program reader, asked by the description
// workflows and answered without a screen of its own (an unreadable archive
// gets the "Unable to open archive " box).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/archive_damage.h"

namespace blurby {

struct ContentsResult {
  // The archive could not be read (its 3-second box has been shown), or in
  // ChooseMember mode the user left the list with Esc.
  bool failed = false;
  // FindDescription: the archive holds FILE_ID.DIZ (any case, trailing spaces
  // and NULs ignored).
  bool hasDescription = false;
  // FindDescription: its size unpacked, as the archive's directory gives it.
  std::uint64_t descriptionSize = 0;
  // The directory broke off after the members read (the whole directory
  // was walked, or the walk ended before a FILE_ID.DIZ was found).
  std::optional<ArchiveDamage> damage;
  // ChooseMember: the chosen member's whole stored name in capitals (the list
  // shows its first 12 characters).
  std::string chosenName;
};

// A stored name as the program compares and returns it: trailing spaces and
// NULs removed, a-z in capitals. Only those letters: the file an extraction
// makes is found again by a-z case alone, whatever the locale's letters are.
std::string MemberKey(std::string_view name);

// Looks at every member, however many, and stops at the first FILE_ID.DIZ;
// with `wholeDirectory` it reads on to the end, to tell whether the
// directory is whole.
ContentsResult FindDescriptionIn(const std::string& archive, bool wholeDirectory = false);

}  // namespace blurby
