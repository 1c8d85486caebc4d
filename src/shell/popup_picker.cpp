/*
 * Shows the lines in a framed popup and loops on PickList until Enter or Esc ends the choice.
 * Letter jumps and beeps are handled here, between calls to PickList. The popup, the prompt and
 * the saved copy of row 20 are set up before the loop and undone after it, so both ways out share
 * one cleanup.
 */
#include "shell/popup_picker.h"

#include <algorithm>

#include "services/keyboard.h"
#include "services/name_field.h"
#include "services/pick_list.h"
#include "services/text_screen.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

constexpr int kWindowSlot = 1;
constexpr int kTop = 5;
constexpr int kMaxVisible = 10;
constexpr int kListAttr = 31;
constexpr int kHighlightAttr = 79;
constexpr int kWholeNameRow = 20;
constexpr int kWholeNameAttr = 7;

// Row 20 for the highlighted line: its whole name when the line shows it
// shortened, else as it was before the picker opened.
void ShowWholeName(const SavedArea& row, std::span<const std::string> wholeNames, int line) {
  // Restored first, so a shorter name leaves no tail of a longer one behind.
  row.Restore();
  const auto index = static_cast<std::size_t>(line - 1);
  // With no whole names given, every line returns here and row 20 stays untouched.
  if (index >= wholeNames.size() || NameLength(wholeNames[index]) <= kShortNameWidth) return;
  std::string shown = NameOnScreen(wholeNames[index]);
  if (shown.size() > 80) shown.resize(80);
  PutText(shown, kWholeNameRow, 1, kWholeNameAttr);
}

}  // namespace

int PickInPopup(std::span<const std::string> lines, const PopupPickerPlace& place) {
  const int count = static_cast<int>(lines.size());
  const int visible = std::min(count, kMaxVisible);
  // The list starts on row 6: three lines fill rows 6-8 and the bottom border is row 9.
  const int bottom = visible + 6;
  PopupWindow(kWindowSlot, kPopupOpen, kTop, place.left, bottom, place.right, kListAttr);
  StatusLine(place.prompt);

  const SavedArea wholeNameRow(kWholeNameRow, 1, kWholeNameRow, 80);
  const auto highlighted = [&](int line) { ShowWholeName(wholeNameRow, place.wholeNames, line); };
  PickResult choice;
  // The clamp needs a count of at least 1; a first line of 7 among three becomes 3.
  choice.selection = std::clamp(place.firstLine, 1, count);
  for (;;) {
    // The selection goes in as well as out, so the highlight keeps its place after a beep.
    choice = PickList(lines, visible, count, choice.selection, kListAttr, kHighlightAttr, kTop + 1,
                      place.left + 1, highlighted);
    if (choice.key == keys::Enter || choice.key == keys::Esc) break;
    // A letter or digit moves to the next line that starts with it.
    if (const int item = NextItemStartingWith(lines, choice.selection, choice.key); item != 0) {
      choice.selection = item;
      continue;
    }
    Beep();
  }

  wholeNameRow.Restore();
  PopupWindow(kWindowSlot, kPopupClose, kTop, place.left, bottom, place.right, kListAttr);
  StatusLine("");
  return choice.key == keys::Esc ? 0 : choice.selection;
}

}  // namespace blurby
