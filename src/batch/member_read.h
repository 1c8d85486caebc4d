#pragma once
// What reading one member gives: its bytes up to a limit, or why not.
#include <cstddef>
#include <string>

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

// The short reason for a failure, for messages and JSON: "encrypted",
// "not a regular file", "damaged member", "too large", ...
const char* MemberFailureText(MemberFailure failure);

}  // namespace blurby
