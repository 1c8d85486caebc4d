#pragma once
// Small builders for FILE_ID.DIZ tests: lines as the editor holds them.
#include <string>

#include "diz/description_lines.h"

namespace blurby::test {

inline const std::string kCrLf = "\r\n";

// A line padded with spaces to the field's full width.
inline std::string Field(std::string text) {
  text.resize(kFieldWidth, ' ');
  return text;
}

}  // namespace blurby::test
