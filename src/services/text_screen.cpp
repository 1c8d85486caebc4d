/*
 * Reads and writes the character cells of the one shared video screen. Text, frames, fills and
 * saved areas reach it through CellAt, and a null cell is skipped when writing and read back as a
 * default value. The cursor functions change only fields of the shared cursor, which
 * PutTextAtCursor and PutLines take as their starting place and leave unmoved. SaveRect and
 * RestoreRect walk a rectangle in the same row order, so a buffer must be restored with the
 * coordinates it was saved with.
 */
#include "services/text_screen.h"

#include "platform/video.h"

namespace blurby {

namespace {
using platform::Cell;
using platform::kScreenCols;
using platform::Video;

// Writes text from (row, col), running on to the next row past column 80.
void WriteRun(std::string_view text, int row, int col, int attr, bool keepAttr) {
  // One running index makes the row change by itself: with 80 columns, row 2, column 80 is index
  // 159, and the next character, at 160, lands on row 3, column 1.
  int index = (row - 1) * kScreenCols + (col - 1);
  for (unsigned char ch : text) {
    int r = index / kScreenCols + 1;
    int c = index % kScreenCols + 1;
    if (Cell* cell = Video().CellAt(r, c)) {
      cell->ch = ch;
      // A Unicode character left from earlier output would otherwise go on showing in place of the
      // new one.
      cell->unicode = 0;
      if (!keepAttr) cell->attr = static_cast<std::uint8_t>(attr);
    }
    ++index;
  }
}

// The default of 0 for `unicode` means frames, fills and PutChar also remove a Unicode character
// the cell showed before.
void SetCell(int row, int col, std::uint8_t ch, int attr, char32_t unicode = 0) {
  if (Cell* cell = Video().CellAt(row, col)) {
    cell->ch = ch;
    cell->unicode = unicode;
    if (attr != kKeepAttr) cell->attr = static_cast<std::uint8_t>(attr);
  }
}

struct FrameChars {
  std::uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

FrameChars FrameStyle(int style) {
  switch (style) {
    case 1: return {196, 179, 218, 191, 192, 217};
    case 2: return {205, 186, 201, 187, 200, 188};
    case 3: return {205, 179, 213, 184, 212, 190};
    case 4: return {196, 186, 214, 183, 211, 189};
    default: {
      // Any other style is itself the border character, cut to its low byte: 42 draws the whole
      // frame in asterisks.
      auto ch = static_cast<std::uint8_t>(style & 0xFF);
      return {ch, ch, ch, ch, ch, ch};
    }
  }
}
}  // namespace

void PutText(std::string_view text, int row, int col, int attr) {
  // The attribute is stored even when it is 255; only PutTextAtCursor turns that value into
  // "keep".
  WriteRun(text, row, col, attr, false);
}

void PutTextAtCursor(std::string_view text, int attr) {
  const auto& cursor = Video().cursor;
  WriteRun(text, cursor.row, cursor.col, attr, attr == kKeepAttr);
}

void PutLines(const std::vector<std::string>& lines, std::size_t first, int count, int firstChar,
              int width, int attr, platform::TextEncoding encoding) {
  const int row0 = Video().cursor.row;
  const int col = Video().cursor.col;
  for (int i = 0; i < count; ++i) {
    std::size_t index = first + static_cast<std::size_t>(i);
    // A row past the end of `lines` counts as empty text but still has its `width` cells written,
    // so older text there does not remain.
    std::string_view line = index < lines.size() ? std::string_view(lines[index]) : std::string_view();
    if (firstChar < 1) line = {};
    std::size_t pos = firstChar >= 1 ? platform::CharOffset(line, static_cast<std::size_t>(firstChar - 1), encoding) : 0;
    for (int k = 0; k < width; ++k) {
      const platform::CellChar shown = platform::CellForChar(line, pos, encoding);
      SetCell(row0 + i, col + k, shown.cp437, attr, shown.unicode);
      // `pos` counts bytes and `k` counts cells, so a UTF-8 sequence of several bytes still takes
      // one cell.
      pos += platform::CharBytes(line, pos, encoding);
    }
  }
}

void DrawFrame(int top, int left, int bottom, int right, int style, int attr) {
  const FrameChars f = FrameStyle(style);
  SetCell(top, left, f.topLeft, attr);
  for (int c = left + 1; c < right; ++c) SetCell(top, c, f.horizontal, attr);
  SetCell(top, right, f.topRight, attr);
  for (int r = top + 1; r < bottom; ++r) {
    SetCell(r, left, f.vertical, attr);
    SetCell(r, right, f.vertical, attr);
  }
  SetCell(bottom, left, f.bottomLeft, attr);
  for (int c = left + 1; c < right; ++c) SetCell(bottom, c, f.horizontal, attr);
  SetCell(bottom, right, f.bottomRight, attr);
}

void FillRect(int top, int left, int bottom, int right, int attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) SetCell(r, c, ' ', attr);
}

void PaintRect(int top, int left, int bottom, int right, int attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (Cell* cell = Video().CellAt(r, c)) cell->attr = static_cast<std::uint8_t>(attr);
}

int RectCells(int top, int left, int bottom, int right) {
  // Each factor is a byte: a rectangle taller or wider than 255 wraps.
  int rows = (bottom - top + 1) & 0xFF;
  int cols = (right - left + 1) & 0xFF;
  return rows * cols;
}

void SaveRect(int top, int left, int bottom, int right, CellBuffer& buffer) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, ++i) {
      // Growing here keeps the save complete when RectCells has wrapped: one row of 300 columns
      // counts as 44 there, yet 300 cells are stored.
      if (i >= buffer.size()) buffer.resize(i + 1);
      const Cell* cell = Video().CellAt(r, c);
      // An 'A' (0x41) in attribute 0x1F with no Unicode character packs to 0x1F41. A position
      // without a cell is stored as a blank in attribute 7, to keep later cells at their index.
      buffer[i] = cell ? (std::uint64_t{cell->ch} | (std::uint64_t{cell->attr} << 8) | (std::uint64_t{cell->unicode} << 16)) : 0x0720;
    }
  }
}

void PaintShadow(int top, int left, int bottom, int right, int width, int attr) {
  // For a box from row 5, column 10 to row 8, column 20 and width 2, this paints columns 21-22 of
  // rows 6-8, and the next call row 9, columns 12-22.
  PaintRect(top + 1, right + 1, bottom, right + width, attr);
  PaintRect(bottom + 1, left + width, bottom + 1, right + width, attr);
}

// The coordinates are declared before cells_ and so are set before RectCells reads them.
// Destruction puts nothing back; the owner must call Restore.
SavedArea::SavedArea(int top_, int left_, int bottom_, int right_)
    : top(top_), left(left_), bottom(bottom_), right(right_),
      cells_(static_cast<std::size_t>(RectCells(top, left, bottom, right)) + 1) {
  SaveRect(top, left, bottom, right, cells_);
}

void RestoreRect(int top, int left, int bottom, int right, const CellBuffer& buffer) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, ++i) {
      if (i >= buffer.size()) return;
      if (Cell* cell = Video().CellAt(r, c)) {
        cell->ch = static_cast<std::uint8_t>(buffer[i] & 0xFF);
        // The cast drops the Unicode bits above the attribute byte.
        cell->attr = static_cast<std::uint8_t>(buffer[i] >> 8);
        cell->unicode = static_cast<char32_t>(buffer[i] >> 16);
      }
    }
  }
}

void HideCursor() { Video().cursor.hidden = true; }
void ShowCursor() { Video().cursor.hidden = false; }
void MoveCursor(int row, int col) {
  Video().cursor.row = row;
  Video().cursor.col = col;
}
void MoveCursorRow(int row) { Video().cursor.row = row; }
void MoveCursorCol(int col) { Video().cursor.col = col; }
int CursorRow() { return Video().cursor.row; }
int CursorCol() { return Video().cursor.col; }
void SetCursorShape(int startLine, int endLine) {
  Video().cursor.startLine = static_cast<std::uint8_t>(startLine);
  Video().cursor.endLine = static_cast<std::uint8_t>(endLine);
}
int CursorStartLine() { return Video().cursor.startLine; }
int CursorEndLine() { return Video().cursor.endLine; }
bool CursorHidden() { return Video().cursor.hidden; }

int MakeAttr(int fore, int back) {
  int attr = (fore % 16) + 16 * (back % 8);
  // Foregrounds 16-31 are colours 0-15 with bit 7 set: fore 30 on back 1 gives 14 + 16 + 128 =
  // 158, which SplitAttr turns back into 30 and 1.
  if (fore >= 16) attr += 128;
  return attr;
}

ColourPair SplitAttr(int attr) {
  int fore = attr % 16;
  if (attr & 0x80) fore += 16;
  return {fore, (attr >> 4) & 7};
}

std::uint8_t CharAt(int row, int col) {
  const Cell* cell = Video().CellAt(row, col);
  return cell ? cell->ch : ' ';
}
char32_t UnicodeAt(int row, int col) {
  const Cell* cell = Video().CellAt(row, col);
  return cell ? cell->unicode : 0;
}
std::uint8_t AttrAt(int row, int col) {
  const Cell* cell = Video().CellAt(row, col);
  return cell ? cell->attr : 0;
}
void PutChar(int row, int col, std::uint8_t ch) { SetCell(row, col, ch, kKeepAttr); }

}  // namespace blurby
