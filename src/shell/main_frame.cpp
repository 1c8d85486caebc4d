/*
 * Paints from back to front, since each step overwrites cells of the one before: the patterned
 * background, then the title bar, the information box and the status frame.
 */
#include "shell/main_frame.h"

#include <string>

#include "services/text_screen.h"
#include "shell/default_archive.h"

namespace blurby {

namespace {
// 34 characters: the name and version, then our notice.
constexpr std::string_view kNameLine = "BLURBY v 1.02\xE1  - FILE_ID.DIZ tool";
// 1 + 33 + 1 = 35 characters, exactly columns 44 to 78, so the end pieces replace the box's side
// lines.
const std::string kDivider = "\xC3" + std::string(33, '\xC4') + "\xB4";

struct InfoLine {
  int row;
  int col;
  std::string_view text;
  int attr;
};

// Rows 6-14 of the information box; texts fit its inside (33 columns).
constexpr InfoLine kInfoLines[] = {
    {6, 45, "   Freeware - copy and share it", 47},
    {7, 45, "   Descriptions for file areas", 47},
    {9, 45, "   Written by the BLURBY team", 47},
    {10, 45, "   (c) 2026 BLURBY developers", 47},
    {12, 45, "   Help   : blurby --help", 32},
    {13, 45, "   Manual : man blurby", 32},
    {14, 45, "   Terminal 80 x 24, local or SSH", 32},
};
}  // namespace

void DrawMainFrame() {
  FillRect(1, 1, 19, 80, 23);
  MoveCursor(1, 1);
  // 19 rows of 80 cells are 1520 characters; the text runs on from row to row, starting at the
  // cursor, which must therefore be at 1, 1.
  PutTextAtCursor(std::string(1520, '\xB1'), 23);
  DrawFrame(1, 1, 3, 80, 1, 23);
  PutText(std::string(78, ' '), 2, 2, 79);
  PutText(kNameLine, 2, 3, 79);
  PutText(ArchiveIndicator(), 2, 57, 79);
  DrawFrame(5, 44, 15, 78, 1, 47);
  FillRect(6, 45, 14, 77, 47);
  for (const InfoLine& line : kInfoLines) {
    PutText(line.text, line.row, line.col, line.attr);
    // The dividers go into rows 8 and 11, which the table leaves free.
    if (line.row == 7) PutText(kDivider, 8, 44, 47);
    if (line.row == 10) PutText(kDivider, 11, 44, 47);
  }
  DrawFrame(17, 1, 19, 80, 1, 23);
  PutText(std::string(78, ' '), 18, 2, 79);
}

}  // namespace blurby
