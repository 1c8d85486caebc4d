#pragma once
// An archive's member list: searched for FILE_ID.DIZ (the reader's find mode,
// archives/find_description.h), or shown in a popup for the user to choose a
// member.
#include <string>

#include "shell/find_description.h"

namespace blurby {

enum class ContentsMode { FindDescription, ChooseMember };

ContentsResult ArchiveContents(const std::string& archive, ContentsMode mode);

}  // namespace blurby
