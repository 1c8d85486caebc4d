#pragma once
// The text viewer's steps: reading lines, indexing, filling and moving the
// window, and the redraw. Steps that read the file return false when text
// memory ran low; LastFileError is then 14 and the viewer must close at once.
#include <optional>

#include "viewer/viewer_state.h"

namespace blurby {

// Moves the read position to the start of `line` (its recorded start - 1,
// taken unsigned: an unrecorded line seeks past the end and reads as empty).
void SeekToLine(ViewerState& state, int line);
// True when no byte is left at the read position, wherever that is.
bool ReadPositionAtEnd(const ViewerState& state);

// One whole line at the read position, pieces joined, before tab expansion.
// Empty past the end of the file. nullopt when text memory ran low.
std::optional<HeldText> ReadTextLine(ViewerState& state);

// The first Height lines into the window (an empty file, or a file shorter
// than the window, ends with one empty read past its end).
[[nodiscard]] bool FillWindow(ViewerState& state);

// Reads the next line that is not in the index yet and records where the one
// after it starts; at the end of the file (or of the index) marks the index
// complete and puts the read position back where the window ends. When
// `lineRead` is given it receives the line read (tabs expanded), or an empty
// text when none was read.
[[nodiscard]] bool IndexNextLine(ViewerState& state, HeldText* lineRead = nullptr);

// The next Height lines; at the end of the file the last Height lines instead.
[[nodiscard]] bool ReadPageForward(ViewerState& state);

// The key actions.
[[nodiscard]] bool ScrollDown(ViewerState& state);
[[nodiscard]] bool ScrollUp(ViewerState& state);
[[nodiscard]] bool PageDown(ViewerState& state);
[[nodiscard]] bool PageUp(ViewerState& state);
[[nodiscard]] bool GoHome(ViewerState& state);
[[nodiscard]] bool GoEnd(ViewerState& state);
void ScrollLeft(ViewerState& state);
void ScrollRight(ViewerState& state);
void ScrollToFirstColumn(ViewerState& state);

// Rewrites the whole text area from LeftColumn; after a search hit this once
// writes characters only.
void RedrawWindow(ViewerState& state);
void UpdateViewerScrollBars(ViewerState& state);

}  // namespace blurby
