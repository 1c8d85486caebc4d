#pragma once
// F3 in the text viewer: asks for a text and shows its next occurrence,
// matched without regard to the case of a-z, wrapping from the file's end to
// line 1.
#include <string>

#include "viewer/viewer_state.h"

namespace blurby {

inline constexpr int kSearchFieldWidth = 37;
inline constexpr int kSearchHighlightAttr = 112;

// The text searched for last, in capitals. Offered again by every prompt and
// kept for the whole run.
const std::string& SearchText();
// Empty again, as at program start.
void ResetSearchText();

// The prompt, the search and the window's move to the match. False when text
// memory ran low while reading (LastFileError 14): the viewer closes at once.
[[nodiscard]] bool SearchInViewer(ViewerState& state);

}  // namespace blurby
