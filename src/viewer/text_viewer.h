#pragma once
// The text viewer: a file of any size in a framed window at the cursor, with
// scroll bars, scrolling in both directions and F3 to search. Only the
// window's lines and a table of line starts are held; the table fills while
// the keyboard is idle.
#include <string_view>

namespace blurby {

inline constexpr int kViewerAttr = 95;  // bright white on magenta

// Shows `fileName` (spaces around it removed, in capitals) in a window whose
// frame's top-left corner is the cursor position and whose text area is
// width x height, until Esc. The screen under the window is put back on every
// return. Afterwards LastFileError is 0 when the file was shown and closed,
// or the code of what ended the viewing (the failed open, or 14 when text
// memory ran low).
void ViewFile(std::string_view fileName, int width, int height, int attr);
// The same for a file the caller has opened (a handle of services/text_file.h):
// `title` is only shown; the handle is closed when the viewing ends.
void ViewOpenFile(std::string_view title, int handle, int width, int height, int attr);

}  // namespace blurby
