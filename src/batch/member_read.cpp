/*
 * Maps a MemberFailure to fixed English text with one switch; the results are string literals, so
 * a caller may keep the pointer and never frees it.
 */
#include "batch/member_read.h"

namespace blurby {

const char* MemberFailureText(MemberFailure failure) {
  switch (failure) {
    case MemberFailure::None: return "read";
    case MemberFailure::TooLarge: return "too large";
    case MemberFailure::Encrypted: return "encrypted";
    case MemberFailure::NotRegular: return "not a regular file";
    case MemberFailure::Damaged: return "damaged member";
    case MemberFailure::NotFound: return "member not found";
    case MemberFailure::CannotOpen: return "cannot be opened";
    case MemberFailure::NoReader: return "its reader program cannot be run";
    case MemberFailure::NotSupported: return "members of this kind are not read";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace blurby
