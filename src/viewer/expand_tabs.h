#pragma once
// Tab expansion for the text viewer: text after a tab continues at the next
// multiple of the tab size, counted in characters of the text's encoding.
// Every other byte is left exactly as it is.
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace blurby {

inline constexpr int kViewerTabSize = 8;

std::string ExpandTabs(std::string_view line, int tabSize = kViewerTabSize,
                       platform::TextEncoding encoding = platform::TextEncoding::kCp437);

}  // namespace blurby
