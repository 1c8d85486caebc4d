#include "batch/foreign_member.h"

namespace blurby {

MemberRead ReadForeignMember(const std::string& /*path*/, BatchFormat /*format*/,
                             const ListedMember& /*member*/, std::size_t /*limit*/,
                             const std::string& /*scratch*/) {
  MemberRead read;
  read.failure = MemberFailure::NotSupported;
  read.detail = "members of this format are not read";
  return read;
}

}  // namespace blurby
