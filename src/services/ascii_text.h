#pragma once
// Text helpers that do not depend on the locale. The program sets the user's
// locale for the terminal, and names must compare the same in every one.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace blurby {

// Capitals for the letters a-z only; every other byte stays as it is.
std::string AsciiCapitals(std::string_view text);
// Without trailing spaces and NUL bytes (the padding of name fields).
std::string_view TrimTrailingBlanks(std::string_view text);
// Without leading and trailing spaces and NUL bytes.
std::string_view TrimBlanks(std::string_view text);
// Without leading and trailing spaces.
std::string_view TrimSpaces(std::string_view text);

// No byte of 128 or more: eight bytes a step, as names are checked one by
// one in a listing.
inline bool IsAsciiText(std::string_view text) {
  std::uint64_t high = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    high |= word;
  }
  for (; at < text.size(); ++at) high |= static_cast<unsigned char>(text[at]);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace blurby
