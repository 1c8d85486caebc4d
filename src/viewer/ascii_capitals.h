#pragma once
// Capitals for the letters a-z only; every other byte stays as it is.
#include <string>
#include <string_view>

namespace blurby {

inline std::string AsciiCapitals(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

}  // namespace blurby
