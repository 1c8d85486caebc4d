#pragma once
// Members of the formats read through libarchive or unar besides ZIP, ARJ,
// LZH and ARC: 7z, RAR, tar, cpio, ISO 9660, cabinet, PAK and ZOO.
#include <string>

#include "batch/member_listing.h"
#include "batch/member_read.h"

namespace blurby {

// As ReadMember (batch/member_source.h), for those formats. Until a format is read here the failure
// is NotSupported.
MemberRead ReadForeignMember(const std::string& path, BatchFormat format, const ListedMember& member,
                             std::size_t limit, const std::string& scratch);

}  // namespace blurby
