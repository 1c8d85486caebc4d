/*
 * Copies a line character by character and fills tabs with blanks, counting one column per
 * character however many bytes it takes.
 */
#include "viewer/expand_tabs.h"

namespace blurby {

std::string ExpandTabs(std::string_view line, int tabSize, platform::TextEncoding encoding) {
  if (line.find('\t') == std::string_view::npos) return std::string(line);
  // Must be above 0, as it divides below.
  const auto size = static_cast<std::size_t>(tabSize);
  std::string expanded;
  expanded.reserve(line.size() + size);
  std::size_t column = 0;  // characters so far
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t bytes = platform::CharBytes(line, pos, encoding);
    if (line[pos] == '\t') {
      // With size 8, a tab at column 3 adds 5 blanks, one at column 8 adds 8.
      const std::size_t fill = size - column % size;
      expanded.append(fill, ' ');
      column += fill;
    } else {
      expanded.append(line.substr(pos, bytes));
      ++column;
    }
    pos += bytes;
  }
  return expanded;
}

}  // namespace blurby
