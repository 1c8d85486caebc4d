#pragma once
// The in-memory text screen: 25 rows of 80 cells plus the cursor. Every screen
// service writes here; a console backend presents it on a real terminal.
#include <array>
#include <cstdint>

namespace blurby::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
// The program never draws on row 25, so a terminal of 24 rows (the usual
// default) shows all of it; the terminal gets only these rows.
inline constexpr int kShownRows = 24;

struct Cell {
  std::uint8_t ch = ' ';    // code page 437 character
  std::uint8_t attr = 7;    // bits 0-3 foreground, 4-6 background, 7 blink
  // A character code page 437 lacks, shown in place of `ch` by a terminal
  // that can (`ch` is then '?'); 0 for none.
  char32_t unicode = 0;
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int row = 1;  // 1-based
  int col = 1;
  bool hidden = false;
  // Shape in scan lines, as a colour adapter has them: 6-7 is the underline,
  // 3-7 the half block used for insert mode.
  std::uint8_t startLine = 6;
  std::uint8_t endLine = 7;
  bool operator==(const CursorState&) const = default;
};

struct VideoMemory {
  std::array<Cell, kScreenRows * kScreenCols> cells{};
  CursorState cursor;

  // Cell at 1-based (row, col), or nullptr when it lies off the screen.
  Cell* CellAt(int row, int col) {
    if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return nullptr;
    return &cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
  }
  const Cell* CellAt(int row, int col) const {
    return const_cast<VideoMemory*>(this)->CellAt(row, col);
  }
};

// The one screen of the program.
VideoMemory& Video();
// Blank screen (spaces in attribute 7), cursor at 1,1 with the underline shape.
void ResetVideo();

}  // namespace blurby::platform
