#include "services/field_editor.h"

#include <algorithm>
#include <cstdint>

#include "platform/video.h"
#include "services/text_screen.h"

namespace blurby {

namespace {

// The field of the last fresh start, kept so that a later call can resume it.
struct FieldState {
  bool setUp = false;
  int row = 0;
  int firstCol = 0;
  int width = 0;
  int editAttr = 0;
  bool insert = false;
  int cursorCol = 0;  // where the last call ended
  // Cursor as it was when the field was set up; given back at every end.
  int cursorStart = kOverwriteCursorStart;
  int cursorEnd = kOverwriteCursorEnd;
  bool cursorHidden = false;
};

// The module's state, reached only through here.
FieldState& Field() {
  static FieldState state;
  return state;
}

int LastCol() { return Field().firstCol + Field().width - 1; }

void PaintField(int attr) { PaintRect(Field().row, Field().firstCol, Field().row, LastCol(), attr); }

// Writes `text` over the field's cells in editAttr (spaces where it is short).
void WriteField(const std::string& text) {
  for (int i = 0; i < Field().width; ++i) {
    auto index = static_cast<std::size_t>(i);
    PutChar(Field().row, Field().firstCol + i,
            index < text.size() ? static_cast<std::uint8_t>(text[index]) : ' ');
  }
  PaintField(Field().editAttr);
}

// Column of the last non-blank cell, or firstCol - 1 when all are spaces.
int LastNonBlankCol() {
  for (int c = LastCol(); c >= Field().firstCol; --c)
    if (CharAt(Field().row, c) != ' ') return c;
  return Field().firstCol - 1;
}

// Removes the character at `col`; the rest of the field closes up.
void DeleteAt(int col) {
  for (int c = col; c < LastCol(); ++c) PutChar(Field().row, c, CharAt(Field().row, c + 1));
  PutChar(Field().row, LastCol(), ' ');
}

// Opens a gap at `col`; the character in the last column is lost.
void OpenGapAt(int col) {
  for (int c = LastCol(); c > col; --c) PutChar(Field().row, c, CharAt(Field().row, c - 1));
}

void ShowInsertMode() {
  if (Field().insert)
    SetCursorShape(kInsertCursorStart, kInsertCursorEnd);
  else
    SetCursorShape(kOverwriteCursorStart, kOverwriteCursorEnd);
}

bool WantsResume(KeyCode exitKey) {
  const int mode = static_cast<std::uint16_t>(exitKey) & 0xFF;
  return Field().setUp && (mode == kResumeAtCursor || mode == kResumeAtColumn);
}

void StartFresh(const std::string& text, int width, int editAttr, int row, int col) {
  Field().cursorStart = CursorStartLine();
  Field().cursorEnd = CursorEndLine();
  Field().cursorHidden = CursorHidden();
  Field().insert = Field().cursorEnd - Field().cursorStart >= 4;
  Field().setUp = true;
  Field().row = row;
  Field().firstCol = col;
  Field().width = width;
  Field().editAttr = editAttr;
  WriteField(text);
  Field().cursorCol = col;
}

void Resume(int mode, int col) {
  PaintField(Field().editAttr);
  if (mode == kResumeAtColumn) Field().cursorCol = std::clamp(col, Field().firstCol, LastCol());
}

// Runs the keys until one ends the call; returns that key.
KeyCode KeyLoop(const std::string& text) {
  int& cursor = Field().cursorCol;
  for (;;) {
    ShowInsertMode();
    MoveCursor(Field().row, cursor);
    const KeyCode key = ReadKey();
    if (key >= 32 && key <= 255) {
      if (Field().insert) OpenGapAt(cursor);
      PutChar(Field().row, cursor, static_cast<std::uint8_t>(key));
      if (cursor == LastCol()) return key;
      ++cursor;
      continue;
    }
    switch (key) {
      case keys::Backspace:
        if (cursor == Field().firstCol) return key;
        --cursor;
        DeleteAt(cursor);
        break;
      case keys::Del:
        DeleteAt(cursor);
        break;
      case keys::Left:
        if (cursor == Field().firstCol) return key;
        --cursor;
        break;
      case keys::Right:
        if (cursor == LastCol()) return key;
        ++cursor;
        break;
      case keys::Home:
        cursor = Field().firstCol;
        break;
      case keys::End:
        cursor = std::clamp(LastNonBlankCol() + 1, Field().firstCol, LastCol());
        break;
      case keys::Ins:
        Field().insert = !Field().insert;
        break;
      case keys::AltC:
        for (int c = Field().firstCol; c <= LastCol(); ++c) PutChar(Field().row, c, ' ');
        PaintField(Field().editAttr);
        cursor = Field().firstCol;
        break;
      case keys::AltR:
        WriteField(text);
        break;
      default:
        return key;  // control characters and other extended keys
    }
  }
}

void Finish(std::string& text, int& length, KeyCode& exitKey, KeyCode key, int doneAttr) {
  exitKey = key;
  length = LastNonBlankCol() - Field().firstCol + 1;
  const auto copied = std::min(static_cast<std::size_t>(Field().width), text.size());
  for (std::size_t i = 0; i < copied; ++i)
    text[i] = static_cast<char>(CharAt(Field().row, Field().firstCol + static_cast<int>(i)));
  PaintField(doneAttr);
  SetCursorShape(Field().cursorStart, Field().cursorEnd);
  if (Field().cursorHidden) HideCursor();
}

}  // namespace

void EditField(std::string& text, int& length, KeyCode& exitKey, int doneAttr, int editAttr,
               int row, int col) {
  if (text.empty()) return;
  if (WantsResume(exitKey)) {
    Resume(static_cast<std::uint16_t>(exitKey) & 0xFF, col);
  } else {
    const int room = platform::kScreenCols - col + 1;
    const int width = std::min(static_cast<int>(std::min<std::size_t>(text.size(), 255)), room);
    if (row < 1 || row > platform::kScreenRows || col < 1 || width < 1) return;
    StartFresh(text, width, editAttr, row, col);
  }
  ShowCursor();
  const KeyCode key = KeyLoop(text);
  Finish(text, length, exitKey, key, doneAttr);
}

void ResetFieldState() { Field() = FieldState{}; }

}  // namespace blurby
