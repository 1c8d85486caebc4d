#include "shell/popup_picker.h"

#include <algorithm>

#include "services/keyboard.h"
#include "services/pick_list.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

constexpr int kWindowSlot = 1;
constexpr int kTop = 5;
constexpr int kMaxVisible = 10;
constexpr int kListAttr = 31;
constexpr int kHighlightAttr = 79;

}  // namespace

int PickInPopup(std::span<const std::string> lines, const PopupPickerPlace& place) {
  const int count = static_cast<int>(lines.size());
  const int visible = std::min(count, kMaxVisible);
  const int bottom = visible + 6;
  PopupWindow(kWindowSlot, kPopupOpen, kTop, place.left, bottom, place.right, kListAttr);
  StatusLine(place.prompt);

  PickResult choice;
  for (;;) {
    choice = PickList(lines, visible, count, choice.selection, kListAttr, kHighlightAttr, kTop + 1,
                      place.left + 1);
    if (choice.key == keys::Enter || choice.key == keys::Esc) break;
    // A letter or digit moves to the next line that starts with it.
    if (const int item = NextItemStartingWith(lines, choice.selection, choice.key); item != 0) {
      choice.selection = item;
      continue;
    }
    Beep();
  }

  PopupWindow(kWindowSlot, kPopupClose, kTop, place.left, bottom, place.right, kListAttr);
  StatusLine("");
  return choice.key == keys::Esc ? 0 : choice.selection;
}

}  // namespace blurby
