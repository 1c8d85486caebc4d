/*
 * Runs the program, its main menu and its archive type list on scripted keys and checks the text
 * screen cell by cell. Each test queues its keys first, then calls RunProgram, MainMenu or
 * SetDefaultArchive, or draws directly, and reads characters and attributes back from video
 * memory. The program restores the start screen when it ends, so its pictures are taken from kept
 * frames: keeping must be on before the run, and a frame is copied into platform::Video() before
 * it is checked. Tests that loop over cases reset the program state before each one.
 */
#include <string>

#include "services/text_screen.h"
#include "app/app.h"
#include "shell/default_archive.h"
#include "shell/main_frame.h"
#include "app/main_menu.h"
#include "shell/status_line.h"
#include "support/golden.h"
#include "support/harness.h"

namespace blurby {
namespace {

using test::CellAttr;
using test::Cp437;
using test::RowText;

class MainProgramTest : public test::ScreenTest {
 protected:
  // The screen the program found at start.
  void FillStartScreen() {
    // Every row gets its own letter, from 'b' on row 1 to 'z' on row 25, so a row restored in the
    // wrong place is noticed.
    for (int r = 1; r <= 25; ++r) PutText(std::string(80, static_cast<char>('a' + r % 26)), r, 1, 7);
  }
  // The screen at the first wait for a key.
  platform::VideoMemory FirstFrame() {
    // Needs KeepFrames(true) before the run. Without frames it records a failure and returns a
    // default picture, because front() of an empty list is undefined.
    const auto& frames = harness.console().Frames();
    EXPECT_FALSE(frames.empty());
    return frames.empty() ? platform::VideoMemory{} : frames.front();
  }
};

TEST_F(MainProgramTest, StartUpFrameAndMenu) {
  harness.console().KeepFrames(true);
  harness.Key(keys::Esc);
  FillStartScreen();
  RunProgram();
  // This must be checked before the first frame is loaded: the frame brings the hidden cursor with
  // it.
  EXPECT_FALSE(CursorHidden()) << "the exit shows the cursor again";
  platform::Video() = FirstFrame();
  EXPECT_TRUE(CursorHidden());
  EXPECT_EQ(test::CompareWithGolden("app/golden/startup.txt"), "");
  EXPECT_EQ(RowText(2, 57, 22), "Selected Archive : ZIP");
  EXPECT_EQ(RowText(4), std::string(80, '\xB1'));
  EXPECT_EQ(RowText(16), std::string(80, '\xB1'));
  EXPECT_EQ(RowText(18, 21, 38), Cp437("◄─┘=Select Choice     Esc=Exit Program"));
  EXPECT_EQ(RowText(6, 5, 30), " View File In Zip             ");
  // 79 is the attribute of the highlighted item and 48 that of the others.
  EXPECT_TRUE(test::RangeHasAttr(6, 5, 30, 79));
  EXPECT_TRUE(test::RangeHasAttr(7, 5, 30, 48));
  EXPECT_EQ(RowText(8, 44, 35), Cp437("├─────────────────────────────────┤"));
  EXPECT_EQ(RowText(2, 3, 14), Cp437("BLURBY v 1.02ß"));
}

TEST_F(MainProgramTest, InformationLinesFitTheBox) {
  DrawMainFrame();
  for (int r = 6; r <= 14; ++r) {
    // Row 8 is a divider, with a joint in column 44 where the other rows have the plain vertical
    // line, character 179.
    if (r == 8 || r == 11) continue;
    EXPECT_EQ(test::CellChar(r, 44), 179) << "frame intact on row " << r;
    EXPECT_EQ(test::CellChar(r, 78), 179) << "frame intact on row " << r;
    // Rows 12 and 13 begin with 32 and end with 47, so the two ends of a row are checked
    // separately.
    EXPECT_EQ(CellAttr(r, 45), r >= 12 ? 32 : 47) << r;
    EXPECT_EQ(CellAttr(r, 77), r == 14 ? 32 : 47) << r;
  }
  EXPECT_EQ(RowText(2, 3, 34).size(), 34u);
  // The name starts in column 3, so 34 characters end in column 36 and column 37 must be blank.
  EXPECT_EQ(test::CellChar(2, 37), ' ') << "name line is 34 characters";
}

TEST_F(MainProgramTest, EscAndExitRestoreTheStartScreen) {
  for (KeyCode leave : {KeyCode{keys::Esc}, KeyCode{keys::End}}) {
    ResetProgramState();
    FillStartScreen();
    const std::string before = test::ScreenDump() + test::AttrDump();
    harness.Key(leave);
    // End only moves the bar to the last item; Enter then chooses it. Esc leaves at once.
    if (leave == keys::End) harness.Key(keys::Enter);
    RunProgram();
    EXPECT_EQ(test::ScreenDump() + test::AttrDump(), before);
    EXPECT_FALSE(CursorHidden());
    EXPECT_EQ(harness.console().ExhaustedReads(), 0);
  }
}

TEST_F(MainProgramTest, MenuComesBackWithItemOneHighlighted) {
  harness.console().KeepFrames(true);
  // Item 4 (a workflow that returns at once without archives), then Esc.
  harness.Keys({keys::Down, keys::Down, keys::Down, 'x'});
  harness.Key(keys::Esc);
  RunProgram();
  // The last frame is the menu shown again before Esc.
  platform::Video() = harness.console().Frames().back();
  // Item n stands on row 5 + n: the bar is back on item 1, row 6, and gone from item 4, row 9.
  EXPECT_TRUE(test::RangeHasAttr(6, 5, 30, 79));
  EXPECT_TRUE(test::RangeHasAttr(9, 5, 30, 48));
  EXPECT_EQ(RowText(18, 21, 38), Cp437("◄─┘=Select Choice     Esc=Exit Program"));
}

// A letter, a digit, the space bar and F1 choose the highlighted item just as Enter does. The bar
// stops at both ends: Up on item 1 still gives 1, and Down on item 8 still gives 8.
TEST_F(MainProgramTest, MenuChoices) {
  struct Case {
    std::vector<KeyCode> keys;
    int choice;
  };
  const Case cases[] = {
      {{keys::Enter}, 1},          {{keys::Esc}, kMenuEsc},   {{keys::Down, 'a'}, 2},
      {{keys::End, keys::F1}, 8},  {{keys::Down, ' '}, 2},    {{keys::End, keys::Home, '5'}, 1},
      {{keys::PgDn, keys::Enter}, 1}, {{keys::Up, keys::Enter}, 1}, {{keys::End, keys::Down, keys::Enter}, 8},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    for (KeyCode key : c.keys) harness.Key(key);
    EXPECT_EQ(MainMenu(), c.choice);
  }
  // Menu frame and its shadow.
  EXPECT_EQ(RowText(5, 4, 32), Cp437("┌──────────────────────────────┐"));
  EXPECT_EQ(CellAttr(5, 4), 48);
  // The frame covers columns 4 to 35 and rows 5 to 14. Its shadow lies one column to the right and
  // one row below.
  for (int r = 6; r <= 15; ++r) EXPECT_EQ(CellAttr(r, 36), 7) << r;
  EXPECT_TRUE(test::RangeHasAttr(15, 6, 30, 7));
}

// The text starts in column (80 - length) / 2, rounded down: 5 characters start in column 37,
// after 35 blanks from column 2, and 17 characters start in column 31.
TEST_F(MainProgramTest, StatusLineCentresAndClears) {
  StatusLine("Select Default Archive .....");
  // Shorter than the text before it, so anything left uncleared would show.
  StatusLine("Short");
  EXPECT_EQ(RowText(18, 2, 78), std::string(35, ' ') + "Short" + std::string(38, ' '));
  EXPECT_TRUE(test::RangeHasAttr(18, 2, 78, 79));
  StatusLine("");
  EXPECT_EQ(RowText(18, 21, 38), Cp437("◄─┘=Select Choice     Esc=Exit Program"));
  EXPECT_EQ(RowText(18, 2, 19), std::string(19, ' '));
  std::string seventeen(17, 'q');
  StatusLine(seventeen);
  EXPECT_EQ(RowText(18, 31, 17), seventeen);
  EXPECT_EQ(test::CellChar(18, 30), ' ');
  // A long archive name in a prompt stays inside the status frame.
  DrawMainFrame();
  // These 123 characters exceed the 78 between the frame's sides: the text starts in column 2 and
  // its end is cut off.
  StatusLine("File selected : " + std::string(90, 'n') + " - Continue (Y/N)");
  EXPECT_EQ(test::CellChar(18, 1), 179);
  EXPECT_EQ(test::CellChar(18, 80), 179);
  EXPECT_EQ(RowText(17), "\xDA" + std::string(78, '\xC4') + "\xBF") << "row 17 untouched";
  EXPECT_EQ(RowText(18, 2, 16), "File selected : ");
}

class DefaultArchiveTest : public test::ScreenTest {};

// The list opens on .ARJ although .ZIP is the default. Unlike in the menu, 'a' and F1 choose
// nothing: the result stays .ZIP.
TEST_F(DefaultArchiveTest, ChoosingTheArchiveType) {
  struct Case {
    std::vector<KeyCode> keys;
    const char* ext;
  };
  const Case cases[] = {
      {{keys::Enter}, ".ARJ"},
      {{keys::Down, keys::Enter}, ".ZIP"},
      {{keys::Esc}, ".ZIP"},
      {{'a'}, ".ZIP"},
      {{keys::F1}, ".ZIP"},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    DrawMainFrame();
    StatusLine("");
    const std::string frame = RowText(2);
    const std::string before = test::ScreenDump() + test::AttrDump();
    for (KeyCode key : c.keys) harness.Key(key);
    // Keeping starts just before the call, so the first frame is the list's first wait for a key.
    harness.console().KeepFrames(true);
    SetDefaultArchive();
    EXPECT_EQ(DefaultExt(), c.ext);
    EXPECT_EQ(RowText(2, 57, 22), std::string("Selected Archive : ") + (c.ext + 1));
    // Choosing .ARJ changes the title bar, so the whole screen can match the earlier one only for
    // .ZIP.
    if (std::string(c.ext) == ".ZIP") {
      EXPECT_EQ(test::ScreenDump() + test::AttrDump(), before);
    }
    // While the list waited: window rows 6-9, columns 44-51, highlight on .ARJ.
    platform::Video() = harness.console().Frames().front();
    EXPECT_EQ(RowText(7, 45, 6), " .ARJ ");
    EXPECT_EQ(RowText(8, 45, 6), " .ZIP ");
    EXPECT_TRUE(test::RangeHasAttr(7, 45, 6, 79));
    EXPECT_TRUE(test::RangeHasAttr(8, 45, 6, 31));
    EXPECT_EQ(test::CellChar(6, 44), 218);
    EXPECT_EQ(test::CellChar(9, 51), 217);
    EXPECT_EQ(RowText(18, 26, 28), "Select Default Archive .....");
    harness.console().KeepFrames(false);
  }
}

TEST_F(DefaultArchiveTest, ItemSevenInTheMenuSwitchesTheTitleBar) {
  // End and Up reach item 7, the first Enter opens the list, the second takes .ARJ, and Esc leaves
  // the program.
  harness.Keys({keys::End, keys::Up, keys::Enter, keys::Enter, keys::Esc});
  RunProgram();
  EXPECT_EQ(DefaultExt(), ".ARJ");
}

}  // namespace
}  // namespace blurby
