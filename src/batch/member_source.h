#pragma once
// A member's bytes, up to a limit, for the script modes: read through
// libarchive, or by the format's own program run as every archiver runs
// (a private directory, standard input the null device, its own session,
// output captured, never waiting for an answer). Whatever the archive says of
// a member's size, no more than `limit` + 1 bytes are ever read, so that a
// member over the limit is known as such without reading it whole.
#include <cstddef>
#include <string>

#include "batch/archive_listing.h"

namespace blurby {

// The largest member the script modes read.
inline constexpr std::size_t kMemberLimit = 64 * 1024;

enum class MemberFailure {
  None,
  TooLarge,      // more than the limit: `bytes` holds the first limit + 1 of them
  Encrypted,     // the member is encrypted
  NotRegular,    // a directory, a link or another kind of entry
  Damaged,       // the member's data cannot be unpacked (bad data, bad CRC, cut short)
  NotFound,      // the reader found no such member
  CannotOpen,    // the archive could not be opened or read
  NoReader,      // the program that reads this format could not be run
  NotSupported,  // no way to read members of this format (or method) here
};

struct MemberRead {
  MemberFailure failure = MemberFailure::None;
  std::string bytes;   // None: the whole member; TooLarge: limit + 1 bytes
  std::string detail;  // a short reason for messages: what the reader said
};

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

// The short reason for a failure, for messages and JSON: "encrypted",
// "not a regular file", "damaged member", "too large", ...
const char* MemberFailureText(MemberFailure failure);

}  // namespace blurby
