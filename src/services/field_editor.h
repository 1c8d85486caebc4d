#pragma once
// One line of text edited in place on the screen's own cells: insert and
// overwrite, cursor keys, Backspace and Del, Alt+C (clear) and Alt+R
// (restore). Any key the field does not handle ends the call and is reported,
// so the caller decides what it means.
#include <string>

#include "services/keyboard.h"

namespace blurby {

// Start modes. An ExitKey whose low byte is one of these continues the field
// of the previous call (Ctrl+A and Ctrl+B end a call with exactly these codes).
inline constexpr KeyCode kResumeAtCursor = 1;  // cursor where the last call ended
inline constexpr KeyCode kResumeAtColumn = 2;  // cursor on column Col

// Cursor shapes in scan lines.
inline constexpr int kInsertCursorStart = 3;
inline constexpr int kInsertCursorEnd = 7;
inline constexpr int kOverwriteCursorStart = 6;
inline constexpr int kOverwriteCursorEnd = 7;

// Edits `text` in a field of text.size() cells at (row, col), painted in
// editAttr while editing and in doneAttr when the call ends.
//   text    in: the starting text; out: the field's characters, same length.
//   length  out: characters up to and including the last non-blank one.
//   exitKey in: start mode (see above); out: the key that ended the call.
// An empty text returns at once and leaves length and exitKey alone. The
// field never reaches past the screen's last column: characters of text that
// would lie beyond it are left as they are.
void EditField(std::string& text, int& length, KeyCode& exitKey, int doneAttr, int editAttr,
               int row, int col);

// Forgets the field kept for resuming (program start).
void ResetFieldState();

}  // namespace blurby
