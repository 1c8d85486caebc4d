#pragma once
// A member's bytes, up to a limit, for the script modes: read through
// libarchive, or by the format's own program run as every archiver runs
// (a private directory, standard input the null device, its own session,
// output captured, never waiting for an answer). Whatever the archive says of
// a member's size, no more than `limit` + 1 bytes are ever read, so that a
// member over the limit is known as such without reading it whole.
#include <cstddef>
#include <string>

#include "batch/member_listing.h"
#include "batch/member_read.h"

namespace blurby {

// The bytes of `member` (from ListArchive of the same archive) of the archive
// at `path`, of `format`. ZIP and LZH -lh0-, -lh5- to -lh7- through
// libarchive, other LZH methods by lhasa, ARJ by arj, ARC by nomarch; the
// others as batch/foreign_member.h reads them. Safe from several threads at
// once; a child program is started and ended within the call.
// `scratch` is a private directory of the run (platform/private_dir.h) in
// which a call that runs a program makes a directory of its own and removes it
// before it returns; empty: the call makes a private directory itself.
MemberRead ReadMember(const std::string& path, BatchFormat format, const ListedMember& member,
                      std::size_t limit = kMemberLimit, const std::string& scratch = {});

}  // namespace blurby
