#pragma once
// The text viewer's frame: the top border with its title and key labels, the
// scroll bars on the right and bottom edges, and their thumbs.
#include <string>
#include <string_view>

namespace blurby {

// Where the viewer stands: the frame's top-left corner and the text area's
// size. Text row r is screen row row0 + r, text column c is col0 + c.
struct ViewerGeometry {
  int row0 = 1;
  int col0 = 1;
  int width = 3;
  int height = 3;
  int attr = 95;     // text and frame
  int barAttr = 117; // scroll bars: attr with its colours exchanged
};

// attr with foreground and background exchanged (95 gives 117).
int InvertedAttr(int attr);

// The top border as code page 437 bytes, width + 2 characters: the rule, the
// title "[ NAME ]" when it fits, and the two key labels when there is room.
std::string ViewerTopBorder(std::string_view fileName, int width);

// Draws the whole frame with both scroll bars, thumbs at their first place.
void DrawViewerFrame(const ViewerGeometry& window, std::string_view fileName);

// The thumbs' positions, 0 being the first cell after each bar's arrow.
struct ScrollThumbs {
  int vertical = 0;
  int horizontal = 0;
  int lastLeft = 1;  // LeftColumn when the horizontal thumb was last placed
};

// What the scroll bars reflect.
struct ScrollPosition {
  int leftColumn = 1;
  int longestLine = 0;
  int nextLine = 1;
  int indexedLines = 1;
  bool indexComplete = false;
};

// Moves the thumbs after a key. The horizontal thumb follows LeftColumn while
// the longest line read reaches past it; the vertical one moves only once the
// whole file is indexed.
void UpdateScrollBars(const ViewerGeometry& window, const ScrollPosition& position,
                      ScrollThumbs& thumbs);

}  // namespace blurby
