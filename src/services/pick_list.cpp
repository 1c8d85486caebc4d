/*
 * Runs a scrolling list and returns the key that ended it together with the highlighted item.
 * PickList sets up one ListWindow, then loops: Draw paints the rows, the callback hears the
 * selection, ReadKey gets a key, and Move either changes the window or ends the loop. Item numbers
 * count from 1 throughout, so 1 is taken off only to index the span. NextItemStartingWith stands
 * apart from the loop; its caller decides what to do with the result.
 */
#include "services/pick_list.h"

#include <algorithm>

#include "services/text_screen.h"

namespace blurby {

namespace {
// PickList sets up and Move keeps 1 <= top <= sel <= bottom <= count, with visible rows from top
// to bottom, so Draw's indexing stays in range.
struct ListWindow {
  int count;
  int visible;
  int sel;
  int top;
  int bottom;
};

void Draw(std::span<const std::string> items, const ListWindow& w, int normalAttr,
          int highlightAttr, int topRow, int leftCol) {
  for (int i = w.top; i <= w.bottom; ++i) {
    PutText(items[static_cast<std::size_t>(i - 1)], topRow + i - w.top, leftCol,
            i == w.sel ? highlightAttr : normalAttr);
  }
}

// Applies a moving key; false when the key ends the call.
bool Move(ListWindow& w, KeyCode key) {
  switch (key) {
    case keys::Down:
      if (w.sel < w.count) {
        ++w.sel;
        if (w.sel > w.bottom) ++w.top, ++w.bottom;
      }
      return true;
    case keys::Up:
      if (w.sel > 1) {
        --w.sel;
        if (w.sel < w.top) --w.top, --w.bottom;
      }
      return true;
    case keys::Home:
      w.sel = 1;
      w.top = 1;
      w.bottom = w.visible;
      return true;
    case keys::End:
      w.sel = w.count;
      w.bottom = w.count;
      w.top = w.count - w.visible + 1;
      return true;
    case keys::PgUp: {
      // Bar and window shift by the same step, so the bar keeps its screen row. With 5 visible and
      // top at 4 the step is 3; with top at 1 it is 0 and nothing moves.
      const int step = std::min(w.visible, w.top - 1);
      w.sel -= step, w.top -= step, w.bottom -= step;
      return true;
    }
    case keys::PgDn: {
      const int step = std::min(w.visible, w.count - w.bottom);
      w.sel += step, w.top += step, w.bottom += step;
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

int NextItemStartingWith(std::span<const std::string> items, int current, KeyCode key) {
  const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const bool letterOrDigit = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  const int count = static_cast<int>(items.size());
  if (!letterOrDigit || count == 0) return 0;
  const int wanted = lower(key);
  current = std::clamp(current, 1, count);
  for (int step = 1; step <= count; ++step) {
    // With 5 items and current 4 the steps visit 5, 1, 2, 3 and then 4 itself.
    const int item = (current - 1 + step) % count + 1;
    const std::string& text = items[static_cast<std::size_t>(item - 1)];
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && lower(static_cast<unsigned char>(text[first])) == wanted) return item;
  }
  return 0;
}

PickResult PickList(std::span<const std::string> items, int visibleRows, int count, int selection,
                    int normalAttr, int highlightAttr, int topRow, int leftCol,
                    const std::function<void(int)>& highlighted) {
  // Never show more items than exist.
  count = std::clamp(count, 0, static_cast<int>(items.size()));
  if (count < 1) return {keys::Esc, 0};
  ListWindow w{};
  w.count = count;
  w.sel = std::clamp(selection == 0 ? 1 : selection, 1, count);
  w.visible = std::max(1, std::min(visibleRows, count));
  // The selection opens on the top row unless the list ends too soon: 10 items, 4 visible and
  // selection 9 give bottom 10 and top 7.
  w.bottom = std::min(w.sel + w.visible - 1, count);
  w.top = w.bottom - w.visible + 1;
  for (;;) {
    Draw(items, w, normalAttr, highlightAttr, topRow, leftCol);
    if (highlighted) highlighted(w.sel);
    const KeyCode key = ReadKey();
    if (!Move(w, key)) return {key, w.sel};
  }
}

}  // namespace blurby
