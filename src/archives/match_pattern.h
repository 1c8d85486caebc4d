#pragma once
// Member names are matched in the 8.3 manner: both texts are laid out as an
// 8-character base, ".", and a 3-character extension and compared position by
// position ("*" any character, "?" any but an empty position). Upper and lower
// case differ here, unlike in directory searches.
#include <string_view>

#include "platform/wildcard.h"

namespace blurby {

inline bool MatchPattern(std::string_view pattern, std::string_view name) {
  // "*.*" lays out as twelve "*", which match anything: the common case.
  if (pattern == "*.*") return true;
  return platform::MatchName83(pattern, name, platform::LetterCase::Exact);
}

}  // namespace blurby
