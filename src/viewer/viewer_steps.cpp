/*
 * Reads lines of the open file into the window's rows and builds the table of line starts that
 * leads back to them. A step usually seeks to a recorded start, reads and joins the pieces of one
 * line, expands its tabs, and stores the text together with its memory lease. Each start is the
 * previous start plus the bytes that line took, so FillWindow, which sets the first one, must run
 * before the other steps. The steps share nextLine, indexedLines and the file's read position;
 * tests for the end of the file look at the position the last read or seek left.
 */
#include "viewer/viewer_steps.h"

#include <algorithm>
#include <utility>

#include "services/file_error.h"
#include "services/text_file.h"
#include "services/text_memory.h"
#include "services/text_screen.h"
#include "viewer/expand_tabs.h"

namespace blurby {

namespace {

// Which bookkeeping a line read does besides reading.
struct LineBookkeeping {
  bool recordNext = false;     // record where the following line starts
  bool updateLongest = false;  // let the line count for LongestLine
};

bool OutOfTextMemory() {
  SetLastFileError(file_error::kOutOfTextMemory);
  return false;
}

// Indexed by line number with no range check: entry 0 stands unused and kLineIndexEntries is the
// highest valid line.
std::uint32_t& StartOf(ViewerState& state, int line) {
  return state.lineStart[static_cast<std::size_t>(line)];
}

// Reads line `line` at the read position; the result has its tabs expanded
// and holds text memory for what it keeps.
std::optional<HeldText> ReadLine(ViewerState& state, int line, LineBookkeeping bookkeeping) {
  std::optional<HeldText> read = ReadTextLine(state);
  if (!read) return std::nullopt;
  const std::size_t rawLength = read->text.size();
  if (bookkeeping.recordNext) StartOf(state, line + 1) = StartOf(state, line) + read->fileBytes;
  std::string expanded = ExpandTabs(read->text, kViewerTabSize, state.encoding);
  // The lease already covers the raw pieces, so only the growth is added: 10 bytes expanded to 17
  // take 7 more.
  if (expanded.size() > rawLength &&
      !read->memory.Grow(static_cast<std::int64_t>(expanded.size() - rawLength))) {
    OutOfTextMemory();
    return std::nullopt;
  }
  read->text = std::move(expanded);
  if (bookkeeping.updateLongest)
    state.longestLine =
        std::max(state.longestLine, static_cast<int>(platform::CountChars(read->text, state.encoding)));
  return read;
}

void SetRow(ViewerState& state, int row, HeldText&& line) {
  const auto index = static_cast<std::size_t>(row - 1);
  state.windowLines[index] = std::move(line.text);
  state.rowMemory[index] = std::move(line.memory);
}

// Rows 2..Height move up one row; the old row 1 is dropped.
void ShiftRowsUp(ViewerState& state) {
  // With rows A B C this gives B C A. The old first row sits in the last place until SetRow
  // overwrites it. The window needs at least one row, as begin() + 1 is invalid on an empty
  // vector.
  std::rotate(state.windowLines.begin(), state.windowLines.begin() + 1, state.windowLines.end());
  std::rotate(state.rowMemory.begin(), state.rowMemory.begin() + 1, state.rowMemory.end());
}

// Rows 1..Height - 1 move down one row; the old last row is dropped.
void ShiftRowsDown(ViewerState& state) {
  std::rotate(state.windowLines.rbegin(), state.windowLines.rbegin() + 1, state.windowLines.rend());
  std::rotate(state.rowMemory.rbegin(), state.rowMemory.rbegin() + 1, state.rowMemory.rend());
}

// Reads line `line` at the read position into `row`.
bool ReadIntoRow(ViewerState& state, int line, int row, LineBookkeeping bookkeeping) {
  // `line` serves the bookkeeping only; the caller must have placed the read position. The row
  // keeps its old text when the read fails.
  std::optional<HeldText> read = ReadLine(state, line, bookkeeping);
  if (!read) return false;
  SetRow(state, row, std::move(*read));
  return true;
}

// Reads Height lines one after the other from the start of `firstLine` into
// rows 1..Height, stopping at the end of the file (later rows keep their text).
bool ReadRowsInSequence(ViewerState& state, int firstLine, bool updateLongest) {
  // One seek is enough, because each read leaves the position at the start of the following line.
  SeekToLine(state, firstLine);
  for (int r = 1; r <= state.window.height; ++r) {
    if (ReadPositionAtEnd(state)) break;
    if (!ReadIntoRow(state, firstLine + r - 1, r, {false, updateLongest})) return false;
  }
  return true;
}

bool RoomBelowWindow(const ViewerState& state) {
  // Reading line n records the start of n + 1, so 16,382 is the last line let through; its
  // successor fills the final entry.
  return state.nextLine < kLineIndexEntries && !ReadPositionAtEnd(state);
}

}  // namespace

ViewerState MakeViewerState(const ViewerGeometry& window) {
  ViewerState state;
  state.window = window;
  const auto rows = static_cast<std::size_t>(std::max(window.height, 0));
  state.windowLines.resize(rows);
  state.rowMemory.resize(rows);
  state.lineStart.assign(static_cast<std::size_t>(kLineIndexEntries) + 1, 0);
  return state;
}

void SeekToLine(ViewerState& state, int line) {
  // Turns the 1-based start into a 0-based offset: start 8 seeks to 7.
  FileSeek(state.handle, StartOf(state, line) - 1u);
}

bool ReadPositionAtEnd(const ViewerState& state) { return FileAtEnd(state.handle); }

std::optional<HeldText> ReadTextLine(ViewerState& state) {
  HeldText line;
  do {
    // Tested before every piece, so a very long line can still fail halfway; the pieces joined so
    // far are then dropped.
    if (FreeTextMemory() < kTextMemoryFloor) {
      OutOfTextMemory();
      return std::nullopt;
    }
    std::size_t taken = 0;
    std::string piece = FileReadLine(state.handle, state.readBuffer, taken);
    const int code = LastFileError();
    line.fileBytes += static_cast<std::uint32_t>(taken);
    if (!line.memory.Grow(static_cast<std::int64_t>(piece.size()))) {
      OutOfTextMemory();
      return std::nullopt;
    }
    line.text += piece;
    // Only kLineContinues asks for another piece. Any other code, an error included, ends the line
    // with what has been joined.
    if (code != file_error::kLineContinues) break;
  } while (true);
  return line;
}

bool FillWindow(ViewerState& state) {
  state.longestLine = 0;
  state.nextLine = 1;
  StartOf(state, 1) = 1;
  // The failure test comes before the next read, so the read that ran into the end still fills a
  // row and counts as a line.
  while (state.nextLine <= state.window.height && !FileFailed()) {
    if (!ReadIntoRow(state, state.nextLine, state.nextLine, {true, true})) return false;
    ++state.nextLine;
  }
  state.indexedLines = state.nextLine;
  return true;
}

bool IndexNextLine(ViewerState& state, HeldText* lineRead) {
  if (lineRead != nullptr) *lineRead = HeldText{};
  // A true result means either that a line was read or that the index is complete; callers tell
  // them apart by indexComplete. The end is tested before the seek, at the current read position.
  if (state.indexedLines < kLineIndexEntries && !ReadPositionAtEnd(state)) {
    SeekToLine(state, state.indexedLines);
    std::optional<HeldText> read = ReadLine(state, state.indexedLines, {true, true});
    if (!read) return false;
    if (lineRead != nullptr) *lineRead = std::move(*read);
    ++state.indexedLines;
  } else {
    state.indexComplete = true;
    SeekToLine(state, state.nextLine);
  }
  return true;
}

bool ReadPageForward(ViewerState& state) {
  const int height = state.window.height;
  for (int r = 1; r <= height; ++r) {
    if (!RoomBelowWindow(state)) continue;
    SeekToLine(state, state.nextLine);
    if (!ReadIntoRow(state, state.nextLine, r, {true, true})) return false;
    ++state.nextLine;
  }
  if (state.nextLine >= kLineIndexEntries || ReadPositionAtEnd(state)) {
    // Never above line 1, even for a file shorter than the window.
    state.nextLine = std::max(state.nextLine - height, 1);
    for (int r = 1; r <= height; ++r) {
      SeekToLine(state, state.nextLine);
      if (!ReadIntoRow(state, state.nextLine, r, {true, false})) return false;
      ++state.nextLine;
    }
  }
  // The lines read here are known now, as after Down: the indexer goes on
  // below them, and an index found complete here is complete indeed.
  state.indexedLines = std::max(state.indexedLines, state.nextLine);
  return true;
}

bool ScrollDown(ViewerState& state) {
  // Must precede the shift, or the window would lose its top row with no line to put below.
  if (!RoomBelowWindow(state)) return true;
  ShiftRowsUp(state);
  SeekToLine(state, state.nextLine);
  state.indexedLines = std::max(state.indexedLines, state.nextLine);
  if (!ReadIntoRow(state, state.nextLine, state.window.height, {true, true})) return false;
  ++state.nextLine;
  return true;
}

bool ScrollUp(ViewerState& state) {
  const int height = state.window.height;
  if (state.nextLine - height <= 1) return true;
  --state.nextLine;
  const int topLine = state.nextLine - height;
  SeekToLine(state, topLine);
  std::optional<HeldText> read = ReadLine(state, topLine, {false, true});
  if (!read) return false;
  // Shifted only after the read succeeded, so a failure leaves the rows in place.
  ShiftRowsDown(state);
  SetRow(state, 1, std::move(*read));
  return true;
}

bool PageDown(ViewerState& state) {
  if (ReadPositionAtEnd(state)) return true;
  return ReadPageForward(state);
}

bool PageUp(ViewerState& state) {
  const int height = state.window.height;
  state.nextLine -= height;
  if (state.nextLine - height < 1) state.nextLine = height + 1;
  return ReadRowsInSequence(state, state.nextLine - height, true);
}

bool GoHome(ViewerState& state) {
  state.nextLine = state.window.height + 1;
  // These lines were counted for longestLine by FillWindow, so they need not count again.
  if (!ReadRowsInSequence(state, 1, false)) return false;
  state.leftColumn = 1;
  return true;
}

bool GoEnd(ViewerState& state) {
  while (!state.indexComplete)
    if (!IndexNextLine(state)) return false;
  const int height = state.window.height;
  // indexedLines is one past the last indexed line: 100 lines give 101, and height 20 then shows
  // 81 to 100.
  state.nextLine = std::max(state.indexedLines - height, 1);
  for (int r = 1; r <= height; ++r) {
    SeekToLine(state, state.nextLine);
    if (!ReadIntoRow(state, state.nextLine, r, {false, false})) return false;
    ++state.nextLine;
  }
  return true;
}

void ScrollLeft(ViewerState& state) {
  if (state.leftColumn > 1) --state.leftColumn;
}

void ScrollRight(ViewerState& state) {
  // Stops one column past the longest line read so far: with a longest line of 80, leftColumn can
  // reach 81.
  if (state.longestLine >= state.leftColumn) ++state.leftColumn;
}

void ScrollToFirstColumn(ViewerState& state) { state.leftColumn = 1; }

void RedrawWindow(ViewerState& state) {
  const ViewerGeometry& w = state.window;
  MoveCursor(w.row0 + 1, w.col0 + 1);
  const int attr = state.keepHighlight ? kKeepAttr : w.attr;
  // Cleared at once, so the highlight survives exactly one redraw.
  state.keepHighlight = false;
  PutLines(state.windowLines, 0, w.height, state.leftColumn, w.width, attr, state.encoding);
}

void UpdateViewerScrollBars(ViewerState& state) {
  UpdateScrollBars(state.window,
                   {state.leftColumn, state.longestLine, state.nextLine, state.indexedLines,
                    state.indexComplete},
                   state.thumbs);
}

}  // namespace blurby
