/*
 * Checks the text viewer by what it shows and leaves behind: scripted keys go in, and frames,
 * attributes, error code and free text memory are compared with exact values. ExpandTabs and
 * ViewerTopBorder are tested by return value; the other tests run a whole viewing through ViewFile
 * or the fixture's View. A viewing runs to its end inside that one call, so keys and idle moments
 * must be scripted before it, in the order they are to arrive. The screen is put back at the end,
 * so the window is examined through Shown, Row and Rows afterwards.
 */
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/file_error.h"
#include "services/text_memory.h"
#include "viewer/expand_tabs.h"
#include "viewer/viewer_frame.h"
#include "viewer_test_support.h"

namespace blurby {
namespace {

using test::kCol0;
using test::kHeight;
using test::kRow0;
using test::kWidth;
using test::LineText;
using test::NumberedLines;
using test::ViewerTest;

std::vector<std::string> Expected(int from, int to) {
  std::vector<std::string> rows;
  for (int n = from; n <= to; ++n) rows.push_back(LineText(n));
  return rows;
}

std::vector<std::string> PadTo14(std::vector<std::string> rows) {
  rows.resize(kHeight);
  return rows;
}

// In these cases a tab adds from 1 to 8 spaces, never 0. After seven characters it adds one; after
// exactly eight the text already stands on a stop, so it adds a full 8 and X lands at offset 16.
TEST(ExpandTabsTest, TextAfterATabGoesOnAtTheNextMultipleOfEight) {
  EXPECT_EQ(ExpandTabs("a\tb"), "a       b");
  EXPECT_EQ(ExpandTabs("12345678\tX"), "12345678        X");
  EXPECT_EQ(ExpandTabs("\t\tX"), std::string(16, ' ') + "X");
  EXPECT_EQ(ExpandTabs("1234567\tX"), "1234567 X");
  EXPECT_EQ(ExpandTabs("no tabs \x01\xB0"), "no tabs \x01\xB0");
}

// With L = width + 2 and n the name's length, the expected starts fit (L - n - 4) / 2 rounded
// down, the 4 being the brackets and their inner spaces. README.TXT gives (72 - 10 - 4) / 2 = 29,
// and the 12-letter name (47 - 12 - 4) / 2 = 15.5, taken as 15. The two long names sit exactly on
// the limits, where a condition off by one would show.
TEST(ViewerTopBorderTest, TitleAndLabelsByTheTwoLengthConditions) {
  struct Case {
    std::string name;
    int width;
    int titleAt;  // 1-based character where "[ " starts; 0 when no title
    bool labels;
  };
  const std::vector<Case> cases = {
      {"README.TXT", 70, 29, true},
      {"FILE_ID.DIZ", 45, 16, true},
      {"ABCDEFGHIJKL", 45, 15, true},
      // n + 17 = L: the labels no longer fit, the title still does.
      {std::string(30, 'N'), 45, 6, false},
      // n + 6 = L: the rule stays plain.
      {std::string(41, 'N'), 45, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string border = ViewerTopBorder(c.name, c.width);
    const std::size_t length = static_cast<std::size_t>(c.width + 2);
    ASSERT_EQ(border.size(), length);
    EXPECT_EQ(border.front(), '\xC9');
    EXPECT_EQ(border.back(), '\xBB');
    const std::string title = "[ " + c.name + " ]";
    if (c.titleAt > 0) {
      EXPECT_EQ(border.substr(static_cast<std::size_t>(c.titleAt - 1), title.size()), title);
    } else {
      EXPECT_EQ(border.find('['), std::string::npos);
    }
    if (c.labels) {
      EXPECT_EQ(border.substr(2, 11), "[F3-Search]");
      EXPECT_EQ(border.substr(length - 12, 10), "[Esc-Exit]");
      EXPECT_EQ(border.substr(length - 2), "\xCD\xBB");
    } else {
      EXPECT_EQ(border.find("[F3-Search]"), std::string::npos);
      EXPECT_EQ(border.find("[Esc-Exit]"), std::string::npos);
    }
  }
}

TEST_F(ViewerTest, FrameScrollBarsAndTitleOfTheLargeWindow) {
  dir.WriteFile("readme.txt", "hello\r\n");
  MoveCursor(kRow0, kCol0);
  ViewFile("  readme.txt ", kWidth, kHeight, kViewerAttr);
  ASSERT_EQ(LastFileError(), 0);
  const auto& shown = Shown();
  // The name is shown in capitals, from the border's 29th character.
  EXPECT_EQ(TextAt(shown, kRow0, kCol0 + 28, 14), "[ README.TXT ]");
  EXPECT_EQ(TextAt(shown, kRow0, kCol0, 72), ViewerTopBorder("README.TXT", kWidth));
  const int barCol = kCol0 + kWidth + 1;
  // The arrows take the first and last text rows of the right border, so the thumb's track is rows
  // 2 to kHeight - 1: 12 cells in a 14-row window, the 12 in the thumb sums further down.
  EXPECT_EQ(TextAt(shown, kRow0 + 1, barCol, 1), "\x18");
  EXPECT_EQ(TextAt(shown, kRow0 + 2, barCol, 1), "\x04");
  EXPECT_EQ(TextAt(shown, kRow0 + 3, barCol, 1), "\xB1");
  EXPECT_EQ(TextAt(shown, kRow0 + kHeight, barCol, 1), "\x19");
  EXPECT_EQ(TextAt(shown, kRow0 + 5, kCol0, 1), "\xBA");
  const int bottom = kRow0 + kHeight + 1;
  // Corner, arrow, thumb, 67 track cells, arrow and corner make 72. The thumb's own cell belongs
  // to the track too, which gives the 68 used for the horizontal thumb.
  EXPECT_EQ(TextAt(shown, bottom, kCol0, 72),
            "\xC8\x1B\x04" + std::string(kWidth - 3, '\xB1') + "\x1A\xBC");
  EXPECT_EQ(AttrAt(shown, kRow0, kCol0 + 10), 95);
  EXPECT_EQ(AttrAt(shown, kRow0 + 3, kCol0 + 3), 95);
  EXPECT_EQ(AttrAt(shown, kRow0 + 1, kCol0), 95);
  EXPECT_EQ(AttrAt(shown, kRow0 + 1, barCol), 117);
  EXPECT_EQ(AttrAt(shown, bottom, kCol0), 95);
  EXPECT_EQ(AttrAt(shown, bottom, kCol0 + 1), 117);
  EXPECT_EQ(AttrAt(shown, bottom, kCol0 + kWidth), 117);
  EXPECT_EQ(AttrAt(shown, bottom, kCol0 + kWidth + 1), 95);
  EXPECT_EQ(TextAt(shown, kRow0 + 1, kCol0 + 1, 6), "hello ");
}

TEST_F(ViewerTest, DescriptionShapeTitleStartsAtTheSixteenthCharacter) {
  dir.WriteFile("FILE_ID.DIZ", "A description\r\n");
  MoveCursor(5, 30);
  ViewFile("FILE_ID.DIZ", 45, 9, kViewerAttr);
  EXPECT_EQ(TextAt(Shown(), 5, 30 + 15, 15), "[ FILE_ID.DIZ ]");
  EXPECT_EQ(TextAt(Shown(), 5, 32, 11), "[F3-Search]");
  EXPECT_EQ(TextAt(Shown(), 6, 31, 13), "A description");
  EXPECT_EQ(TextAt(Shown(), 15, 30, 1), "\xC8");
  EXPECT_EQ(TextAt(Shown(), 14, 76, 1), "\x19");
}

// The two bytes C3 A9 become the single glyph 0x82, and the title is centred on that shorter name:
// 8 characters start at (72 - 8 - 4) / 2 = 30, which is offset 29. Counting the file name's 9
// bytes would put the title one column further left.
TEST_F(ViewerTest, AUtf8NameInTheTitleShowsItsGlyphs) {
  dir.WriteFile("caf\xC3\xA9.txt", "menu\r\n");
  MoveCursor(kRow0, kCol0);
  ViewFile("caf\xC3\xA9.txt", kWidth, kHeight, kViewerAttr);
  ASSERT_EQ(LastFileError(), 0);
  EXPECT_EQ(TextAt(Shown(), kRow0, kCol0 + 29, 12), "[ CAF\x82.TXT ]");
  EXPECT_EQ(TextAt(Shown(), kRow0 + 1, kCol0 + 1, 4), "menu");
}

TEST_F(ViewerTest, PutsTheScreenBackAndLeavesTheCursorHidden) {
  PutText("something under the window", 10, 10, 23);
  const platform::VideoMemory before = platform::Video();
  harness.Keys({keys::PgDn, keys::Right, keys::End});
  View(NumberedLines(1, 40));
  EXPECT_EQ(platform::Video().cells, before.cells);
  EXPECT_TRUE(CursorHidden());
  EXPECT_EQ(LastFileError(), 0);
}

struct ViewCase {
  // Also gives the test its name, through CaseName, since gtest takes only letters, digits and
  // underscores there. Two cases must not end up with the same name.
  const char* what;
  std::string content;
  std::vector<KeyCode> keys;
  std::vector<std::string> rows;  // rows 1.., the rest empty
};

class ViewerCases : public ViewerTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewerCases, WindowShowsTheRightLines) {
  const ViewCase& c = GetParam();
  for (KeyCode key : c.keys) harness.Key(key);
  View(c.content);
  ASSERT_EQ(LastFileError(), 0);
  EXPECT_EQ(Rows(), PadTo14(c.rows));
}

// 200 bytes without a line end, wider than the window and longer than one 82-byte piece. The
// letters repeat every 26 bytes, so a wrong left column shows unless it is off by a multiple of
// 26.
std::string LongLine() {
  std::string line;
  for (int i = 0; i < 200; ++i) line += static_cast<char>('A' + i % 26);
  return line;
}

const std::string kThreeLines = "one\r\ntwo\r\nthree\r\n";
const std::vector<std::string> kThreeRows = {"one", "two", "three"};

// For 14 lines or more, the top line stays between 1 and the line count less 13, which is 27 for
// 40 lines. Down three times and PgDn gives 4 + 14 = 18; PgDn four times stops at 27; PgUp twice
// from there gives 13 and then 1. At most 16,382 lines are shown, so End in a longer file stops at
// 16,369. In the split case, 81 bytes and the CR fill one 82-byte piece, and the LF that opens the
// next piece must not count as a second line end.
INSTANTIATE_TEST_SUITE_P(
    Files, ViewerCases,
    ::testing::Values(
        ViewCase{"empty file", "", {keys::Down, keys::PgDn, keys::Up, keys::Right, keys::End}, {}},
        ViewCase{"3 lines", kThreeLines, {}, kThreeRows},
        ViewCase{"3 lines, Down Up PgDn", kThreeLines, {keys::Down, keys::Up, keys::PgDn}, kThreeRows},
        ViewCase{"3 lines, PgUp Home End", kThreeLines, {keys::PgUp, keys::Home, keys::End},
                 kThreeRows},
        ViewCase{"14 lines, Down", NumberedLines(1, 14), {keys::Down, keys::Down}, Expected(1, 14)},
        ViewCase{"14 lines, PgDn", NumberedLines(1, 14), {keys::PgDn}, Expected(1, 14)},
        ViewCase{"long, Down x3", NumberedLines(1, 40), {keys::Down, keys::Down, keys::Down},
                 Expected(4, 17)},
        ViewCase{"long, Down x3 PgDn", NumberedLines(1, 40),
                 {keys::Down, keys::Down, keys::Down, keys::PgDn}, Expected(18, 31)},
        ViewCase{"long, PgDn to the end", NumberedLines(1, 40),
                 {keys::PgDn, keys::PgDn, keys::PgDn, keys::PgDn}, Expected(27, 40)},
        ViewCase{"long, End", NumberedLines(1, 40), {keys::End}, Expected(27, 40)},
        ViewCase{"long, End Down", NumberedLines(1, 40), {keys::End, keys::Down}, Expected(27, 40)},
        ViewCase{"long, End Up", NumberedLines(1, 40), {keys::End, keys::Up}, Expected(26, 39)},
        ViewCase{"long, End PgUp", NumberedLines(1, 40), {keys::End, keys::PgUp}, Expected(13, 26)},
        ViewCase{"long, End PgUp PgUp", NumberedLines(1, 40), {keys::End, keys::PgUp, keys::PgUp},
                 Expected(1, 14)},
        ViewCase{"long, Up at the top", NumberedLines(1, 40), {keys::Up, keys::PgUp}, Expected(1, 14)},
        ViewCase{"long, End Home", NumberedLines(1, 40), {keys::End, keys::Home}, Expected(1, 14)},
        ViewCase{"Unix text, End Up", test::UnixText(NumberedLines(1, 40)), {keys::End, keys::Up},
                 Expected(26, 39)},
        ViewCase{"Unix text, Down x3 PgDn", test::UnixText(NumberedLines(1, 40)),
                 {keys::Down, keys::Down, keys::Down, keys::PgDn}, Expected(18, 31)},
        ViewCase{"more than 16,382 lines, End", NumberedLines(1, 16400), {keys::End},
                 Expected(16369, 16382)},
        ViewCase{"more than 16,382 lines, End Down", NumberedLines(1, 16400), {keys::End, keys::Down},
                 Expected(16369, 16382)},
        ViewCase{"line over 82 bytes", LongLine() + "\r\nnext\r\n", {},
                 {LongLine().substr(0, 70), "next"}},
        ViewCase{"line over 82 bytes, Right x100", LongLine() + "\r\nnext\r\n",
                 std::vector<KeyCode>(100, keys::Right), {LongLine().substr(100, 70)}},
        ViewCase{"Right stops one past the longest line", "0123456789\r\n",
                 [] {
                   // The longest line has 10 characters, so 20 presses stop at column 11. One Left
                   // then shows column 10, the "9"; without the stop the left column would be 20
                   // and the row empty.
                   std::vector<KeyCode> k(20, keys::Right);
                   k.push_back(keys::Left);
                   return k;
                 }(),
                 {"9"}},
        ViewCase{"Ctrl+Left", "0123456789\r\n", {keys::Right, keys::Right, keys::CtrlLeft},
                 {"0123456789"}},
        ViewCase{"exactly 82 bytes then CR LF", std::string(82, 'x') + "\r\nnext",
                 {}, {std::string(70, 'x'), "next"}},
        ViewCase{"line feeds only", "a\nb\nc\n", {}, {"a", "b", "c"}},
        ViewCase{"CR without LF", "abc\rdef\r\nghi", {}, {"abc", "def", "ghi"}},
        ViewCase{"LF CR and CR CR LF: a blank line each", "a\n\rb\r\r\nc", {}, {"a", "", "b", "", "c"}},
        ViewCase{"CR LF split at the 82-byte piece", std::string(81, 'x') + "\r\nnext",
                 {}, {std::string(70, 'x'), "next"}},
        ViewCase{"tabs", "a\tb\r\n12345678\tX\r\n", {}, {"a       b", "12345678        X"}},
        ViewCase{"^Z last", "one\r\ntwo\x1A", {}, {"one", "two"}},
        ViewCase{"^Z after the last line end", NumberedLines(1, 20) + "\x1A", {keys::End},
                 [] {
                   auto rows = Expected(8, 20);
                   rows.push_back("");
                   return rows;
                 }()},
        ViewCase{"code page 437 bytes shown as they are", "\x01\x7F\xB0\xDB\r\n", {},
                 {"\x01\x7F\xB0\xDB"}}),
    [](const ::testing::TestParamInfo<ViewCase>& param) { return test::CaseName(param.param.what); });

TEST_F(ViewerTest, VerticalThumbMovesOnlyOnceTheIndexIsComplete) {
  const int barCol = kCol0 + kWidth + 1;
  // PgDn at once: the index is far from complete, the thumb stays.
  harness.Keys({keys::PgDn});
  View(NumberedLines(1, 40));
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2, barCol, 1), "\x04");

  // After enough idle polls the whole file is indexed; PgDn then moves it:
  // (29 - 14) x 12 / 41 = 4.
  harness.Idle(60);
  // Steps play in order, so the idle moments must be scripted before this key. At one line per
  // poll, the 26 lines after the first page and the end need fewer than the 60 given.
  harness.Keys({keys::PgDn});
  View(NumberedLines(1, 40));
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2, barCol, 1), "\xB1");
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2 + 4, barCol, 1), "\x04");
  EXPECT_EQ(AttrAt(Shown(), kRow0 + 2 + 4, barCol), 117);
}

TEST_F(ViewerTest, EndMovesTheVerticalThumbNearTheBottom) {
  const int barCol = kCol0 + kWidth + 1;
  harness.Keys({keys::End});
  View(NumberedLines(1, 40));
  // (41 - 14) x 12 / 41 = 7.
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2 + 7, barCol, 1), "\x04");
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2, barCol, 1), "\xB1");
}

// 50 presses from column 1 give left column 51, and the quotient 17.34 is cut to 17. Offset 2 on
// the bottom row is the first track cell, after the corner and the left arrow.
TEST_F(ViewerTest, HorizontalThumbFollowsLeftColumn) {
  const int bottom = kRow0 + kHeight + 1;
  std::vector<KeyCode> right(50, keys::Right);
  for (KeyCode k : right) harness.Key(k);
  View(LongLine() + "\r\n");
  // 68 x 51 / 200 = 17.
  EXPECT_EQ(TextAt(Shown(), bottom, kCol0 + 2, 1), "\xB1");
  EXPECT_EQ(TextAt(Shown(), bottom, kCol0 + 2 + 17, 1), "\x04");
  EXPECT_EQ(AttrAt(Shown(), bottom, kCol0 + 2 + 17), 117);
}

TEST_F(ViewerTest, PagingToTheEndAheadOfTheIndexerLeavesTheIndexWhole) {
  // PgDn outruns the indexer (one line per poll). The lines it read count as
  // indexed, so the end it reaches is the real end: End shows the last page
  // and the thumb stays on the bar: (101 - 14) x 12 / 101 = 10.
  for (int i = 0; i < 8; ++i) harness.Key(keys::PgDn);
  harness.Key(keys::End);
  View(NumberedLines(1, 100));
  EXPECT_EQ(Rows(), Expected(87, 100));
  const int barCol = kCol0 + kWidth + 1;
  EXPECT_EQ(TextAt(Shown(), kRow0 + 2 + 10, barCol, 1), "\x04");
  // Too small a line count makes the quotient outgrow the bar, so the rows below the window are
  // checked too: with 50 lines counted, (101 - 14) x 12 / 50 would be 20, past the 12 track cells.
  for (int r = kRow0 + kHeight + 2; r <= 25; ++r) EXPECT_NE(TextAt(Shown(), r, barCol, 1), "\x04");
}

TEST_F(ViewerTest, WaitsWithoutPollingOnceTheIndexIsComplete) {
  // 1,000 idle moments are scripted; once the 20 lines are indexed the viewer
  // blocks in one read, which passes over them all.
  harness.Idle(1000);
  View(NumberedLines(1, 20));
  // The 6 lines after the first page take one poll each, so a viewer that polled through the 1,000
  // idle moments would go far over 30. PendingSteps at 0 tells that the moments were used up all
  // the same.
  EXPECT_LT(harness.console().Presents(), 30);
  EXPECT_EQ(harness.console().PendingSteps(), 0u);
}

TEST_F(ViewerTest, IndexesOneLinePerPollWhileIdle) {
  // The screen is presented once per poll. After the first page of 100
  // lines, 86 polls index lines 15..100 (one each), one more finds the end,
  // and then the viewer blocks: about 88 presents in all, however the idle
  // moments and keys fall among them.
  harness.Idle(5);
  harness.Keys({keys::Down});
  View(NumberedLines(1, 100));
  const int presents = harness.console().Presents();
  // The lower limit fails if a poll indexes several lines, the upper one if polling goes on after
  // the end was found.
  EXPECT_GE(presents, 80);
  EXPECT_LE(presents, 95);
}

TEST_F(ViewerTest, OrdinaryKeysAreIgnoredWithoutASound) {
  harness.Type("xq ");
  harness.Keys({keys::Down});
  View(NumberedLines(1, 40));
  EXPECT_EQ(Row(1), LineText(2));
  EXPECT_EQ(harness.console().Bells(), 0);
}

TEST_F(ViewerTest, MissingFileLeavesItsCodeAndTheScreenAsItWas) {
  const platform::VideoMemory before = platform::Video();
  MoveCursor(kRow0, kCol0);
  ViewFile("NOSUCH.TXT", kWidth, kHeight, kViewerAttr);
  EXPECT_EQ(LastFileError(), file_error::kFileNotFound);
  EXPECT_EQ(platform::Video().cells, before.cells);
}

TEST_F(ViewerTest, LowTextMemoryStopsTheViewerWithCode14) {
  const platform::VideoMemory before = platform::Video();
  // Leave a little over the floor: the first piece reads, the next does not.
  ASSERT_TRUE(ReserveTextMemory(FreeTextMemory() - 2100));
  // At up to 82 bytes a piece, 500 bytes need seven pieces, so the memory gives out inside the
  // first line, before a page is complete.
  View(std::string(500, 'x') + "\r\n");
  EXPECT_EQ(LastFileError(), file_error::kOutOfTextMemory);
  EXPECT_EQ(platform::Video().cells, before.cells);
}

TEST_F(ViewerTest, AFileWithoutLineEndsLargerThanTextMemoryStops) {
  // No line end anywhere: one single line, which outgrows the text memory.
  std::string content;
  content.reserve(static_cast<std::size_t>(kTextMemoryBytes) + 4096);
  while (content.size() < static_cast<std::size_t>(kTextMemoryBytes) + 4096) content += "some text ";
  View(content);
  // The stop comes with text memory already taken, so the count below covers the failure path: the
  // pieces read so far must be freed there too.
  EXPECT_EQ(LastFileError(), file_error::kOutOfTextMemory);
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);  // all given back
}

TEST_F(ViewerTest, TextMemoryIsGivenBackWhenTheViewerCloses) {
  harness.Keys({keys::PgDn, keys::End});
  View(NumberedLines(1, 100));
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
}

}  // namespace
}  // namespace blurby
