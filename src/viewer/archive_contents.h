#pragma once
// An archive's member list: searched for FILE_ID.DIZ, or shown in a popup for
// the user to choose a member.
#include <string>

namespace blurby {

enum class ContentsMode { FindDescription, ChooseMember };

struct ContentsResult {
  // The archive could not be read (its 3-second box has been shown), or in
  // ChooseMember mode the user left the list with Esc.
  bool failed = false;
  // FindDescription: the archive holds FILE_ID.DIZ (any case, trailing spaces
  // and NULs ignored).
  bool hasDescription = false;
  // ChooseMember: the chosen member's whole stored name in capitals (the list
  // shows its first 12 characters).
  std::string chosenName;
};

ContentsResult ArchiveContents(const std::string& archive, ContentsMode mode);

// Search mode shorthand.
inline ContentsResult FindDescriptionIn(const std::string& archive) {
  return ArchiveContents(archive, ContentsMode::FindDescription);
}

}  // namespace blurby
