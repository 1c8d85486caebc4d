/*
 * Capitals go into a new string, while the trims return views into the caller's text, which must
 * outlive them.
 */
#include "services/ascii_text.h"

namespace blurby {

namespace {
// The length is given because a view built from the pointer alone would end at the NUL and hold
// just the space.
constexpr std::string_view kBlanks(" \0", 2);

std::string_view TrimOf(std::string_view text, std::string_view strip) {
  const std::size_t first = text.find_first_not_of(strip);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(strip);
  return text.substr(first, last - first + 1);
}
}  // namespace

std::string AsciiCapitals(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text) { return TrimOf(text, kBlanks); }

std::string_view TrimSpaces(std::string_view text) { return TrimOf(text, " "); }

}  // namespace blurby
