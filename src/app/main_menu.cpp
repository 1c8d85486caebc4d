/*
 * Draws the eight-item menu with its frame and shadow, then turns the outcome of PickList into one
 * number for the caller.
 */
#include "app/main_menu.h"

#include <string>
#include <vector>

#include "services/keyboard.h"
#include "services/pick_list.h"
#include "services/text_screen.h"

namespace blurby {

namespace {
// The order sets the return value: " Exit Program" stands eighth because kMenuExit is 8, so moving
// an item changes what callers receive.
const std::vector<std::string> kMenuItems = {
    " View File In Zip             ", " Create New FILE_ID           ",
    " Edit FILE_ID in archive      ", " Insert FILE_ID into archive  ",
    " Extract FILE_ID from archive ", " Delete FILE_ID from archive  ",
    " Set Default Archive          ", " Exit Program                 ",
};
}  // namespace

int MainMenu() {
  DrawFrame(5, 4, 14, 35, 1, 48);
  PaintRect(6, 36, 15, 36, 7);
  PaintRect(15, 6, 15, 35, 7);
  const PickResult picked = PickList(kMenuItems, 8, 8, 0, 48, 79, 6, 5);
  if (picked.key == keys::Esc) return kMenuEsc;
  return picked.selection;
}

}  // namespace blurby
