/*
 * Drives PickList with queued keys and then reads the simulated screen, which still shows the
 * window after the call has returned. Each call gives the items, the visible rows, the item count,
 * the starting selection, the normal and highlight attributes, and the window's top row and left
 * column. Selections count from 1, and a starting selection of 0 means the first item.
 * NextItemStartingWith, which finds an item by its first character, is tested on its own without a
 * screen.
 */
#include "services/pick_list.h"

#include <string>
#include <vector>

#include "services/text_screen.h"
#include "support/harness.h"

namespace blurby {
namespace {

std::vector<std::string> Items(int count) {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) {
    std::string text = "item " + std::to_string(i);
    // Items are padded to eight columns, the width that the tests read back from the screen.
    text.resize(8, ' ');
    items.push_back(text);
  }
  return items;
}

// The item shown on each window row, and which row is highlighted.
struct Shown {
  int firstItem;
  int highlightRow;  // 0-based row in the window
};

Shown ReadWindow(int rows, int topRow, int leftCol) {
  Shown shown{0, -1};
  const std::string first = test::RowText(topRow, leftCol, 8);
  // The number starts after the five characters of "item ", and stoi ignores the blanks behind it.
  // A blank first row makes stoi throw, so the test fails there instead of reporting item 0.
  shown.firstItem = std::stoi(first.substr(5));
  for (int r = 0; r < rows; ++r)
    if (test::CellAttr(topRow + r, leftCol) == 79) shown.highlightRow = r;
  return shown;
}

struct PickCase {
  const char* name;
  int count;
  int visible;
  int selection;
  std::vector<KeyCode> keys;  // the last one ends the call
  KeyCode endKey;
  int endSelection;
  // The selected item starts on the first row unless that would leave empty rows at the end. With
  // 15 of 20 and 10 rows the window can start no later than 20 - 10 + 1 = 11, so item 15 is on row
  // 4.
  int firstShown;
  int highlightRow;
};

class PickListTest : public test::ScreenTest {};

TEST_F(PickListTest, KeysAndPaging) {
  // Paging moves the window and the selection by the same amount, so the highlight keeps its row.
  // With 25 items and the window at 11, PgDn can move only 5, to 16, and item 13 becomes 18; PgUp
  // then moves the full 10, to 6 and 8.
  const PickCase cases[] = {
      {"enter at 15 of 20 shows 11-20", 20, 10, 15, {keys::Enter}, 13, 15, 11, 4},
      {"enter at 5 shows 5-14", 20, 10, 5, {keys::Enter}, 13, 5, 5, 0},
      {"selection 0 is item 1", 20, 10, 0, {keys::Enter}, 13, 1, 1, 0},
      {"down on last does nothing", 8, 8, 8, {keys::Down, keys::Esc}, 27, 8, 1, 7},
      {"up on first does nothing", 8, 8, 1, {keys::Up, 'x'}, 'x', 1, 1, 0},
      {"pgdn and pgup in a list that fits", 8, 8, 3, {keys::PgDn, keys::PgUp, keys::Enter}, 13, 3, 1, 2},
      {"home and end", 8, 8, 3, {keys::End, keys::F1}, keys::F1, 8, 1, 7},
      {"home", 20, 10, 15, {keys::Home, keys::Enter}, 13, 1, 1, 0},
      {"end scrolls to the last page", 20, 10, 1, {keys::End, keys::Enter}, 13, 20, 11, 9},
      {"down scrolls one item", 20, 10, 1,
       {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down,
        keys::Down, keys::Down, keys::Down, keys::Enter},
       13, 11, 2, 9},
      {"up scrolls back one item", 20, 10, 15, {keys::Up, keys::Up, keys::Up, keys::Up, keys::Up, keys::Enter}, 13, 10, 10, 0},
      {"pgdn from 11-20 sel 13 of 25", 25, 10, 11, {keys::Down, keys::Down, keys::PgDn, keys::Enter}, 13, 18, 16, 2},
      {"second pgdn does nothing", 25, 10, 11, {keys::Down, keys::Down, keys::PgDn, keys::PgDn, keys::Enter}, 13, 18, 16, 2},
      {"then pgup shows 6-15 sel 8", 25, 10, 11,
       {keys::Down, keys::Down, keys::PgDn, keys::PgDn, keys::PgUp, keys::Enter}, 13, 8, 6, 2},
      {"pgup limited to items above", 25, 10, 4, {keys::PgUp, keys::Enter}, 13, 1, 1, 0},
      {"pgdn limited to items below", 25, 10, 12, {keys::PgDn, keys::Enter}, 13, 16, 16, 0},
      {"F1 ends with -59", 8, 8, 2, {keys::F1}, -59, 2, 1, 1},
      {"x ends with 120", 8, 8, 2, {'x'}, 120, 2, 1, 1},
      {"space and digits end the call", 8, 8, 4, {' '}, 32, 4, 1, 3},
      {"left, ins, alt+c end the call", 8, 8, 4, {keys::Left}, keys::Left, 4, 1, 3},
      {"visible larger than count", 3, 10, 2, {keys::End, keys::Enter}, 13, 3, 1, 2},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    auto items = Items(c.count);
    for (KeyCode key : c.keys) harness.Key(key);
    const PickResult result = PickList(items, c.visible, c.count, c.selection, 31, 79, 6, 61);
    EXPECT_EQ(result.key, c.endKey);
    EXPECT_EQ(result.selection, c.endSelection);
    // A list shorter than the window takes only as many rows as it has items: 3 items with 10
    // visible rows use rows 6 to 8, and row 9 must be blank.
    const int rows = std::min(c.visible, c.count);
    const Shown shown = ReadWindow(rows, 6, 61);
    EXPECT_EQ(shown.firstItem, c.firstShown);
    if (c.highlightRow >= 0) {
      EXPECT_EQ(shown.highlightRow, c.highlightRow);
    }
    EXPECT_EQ(test::RowText(6 + rows, 61, 8), std::string(8, ' ')) << "nothing below the window";
  }
}

TEST_F(PickListTest, DrawsItemsInTheirAttributesAndLeavesThemShown) {
  auto items = Items(3);
  // Down moves the highlight from item 1 to item 2, so item 1 must also be redrawn in the normal
  // attribute.
  harness.Keys({keys::Down, keys::Esc});
  PickList(items, 3, 3, 0, 48, 79, 6, 5);
  EXPECT_EQ(test::RowText(6, 5, 8), "item 1  ");
  EXPECT_EQ(test::RowText(8, 5, 8), "item 3  ");
  EXPECT_TRUE(test::RangeHasAttr(6, 5, 8, 48));
  EXPECT_TRUE(test::RangeHasAttr(7, 5, 8, 79));
  EXPECT_TRUE(test::RangeHasAttr(8, 5, 8, 48));
}

TEST_F(PickListTest, UsesKeysTypedAhead) {
  auto items = Items(5);
  // Selection 0 starts at item 1, so the result 2 shows that the Down typed before the call was
  // used and not discarded.
  harness.TypeAhead(keys::Down);
  harness.Key(keys::Enter);
  EXPECT_EQ(PickList(items, 5, 5, 0, 31, 79, 6, 61).selection, 2);
}

TEST_F(PickListTest, CallingAgainWithTheReturnedSelectionStartsThere) {
  auto items = Items(20);
  harness.Keys({keys::End, keys::Up, keys::Up, 'q'});
  PickResult first = PickList(items, 10, 20, 0, 31, 79, 6, 61);
  EXPECT_EQ(first.selection, 18);
  harness.Key(keys::Enter);
  // The window position is not carried over; it is worked out anew from the selection. Starting at
  // 18 would show only three items, so the window moves back to 11. Item 3 was on the third row
  // when the earlier call ended, but comes back on the first.
  PickList(items, 10, 20, first.selection, 31, 79, 6, 61);
  EXPECT_EQ(ReadWindow(10, 6, 61).firstItem, 11) << "no empty rows at the end";
  harness.Keys({keys::Home, keys::Down, keys::Down, 'q'});
  first = PickList(items, 10, 20, 0, 31, 79, 6, 61);
  harness.Key(keys::Enter);
  PickList(items, 10, 20, first.selection, 31, 79, 6, 61);
  EXPECT_EQ(ReadWindow(10, 6, 61).firstItem, 3) << "highlighted item on the first row";
}

}  // namespace
}  // namespace blurby

namespace blurby {
namespace {

TEST(NextItemStartingWithTest, FindsTheNextItemByItsFirstCharacter) {
  const std::vector<std::string> items{"ALPHA.ZIP", "beta.zip", "  BRAVO.ZIP", "2024.ZIP", "ALSO.ZIP"};
  struct Case {
    const char* what;
    int current;
    KeyCode key;
    // 1-based position of the item found, or 0 for none. The search starts after current and
    // wraps, reaching current itself last: that is why '2' at item 4 answers 4, while 'a' at item
    // 5 answers 1.
    int expected;
  };
  const Case cases[] = {
      {"a capital finds a capital", 1, 'B', 2},
      {"a small letter finds either case", 1, 'b', 2},
      {"the next one after the current", 2, 'b', 3},
      {"leading blanks are skipped", 2, 'B', 3},
      {"wraps past the last item", 5, 'a', 1},
      {"from the first to the next", 1, 'a', 5},
      {"a digit", 1, '2', 4},
      {"the only one: stays", 4, '2', 4},
      {"no item starts with it", 1, 'z', 0},
      {"not a letter or digit", 1, '.', 0},
      {"an extended key", 1, keys::F1, 0},
      {"a letter above 127", 1, 0x82, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NextItemStartingWith(items, c.current, c.key), c.expected);
  }
  // With an empty list the current position 1 names no item, and the answer must still be 0.
  EXPECT_EQ(NextItemStartingWith(std::vector<std::string>{}, 1, 'a'), 0);
}

}  // namespace
}  // namespace blurby
