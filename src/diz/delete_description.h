#pragma once
// Menu item 6: remove FILE_ID.DIZ from an archive.
#include <string>

#include "services/box_text.h"

namespace blurby {
void DeleteDescription();
// The result when arj removed the archive with its last member.
BoxText ArchiveGoneText(const std::string& archive);
}
