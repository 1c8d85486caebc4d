#pragma once
// The selection list: one item per row, a highlight bar moved with the cursor
// keys, scrolling when the list is longer than its window.
#include <functional>
#include <span>
#include <string>

#include "services/keyboard.h"

namespace blurby {

struct PickResult {
  KeyCode key = 0;    // the key that ended the call
  int selection = 1;  // item highlighted then (1-based)
};

// items[0] is item 1. `count` items (1 or more) are offered; `selection` is the
// item to highlight first (0 means item 1). Every key other than Up, Down, Home,
// End, PgUp and PgDn ends the call. The items stay on the screen afterwards.
// `highlighted`, when given, is told the highlighted item before each wait.
PickResult PickList(std::span<const std::string> items, int visibleRows, int count, int selection,
                    int normalAttr, int highlightAttr, int topRow, int leftCol,
                    const std::function<void(int)>& highlighted = {});

// A letter or digit typed in a list of names: the next item after `current`
// (1-based, wrapping past the last to the first, `current` itself last) whose
// first character other than a blank is that letter or digit in either case.
// 0 when `key` is no letter or digit, or no item starts with it.
int NextItemStartingWith(std::span<const std::string> items, int current, KeyCode key);

}  // namespace blurby
