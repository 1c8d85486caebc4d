#include "viewer/viewer_search.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/text_encoding.h"
#include "services/field_editor.h"
#include "services/file_error.h"
#include "services/keyboard.h"
#include "services/text_screen.h"
#include "services/ascii_text.h"
#include "viewer/expand_tabs.h"
#include "viewer/viewer_steps.h"

namespace blurby {

namespace {

// The last text searched for, reached only through here.
std::string& Searched() {
  static std::string text;
  return text;
}

constexpr int kBoxAttr = kSearchHighlightAttr;
constexpr int kShadowAttr = 8;

// The prompt box on rows 4-9. Returns the text entered, or nothing after Esc
// or an empty field.
std::optional<std::string> AskForSearchText() {
  const SavedArea saved(4, 1, 9, 80);
  FillRect(4, 10, 8, 70, kBoxAttr);
  DrawFrame(4, 10, 8, 70, 2, kBoxAttr);
  PaintShadow(4, 10, 8, 70, 2, kShadowAttr);
  DrawFrame(5, 31, 7, 69, 1, kBoxAttr);
  MoveCursor(6, 11);
  PutTextAtCursor(" Enter Search Text: ", kBoxAttr);

  std::string field = Searched().substr(0, kSearchFieldWidth);
  field.resize(kSearchFieldWidth, ' ');
  int length = 0;
  KeyCode exitKey = 0;
  do {
    EditField(field, length, exitKey, kBoxAttr, kBoxAttr, 6, 32);
  } while (exitKey != keys::Enter && exitKey != keys::Esc);
  saved.Restore();

  if (exitKey == keys::Esc || length == 0) return std::nullopt;
  return field.substr(0, static_cast<std::size_t>(length));
}

void ShowMatchNotFound() {
  const SavedArea saved(4, 1, 7, 80);
  FillRect(4, 30, 6, 49, kBoxAttr);
  DrawFrame(4, 30, 6, 49, 2, kBoxAttr);
  MoveCursor(5, 32);
  PutTextAtCursor("Match not found!", kBoxAttr);
  PaintShadow(4, 30, 6, 49, 2, kShadowAttr);
  ReadKey();  // a key typed ahead answers it at once
  saved.Restore();
}

// The text of the line being searched: read where its start is known, else
// taken from the indexer, which reads the next unindexed line.
bool FetchSearchLine(ViewerState& state) {
  SearchProgress& p = state.search;
  HeldText line;
  if (p.line < state.indexedLines || state.indexComplete) {
    SeekToLine(state, p.line);
    std::optional<HeldText> read = ReadTextLine(state);
    if (!read) return false;
    line = std::move(*read);
  } else if (!IndexNextLine(state, &line)) {
    return false;
  }
  std::string prepared = ExpandTabs(AsciiCapitals(line.text), kViewerTabSize, state.encoding);
  if (prepared.size() > line.text.size() &&
      !line.memory.Grow(static_cast<std::int64_t>(prepared.size() - line.text.size()))) {
    SetLastFileError(file_error::kOutOfTextMemory);
    return false;
  }
  line.text = std::move(prepared);
  p.lineText = std::move(line);
  return true;
}

// The search text as the file's bytes would hold it: typed text is code page
// 437, and a UTF-8 file holds its characters as UTF-8.
std::string Pattern(const ViewerState& state) {
  if (state.encoding == platform::TextEncoding::kUtf8) return platform::Cp437ToUtf8(Searched());
  return Searched();
}

// 1-based position of the first occurrence starting at `from` or later; 0 none.
int FindFrom(const std::string& text, const std::string& pattern, int from) {
  const std::size_t at = text.find(pattern, static_cast<std::size_t>(from - 1));
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// Runs the search loop until a match or one whole pass without any.
bool FindNextMatch(ViewerState& state) {
  SearchProgress& p = state.search;
  for (;;) {
    if (p.column == 0 && !FetchSearchLine(state)) return false;
    p.column = FindFrom(p.lineText.text, Pattern(state), p.column + 1);
    if (p.column != 0) return true;
    ++p.line;
    // Tested before a wrap can take the line back to 1: a continued search
    // that starts on the index's last line would otherwise never pass it.
    bool pastStart = p.wrapped && p.line > p.startLine;
    if (state.indexComplete && (p.line > state.indexedLines || p.line > kLastShownLine)) {
      p.wrapped = true;
      p.line = 1;
    }
    pastStart = pastStart || (p.wrapped && p.line > p.startLine);
    if (pastStart && !p.hit) return true;
  }
}

// Moves the window so that the match is in it and highlights the match.
bool ShowMatch(ViewerState& state) {
  SearchProgress& p = state.search;
  const ViewerGeometry& w = state.window;
  p.hit = true;
  if (p.line > state.nextLine - 1 || p.line < state.nextLine - w.height) {
    if (ReadPositionAtEnd(state))
      state.nextLine = p.line + 1;
    else
      state.nextLine = std::max(p.line - 1, 1);
    if (!ReadPageForward(state)) return false;
  }
  const int firstLine = state.nextLine - w.height;
  const int row = firstLine >= 1 ? p.line - firstLine + 1 : p.line;

  // Columns count characters; the match's place in the line is in bytes.
  const int length = static_cast<int>(platform::CountChars(Pattern(state), state.encoding));
  const std::string_view before =
      std::string_view(p.lineText.text).substr(0, static_cast<std::size_t>(p.column - 1));
  const int column = static_cast<int>(platform::CountChars(before, state.encoding)) + 1;
  if (state.leftColumn >= column) state.leftColumn = 1;
  int col = column - state.leftColumn + 1;
  if (col > w.width - length) {
    state.leftColumn = std::max(column - w.width / 2, 1);
    col = column - state.leftColumn + 1;
  }

  MoveCursor(w.row0 + 1, w.col0 + 1);
  PutLines(state.windowLines, 0, w.height, state.leftColumn, w.width, w.attr, state.encoding);
  const int right = std::min(w.col0 + col + length - 1, w.col0 + w.width);
  PaintRect(w.row0 + row, w.col0 + col, w.row0 + row, right, kSearchHighlightAttr);
  state.keepHighlight = true;
  p.lastHitNextLine = state.nextLine;
  return true;
}

}  // namespace

const std::string& SearchText() { return Searched(); }
void ResetSearchText() { Searched().clear(); }

bool SearchInViewer(ViewerState& state) {
  const std::optional<std::string> entered = AskForSearchText();
  if (!entered) return true;

  SearchProgress& p = state.search;
  if (*entered != Searched() || state.nextLine != p.lastHitNextLine) {
    Searched() = AsciiCapitals(*entered);
    p.line = std::max(state.nextLine - state.window.height, 1);
    p.hit = false;
    p.wrapped = false;
    p.column = 0;
  }
  p.startLine = p.line;

  if (!FindNextMatch(state)) return false;
  if (p.column != 0) {
    if (!ShowMatch(state)) return false;
  } else {
    ShowMatchNotFound();
  }
  // Down and PgDn look for the file's end where the window ends, not where
  // the search stopped reading.
  SeekToLine(state, state.nextLine);
  return true;
}

}  // namespace blurby
