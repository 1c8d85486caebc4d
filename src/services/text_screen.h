#pragma once
// Cell-addressed text screen services. Rows and columns count from 1; a
// rectangle is Top, Left, Bottom, Right, all inclusive. Attribute 255 means
// "characters only" in PutTextAtCursor, PutLines, DrawFrame and FillRect.
// Output never moves the cursor and nothing scrolls; cells off the screen are
// left alone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace blurby {

// Saved cells, row by row: the character in the low byte, the attribute in
// the next, and from bit 16 up a Unicode character the cell shows instead
// (0: none). Callers size it RectCells(...) + 1.
using CellBuffer = std::vector<std::uint64_t>;

inline constexpr int kKeepAttr = 255;

void PutText(std::string_view text, int row, int col, int attr);
void PutTextAtCursor(std::string_view text, int attr);
// Count strings of `lines` from index `first`, one per row from the cursor
// down, each written from its 1-based character FirstChar over exactly Width
// cells. In UTF-8 a character is a whole sequence (platform/text_encoding.h).
void PutLines(const std::vector<std::string>& lines, std::size_t first, int count, int firstChar,
              int width, int attr, platform::TextEncoding encoding = platform::TextEncoding::kCp437);
void DrawFrame(int top, int left, int bottom, int right, int style, int attr);
void FillRect(int top, int left, int bottom, int right, int attr);
void PaintRect(int top, int left, int bottom, int right, int attr);
int RectCells(int top, int left, int bottom, int right);
void SaveRect(int top, int left, int bottom, int right, CellBuffer& buffer);
void RestoreRect(int top, int left, int bottom, int right, const CellBuffer& buffer);
// The shadow of a box: `width` columns at its right from its second row
// down, and the row under it from column left + width, painted in `attr`
// (characters kept).
void PaintShadow(int top, int left, int bottom, int right, int width, int attr);

// A rectangle of the screen (inclusive), saved when made, to be put back.
class SavedArea {
 public:
  SavedArea(int top, int left, int bottom, int right);
  void Restore() const { RestoreRect(top, left, bottom, right, cells_); }
  const int top, left, bottom, right;

 private:
  CellBuffer cells_;
};

void HideCursor();
void ShowCursor();
void MoveCursor(int row, int col);
void MoveCursorRow(int row);  // column left as it is
void MoveCursorCol(int col);  // row left as it is
int CursorRow();
int CursorCol();
// Cursor shape in scan lines (start, end); the field editor switches it.
void SetCursorShape(int startLine, int endLine);
int CursorStartLine();
int CursorEndLine();
bool CursorHidden();

int MakeAttr(int fore, int back);
struct ColourPair {
  int fore;
  int back;
};
ColourPair SplitAttr(int attr);

// Reading cells back (the field editor works on the screen's own cells).
std::uint8_t CharAt(int row, int col);
// The Unicode character a cell shows in place of its code page 437 one, 0 none.
char32_t UnicodeAt(int row, int col);
std::uint8_t AttrAt(int row, int col);
void PutChar(int row, int col, std::uint8_t ch);  // keeps the cell's attribute

}  // namespace blurby
