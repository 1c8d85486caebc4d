#pragma once
// Tab expansion for the text viewer: text after a tab continues at the next
// multiple of the tab size. Every other byte is left exactly as it is.
#include <string>
#include <string_view>

namespace blurby {

inline constexpr int kViewerTabSize = 8;

std::string ExpandTabs(std::string_view line, int tabSize = kViewerTabSize);

}  // namespace blurby
