#include "services/box_text.h"

#include <algorithm>

#include "services/name_field.h"

namespace blurby {

namespace {
// A shortened name keeps at least this much: its first and last characters
// around the "~".
constexpr std::size_t kShortestName = 3;
}  // namespace

BoxText& BoxText::Words(std::string_view words) {
  if (!words.empty()) parts_.push_back({std::string(words), false});
  return *this;
}

BoxText& BoxText::Name(std::string_view name) {
  parts_.push_back({std::string(name), true});
  return *this;
}

std::string BoxText::Fit(std::size_t width) const {
  std::size_t words = 0;
  std::vector<std::size_t> widths;  // each name's width, in characters
  for (const Part& part : parts_) {
    if (part.isName) {
      widths.push_back(NameLength(part.text));
    } else {
      words += part.text.size();
    }
  }
  const std::size_t room = width > words ? width - words : 0;
  std::size_t names = 0;
  for (std::size_t w : widths) names += w;
  // The longest name gives way first, one character at a time.
  while (names > room) {
    auto longest = std::max_element(widths.begin(), widths.end());
    if (longest == widths.end() || *longest <= kShortestName) break;
    --*longest;
    --names;
  }
  std::string text;
  std::size_t name = 0;
  for (const Part& part : parts_) {
    text += part.isName ? NameOnScreen(ShortenName(part.text, widths[name++])) : part.text;
  }
  if (text.size() > width) text.resize(width);
  return text;
}

BoxText WithName(std::string_view prefix, std::string_view name, std::string_view suffix) {
  BoxText text;
  text.Words(prefix).Name(name).Words(suffix);
  return text;
}

}  // namespace blurby
