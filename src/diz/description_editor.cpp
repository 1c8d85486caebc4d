#include "diz/description_editor.h"

#include <string>
#include <string_view>

#include "services/ascii_text.h"
#include "services/field_editor.h"
#include "services/keyboard.h"
#include "services/text_screen.h"
#include "shell/message_box.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

constexpr int kWindowAttr = 31;
constexpr int kLabelAttr = 30;     // yellow on blue
constexpr int kEditingAttr = 62;   // yellow on cyan
constexpr int kLeftAttr = 48;      // black on cyan
constexpr int kKeyHelpAttr = 47;   // bright white on green
constexpr int kRulerRow = 6;
constexpr int kNumberCol = 4;
constexpr int kBracketCol = kLineCol - 1;
constexpr int kKeyHelpCol = 54;
constexpr std::string_view kRuler = "123456789012345678901234567890123456789012345";
constexpr std::string_view kTooShort = "At least five characters must be entered";
constexpr std::size_t kMinimumFirstLine = 5;

// Code page 437: 17 is the left-pointing triangle, 196 and 217 the Enter
// hook, 25 and 24 the down and up arrows.
constexpr std::string_view kKeyHelp[] = {
    " \x11\xC4\xD9/\x19 - Next Fld       ",
    " \x18     - Prev Fld       ",
    " Ins   - Insert         ",
    " Del   - Delete         ",
    " Alt+C - Clear Fld      ",
    " Alt+R - Restore Fld    ",
    " Esc   - Exit           ",
    " F10   - Insert FILE_ID ",
};
// DrawEditor prints one help text beside each field, indexed by line number less one, so both
// counts must stay equal.
static_assert(std::size(kKeyHelp) == kMaxLines);

// Holds for 0 to 9 only; a tenth line would need another way to print its number.
char Digit(int number) { return static_cast<char>('0' + number); }

std::string Prompt(int line) {
  return std::string("Enter Line ") + Digit(line) + "     F10=Save     Esc=Exit";
}

// Line 1 without its leading and trailing spaces holds at least five characters.
bool FirstLineLongEnough(const DescriptionLines& lines) {
  return TrimSpaces(LineAt(lines, 1)).size() >= kMinimumFirstLine;
}

int NextLine(int line) { return line == kMaxLines ? 1 : line + 1; }
int PreviousLine(int line) { return line == 1 ? kMaxLines : line - 1; }

}  // namespace

void FitLines(DescriptionLines& lines, EditorMode mode) {
  const auto width = static_cast<std::size_t>(kFieldWidth);
  for (int k = 1; k <= kMaxLines; ++k) {
    std::string& line = LineAt(lines, k);
    // Typed text is lost here, which is why CreateDescription reopens the editor in Existing mode
    // after a failed save.
    if (mode == EditorMode::New)
      line.assign(width, ' ');
    else if (line.size() < width)
      line.resize(width, ' ');
  }
}

void DrawEditor(EditorMode mode, const DescriptionLines& lines) {
  PutText(kRuler, kRulerRow, kLineCol, kLabelAttr);
  const std::string blank(static_cast<std::size_t>(kFieldWidth), ' ');
  for (int k = 1; k <= kMaxLines; ++k) {
    const int row = kRulerRow + k;
    PutText(std::string(1, Digit(k)), row, kNumberCol, kLabelAttr);
    // With 45 characters the brackets land in columns 6 and 52 around text in 7 to 51, just clear
    // of the key help at 54.
    if (mode == EditorMode::Existing)
      PutText("[" + LineAt(lines, k) + "]", row, kBracketCol, kEditingAttr);
    else
      PutText("[" + blank + "]", row, kBracketCol, kLeftAttr);
    PutText(kKeyHelp[k - 1], row, kKeyHelpCol, kKeyHelpAttr);
  }
}

bool EditDescription(EditorMode mode, DescriptionLines& lines) {
  PopupWindow(0, kPopupOpen, kEditorTop, kEditorLeft, kEditorBottom, kEditorRight, kWindowAttr);
  FitLines(lines, mode);
  DrawEditor(mode, lines);
  ShowCursor();
  bool saved = false;
  int current = 1;
  KeyCode exitKey = 0;  // kept across lines: it is the field's start mode
  for (;;) {
    StatusLine(Prompt(current));
    std::string work = LineAt(lines, current);
    int length = 0;
    EditField(work, length, exitKey, kLeftAttr, kEditingAttr, current + kRulerRow, kLineCol);
    LineAt(lines, current) = work;
    // Tested ahead of the full-line rule below, so Esc still leaves from a filled field.
    if (exitKey == keys::Esc) {
      HideCursor();
      lines.fill(std::string());
      break;
    }
    // A filled last column moves on, whatever key ended the field.
    if (length == kFieldWidth) exitKey = keys::Enter;
    if (exitKey == keys::Enter || exitKey == keys::Down) {
      current = NextLine(current);
    } else if (exitKey == keys::Up) {
      current = PreviousLine(current);
    } else if (exitKey == keys::F10) {
      if (FirstLineLongEnough(lines)) {
        HideCursor();
        saved = true;
        break;
      }
      Beep();
      ShowTimedMessage(kTooShort);
    } else {
      Beep();
    }
  }
  PopupWindow(0, kPopupClose, kEditorTop, kEditorLeft, kEditorBottom, kEditorRight, kWindowAttr);
  return saved;
}

}  // namespace blurby
