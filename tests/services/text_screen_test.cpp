/*
 * Draws on the 80 by 25 text screen and then reads cells back, checking characters and attribute
 * bytes separately. Rows and columns count from 1, and rectangles are given as top, left, bottom,
 * right with both ends included. The checks for untouched cells rely on starting from a blank
 * screen. Attribute 255 keeps the old attribute in some calls and is an ordinary value in others,
 * so both uses are tested.
 */
#include "services/text_screen.h"

#include <utility>
#include <vector>

#include "support/harness.h"

namespace blurby {
namespace {

using test::CellAttr;
using test::CellChar;
using test::RowText;

class TextScreenTest : public test::ScreenTest {};

TEST_F(TextScreenTest, PutTextRunsOnPastColumn80) {
  // 1520 characters are 19 full rows of 80, so the last one lands in row 19, column 80, and row 20
  // must stay blank.
  PutText(std::string(1520, '\xB1'), 1, 1, 23);
  for (int r = 1; r <= 19; ++r) EXPECT_EQ(RowText(r), std::string(80, '\xB1')) << r;
  EXPECT_EQ(RowText(20), std::string(80, ' '));
  PutText("abc", 3, 79, 79);
  EXPECT_EQ(RowText(3, 79, 2), "ab");
  EXPECT_EQ(CellChar(4, 1), 'c');
  EXPECT_EQ(CellAttr(4, 1), 79);
}

TEST_F(TextScreenTest, PutTextWritesAttribute255LikeAnyOther) {
  PutText("x", 1, 1, 255);
  EXPECT_EQ(CellAttr(1, 1), 255);
  PaintRect(2, 1, 2, 3, 255);
  EXPECT_EQ(CellAttr(2, 3), 255);
}

TEST_F(TextScreenTest, PutTextOffTheScreenIsIgnored) {
  PutText("xyz", 25, 79, 31);
  EXPECT_EQ(RowText(25, 79, 2), "xy");
}

TEST_F(TextScreenTest, PutTextAtCursorKeepsAttributesWith255AndDoesNotMoveCursor) {
  PutText("....", 5, 10, 47);
  MoveCursor(5, 10);
  PutTextAtCursor("ab", 255);
  EXPECT_EQ(RowText(5, 10, 4), "ab..");
  EXPECT_EQ(CellAttr(5, 10), 47);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 10);
  PutTextAtCursor("c", 30);
  EXPECT_EQ(CellAttr(5, 10), 30);
}

TEST_F(TextScreenTest, PutLinesWritesExactlyWidthCellsFromFirstChar) {
  std::vector<std::string> lines = {"unused", "Hello world", "ab", ""};
  PutText(std::string(80 * 5, '#'), 1, 1, 7);
  MoveCursor(2, 3);
  PutLines(lines, 1, 3, 7, 6, 95);
  EXPECT_EQ(RowText(2, 1, 10), "##world ##");
  EXPECT_EQ(RowText(3, 1, 10), "##      ##");
  EXPECT_EQ(RowText(4, 1, 10), "##      ##");
  EXPECT_EQ(CellAttr(2, 3), 95);
  MoveCursor(5, 1);
  PutLines(lines, 1, 1, 1, 4, 255);
  EXPECT_EQ(RowText(5, 1, 5), "Hell#");
  EXPECT_EQ(CellAttr(5, 1), 7);
}

struct FrameCase {
  int style;
  const char* expectedRows[3];
};

TEST_F(TextScreenTest, DrawFrameStyles) {
  // Styles 1 to 4 select line sets. 177 is itself the CP437 code to draw with, and 0x1B1 draws the
  // same frame because its low byte is 0xB1, which is 177.
  const FrameCase cases[] = {
      {1, {"┌──┐", "│..│", "└──┘"}},
      {2, {"╔══╗", "║..║", "╚══╝"}},
      {3, {"╒══╕", "│..│", "╘══╛"}},
      {4, {"╓──╖", "║..║", "╙──╜"}},
      {177, {"▒▒▒▒", "▒..▒", "▒▒▒▒"}},
      {0x1B1, {"▒▒▒▒", "▒..▒", "▒▒▒▒"}},
  };
  for (const auto& c : cases) {
    FillRect(1, 1, 3, 4, 7);
    PutText("..", 2, 2, 7);
    DrawFrame(1, 1, 3, 4, c.style, 31);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(RowText(r + 1, 1, 4), test::Cp437(c.expectedRows[r])) << "style " << c.style;
    EXPECT_EQ(CellAttr(1, 1), 31);
    EXPECT_EQ(CellAttr(2, 2), 7) << "inside untouched";
  }
  DrawFrame(1, 1, 3, 4, 1, 255);
  EXPECT_EQ(CellAttr(1, 1), 31) << "255 keeps attributes";
}

TEST_F(TextScreenTest, FillRectAndPaintRect) {
  PutText("abcd", 1, 1, 47);
  FillRect(1, 1, 1, 2, 255);
  EXPECT_EQ(RowText(1, 1, 4), "  cd");
  EXPECT_EQ(CellAttr(1, 1), 47);
  PaintRect(1, 3, 1, 4, 7);
  EXPECT_EQ(RowText(1, 1, 4), "  cd");
  EXPECT_EQ(CellAttr(1, 4), 7);
  FillRect(1, 1, 1, 4, 23);
  EXPECT_EQ(RowText(1, 1, 4), "    ");
  EXPECT_EQ(CellAttr(1, 4), 23);
}

TEST_F(TextScreenTest, RectCellsTakesEachFactorModulo256) {
  EXPECT_EQ(RectCells(1, 1, 19, 80), 1520);
  EXPECT_EQ(RectCells(5, 60, 7, 74), 45);
  EXPECT_EQ(RectCells(1, 1, 1, 257), 1);    // width 257 -> 1
  EXPECT_EQ(RectCells(1, 1, 256, 2), 0);    // height 256 -> 0
}

TEST_F(TextScreenTest, SaveAndRestoreGiveBackCharactersAndAttributes) {
  PutText("Hello", 3, 3, 31);
  // Three rows of seven columns need 21 cells, and the buffer has one more. Cells are stored row
  // by row from index 0, so row 3, column 3 is at (3 - 2) * 7 + (3 - 2) = 8, with the character in
  // the low byte and the attribute in the high byte.
  CellBuffer saved(static_cast<std::size_t>(RectCells(2, 2, 4, 8)) + 1);
  SaveRect(2, 2, 4, 8, saved);
  EXPECT_EQ(saved[8], 'H' | (31 << 8));
  const std::string before = test::ScreenDump() + test::AttrDump();
  FillRect(1, 1, 10, 20, 79);
  RestoreRect(2, 2, 4, 8, saved);
  // Clears the ring around the restored rectangle, so the dumps can match only if the rectangle
  // itself came back.
  FillRect(1, 1, 1, 20, 7);
  for (int r = 5; r <= 10; ++r) FillRect(r, 1, r, 20, 7);
  FillRect(2, 1, 4, 1, 7);
  FillRect(2, 9, 4, 20, 7);
  EXPECT_EQ(test::ScreenDump() + test::AttrDump(), before);
}

TEST_F(TextScreenTest, AttributesSplitAndMake) {
  EXPECT_EQ(MakeAttr(15, 1), 31);
  // Foreground bit 16 becomes bit 7 of the attribute, so 20 on 1 gives 148. The background keeps
  // three bits, so the 15 in the next check counts as 7.
  EXPECT_EQ(MakeAttr(16 + 4, 1), 128 + 4 + 16);
  EXPECT_EQ(MakeAttr(31, 15), 128 + 15 + 16 * 7);
  auto pair = SplitAttr(79);
  EXPECT_EQ(pair.fore, 15);
  EXPECT_EQ(pair.back, 4);
  pair = SplitAttr(0x9E);
  EXPECT_EQ(pair.fore, 14 + 16);
  EXPECT_EQ(pair.back, 1);
  EXPECT_EQ(MakeAttr(pair.fore, pair.back), 0x9E);
  // The inverse of a colour.
  auto p95 = SplitAttr(95);
  // 95 is 15 on 5. Swapped, the background 15 is cut to 7, which gives 7 * 16 + 5 = 117, or 0x75.
  EXPECT_EQ(MakeAttr(p95.back, p95.fore), 0xF5 & 0x7F);
}

TEST_F(TextScreenTest, CursorVisibilityAndMoves) {
  SetCursorShape(3, 7);
  HideCursor();
  // Hiding twice must not lose the saved shape, and one ShowCursor is enough to undo both.
  HideCursor();
  EXPECT_TRUE(CursorHidden());
  ShowCursor();
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(CursorStartLine(), 3) << "shape survives";
  MoveCursor(4, 9);
  MoveCursorRow(6);
  EXPECT_EQ(CursorCol(), 9);
  MoveCursorCol(2);
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorCol(), 2);
}

// A box's shadow: `width` columns at its right from its second row, and the
// row under it from column left + width; nothing else changes.
TEST_F(TextScreenTest, PaintShadowCoversTheRightColumnsAndTheRowBelow) {
  struct Case {
    int width;
    std::vector<std::pair<int, int>> shaded;  // (row, col) corners of the shadow
  };
  const Case cases[] = {
      {1, {{5, 9}, {7, 9}, {8, 5}, {8, 9}}},
      {2, {{5, 9}, {7, 10}, {8, 6}, {8, 10}}},
  };
  for (const Case& c : cases) {
    PutText(std::string(80 * 10, 'x'), 1, 1, 23);
    // With width 2, this box gets columns 9 and 10 shaded from row 5 down, and row 8 shaded from
    // column 6 to column 10.
    PaintShadow(4, 4, 7, 8, c.width, 8);
    for (const auto& [row, col] : c.shaded) EXPECT_EQ(CellAttr(row, col), 8) << row << "," << col;
    EXPECT_EQ(CellAttr(4, 9), 23) << "not beside the top row";
    EXPECT_EQ(CellAttr(8, 4 + c.width - 1), 23) << "not under the first columns";
    EXPECT_EQ(CellAttr(6, 6), 23) << "not inside the box";
    EXPECT_EQ(CellAttr(8, 9 + c.width), 23) << "no wider than asked";
    EXPECT_EQ(CellChar(8, 6), 'x');
  }
}

TEST_F(TextScreenTest, SavedAreaPutsBackWhatWasThere) {
  PutText("abcdef", 3, 10, 31);
  const SavedArea saved(3, 11, 4, 13);
  FillRect(1, 1, 10, 80, 7);
  saved.Restore();
  EXPECT_EQ(RowText(3, 10, 6), " bcd  ");
  EXPECT_EQ(CellAttr(3, 12), 31);
  EXPECT_EQ(CellAttr(3, 10), 7) << "only the saved cells come back";
}

}  // namespace
}  // namespace blurby
