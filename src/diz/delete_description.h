#pragma once
// Menu item 6: remove FILE_ID.DIZ from an archive.
#include <string>

namespace blurby {
void DeleteDescription();
// The result when arj removed the archive with its last member.
std::string ArchiveGoneText(const std::string& archive);
}
