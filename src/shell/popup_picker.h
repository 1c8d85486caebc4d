#pragma once
// The popup pickers' one shape: a list in a framed popup below row 5, at most
// ten rows high, with a prompt on the status line. Up, Down, Home, End, PgUp
// and PgDn move; a letter or digit moves to the next line that starts with it
// (either case, wrapping); Enter chooses, Esc leaves, any other key (and a
// letter no line starts with) beeps. The screen is as before when it returns.
#include <span>
#include <string>
#include <string_view>

namespace blurby {

struct PopupPickerPlace {
  int left = 0;   // the frame's columns
  int right = 0;
  std::string_view prompt;  // shown on the status line meanwhile
  // The whole names of the lines, when the lines show names in short: while
  // a line whose name was shortened is highlighted, its whole name is on
  // row 20, under the status line's frame, cut at the screen's edge.
  std::span<const std::string> wholeNames = {};
  int firstLine = 1;  // the line highlighted when the list opens
};

// The chosen line (1-based), or 0 for Esc. `lines` holds one or more.
int PickInPopup(std::span<const std::string> lines, const PopupPickerPlace& place);

}  // namespace blurby
