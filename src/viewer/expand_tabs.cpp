/*
 * Copies a line, replacing each tab with spaces up to the next stop.
 */
#include "viewer/expand_tabs.h"

namespace blurby {

std::string ExpandTabs(std::string_view line, int tabSize) {
  if (line.find('\t') == std::string_view::npos) return std::string(line);
  const auto size = static_cast<std::size_t>(tabSize);
  std::string expanded;
  expanded.reserve(line.size() + size);
  for (char ch : line) {
    if (ch == '\t') {
      // With size 8, length 3 adds 5 spaces and length 8 adds 8.
      expanded.append(size - expanded.size() % size, ' ');
    } else {
      expanded += ch;
    }
  }
  return expanded;
}

}  // namespace blurby
