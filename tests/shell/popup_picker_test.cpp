/*
 * Queues keys in the headless harness and then calls PickInPopup, which reads them one at a time
 * and returns the number of the chosen line, counted from 1, or 0 after Esc. The tests compare
 * that number, the bells rung during the call and the screen afterwards. The picture shown during
 * the wait is gone by then, so the last test reads it from the console's kept frames.
 */
#include "shell/popup_picker.h"

#include <string>
#include <vector>

#include "services/keyboard.h"
#include "shell/popup_window.h"
#include "support/harness.h"
#include "support/shown_messages.h"

namespace blurby {
namespace {

using test::RowText;

class PopupPickerTest : public test::ScreenTest {
 protected:
  // Rows 1-17: everything the picker may cover (row 18 is the status line).
  static std::string Covered() {
    std::string rows;
    for (int row = 1; row <= 17; ++row) rows += RowText(row) + "\n";
    return rows;
  }
  // Each line is 12 characters, which fill columns 61 to 72 between frame columns 60 and 73.
  const std::vector<std::string> lines{"ONE.ZIP     ", "TWO.ZIP     ", "THREE.ZIP   "};
  const PopupPickerPlace place{60, 73, "Pick one ....."};
};

TEST_F(PopupPickerTest, ChoosesWithEnterLeavesWithEscAndBeepsAtOtherKeys) {
  struct Case {
    std::vector<KeyCode> keys;
    int chosen;
    int bells;
  };
  const Case cases[] = {
      {{keys::Enter}, 1, 0},
      {{keys::Down, keys::Down, 'x', keys::Enter}, 3, 1},
      {{keys::End, 'q', keys::F1, keys::Esc}, 0, 2},
  };
  for (const Case& c : cases) {
    const std::string before = Covered();
    // The bell count runs on over the cases, so only the difference belongs to this one.
    const int bellsBefore = harness.console().Bells();
    for (KeyCode key : c.keys) harness.Key(key);
    EXPECT_EQ(PickInPopup(lines, place), c.chosen);
    EXPECT_EQ(harness.console().Bells() - bellsBefore, c.bells);
    EXPECT_EQ(PopupDepth(), 0);
    EXPECT_EQ(Covered(), before) << "the cells under the popup come back";
  }
}

// A letter or digit moves the highlight to the next line starting with it,
// scrolling a long list; one that no line starts with still beeps.
TEST_F(PopupPickerTest, ALetterOrDigitJumpsToTheNextLineStartingWithIt) {
  std::vector<std::string> many;
  for (char c = 'A'; c <= 'L'; ++c) many.push_back(std::string(1, c) + "FILE.ZIP   ");
  many.push_back("MFILE.ZIP   ");
  many.push_back("MORE.ZIP    ");
  many.push_back("2024.ZIP    ");
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int chosen;
    int bells;
  };
  const Case cases[] = {
      {"a letter below the window", {'m', keys::Enter}, 13, 0},
      {"the same letter again", {'m', 'M', keys::Enter}, 14, 0},
      {"wrapping back", {'m', 'm', 'm', keys::Enter}, 13, 0},
      {"a digit", {'2', keys::Enter}, 15, 0},
      {"then Up from there", {'2', keys::Up, keys::Enter}, 14, 0},
      {"a letter no line starts with", {'d', 'z', keys::Enter}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int bellsBefore = harness.console().Bells();
    for (KeyCode key : c.keys) harness.Key(key);
    EXPECT_EQ(PickInPopup(many, place), c.chosen);
    EXPECT_EQ(harness.console().Bells() - bellsBefore, c.bells);
  }
}

TEST_F(PopupPickerTest, ShowsItsPromptAndAFrameAsHighAsItsLinesWhileItWaits) {
  harness.console().KeepFrames(true);
  // Without a queued key the picker would have nothing to end its wait.
  harness.Key(keys::Esc);
  PickInPopup(lines, place);
  ASSERT_FALSE(harness.console().Frames().empty());
  const platform::VideoMemory& shown = harness.console().Frames().back();
  EXPECT_NE(test::FrameText(shown, 18, 1, 80).find("Pick one ....."), std::string::npos);
  EXPECT_EQ(test::FrameText(shown, 6, 61, 12), "ONE.ZIP     ");
  EXPECT_EQ(test::FrameAttr(shown, 6, 61), 79) << "the first line is highlighted";
  EXPECT_EQ(test::FrameText(shown, 8, 61, 12), "THREE.ZIP   ");
  // Three lines fill rows 6 to 8, so the bottom border is on row 9.
  EXPECT_EQ(test::FrameText(shown, 9, 60, 1), test::Cp437("└"));
}

}  // namespace
}  // namespace blurby
