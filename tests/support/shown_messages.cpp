#include "support/shown_messages.h"

#include <algorithm>

namespace blurby::test {

namespace {
constexpr int kMessageRow = 10;
constexpr std::uint8_t kMessageAttr = 79;
constexpr std::uint8_t kVertical = 0xB3;  // single-line frame

// The text of a message box on row 10 of `frame`, or "" when none is there:
// a run of attribute-79 cells that starts and ends with the frame's sides;
// of a box of several lines, all of them.
std::string MessageIn(const platform::VideoMemory& frame) {
  for (int left = 1; left <= platform::kScreenCols; ++left) {
    const platform::Cell* cell = frame.CellAt(kMessageRow, left);
    if (cell->ch != kVertical || cell->attr != kMessageAttr) continue;
    for (int right = left + 3; right <= platform::kScreenCols; ++right) {
      const platform::Cell* end = frame.CellAt(kMessageRow, right);
      if (end->attr != kMessageAttr) break;
      if (end->ch != kVertical) continue;
      std::string text;
      for (int c = left + 2; c <= right - 2; ++c) text += static_cast<char>(frame.CellAt(kMessageRow, c)->ch);
      // A box of several lines: its rows between the frame's top and
      // bottom, joined by the spaces they were broken at.
      int top = kMessageRow;
      while (top > 1 && frame.CellAt(top - 1, left)->ch == kVertical && frame.CellAt(top - 1, left)->attr == kMessageAttr) --top;
      int bottom = kMessageRow;
      while (bottom < platform::kScreenRows && frame.CellAt(bottom + 1, left)->ch == kVertical &&
             frame.CellAt(bottom + 1, left)->attr == kMessageAttr) {
        ++bottom;
      }
      if (top == kMessageRow - 1 && bottom == kMessageRow + 1) return text;  // the one-line box
      std::string joined;
      for (int row = top; row <= bottom; ++row) {
        std::string line;
        for (int c = left + 2; c <= right - 2; ++c) line += static_cast<char>(frame.CellAt(row, c)->ch);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += line;
      }
      return joined;
    }
  }
  return {};
}
}  // namespace

std::vector<std::string> ShownMessages(const platform::HeadlessConsole& console) {
  std::vector<std::string> shown;
  std::string previous;
  for (const platform::VideoMemory& frame : console.Frames()) {
    const std::string text = MessageIn(frame);
    if (!text.empty() && text != previous) shown.push_back(text);
    // Also updated by frames without a box, so the same message counts again when it returns after
    // a gap.
    previous = text;
  }
  return shown;
}

bool MessageWasShown(const platform::HeadlessConsole& console, const std::string& text) {
  const std::vector<std::string> shown = ShownMessages(console);
  return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::string FrameText(const platform::VideoMemory& frame, int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c) {
    const platform::Cell* cell = frame.CellAt(row, c);
    // Null cells are skipped, so the result can be shorter than width.
    if (cell != nullptr) text += static_cast<char>(cell->ch);
  }
  return text;
}

int FrameAttr(const platform::VideoMemory& frame, int row, int col) {
  const platform::Cell* cell = frame.CellAt(row, col);
  return cell != nullptr ? cell->attr : -1;
}

const platform::VideoMemory* LastFrameWith(const platform::HeadlessConsole& console, int row,
                                           const std::string& text) {
  const platform::VideoMemory* found = nullptr;
  for (const platform::VideoMemory& frame : console.Frames()) {
    // The search continues after a match, so a later frame replaces an earlier one.
    if (FrameText(frame, row, 1, platform::kScreenCols).find(text) != std::string::npos) found = &frame;
  }
  return found;
}

}  // namespace blurby::test
