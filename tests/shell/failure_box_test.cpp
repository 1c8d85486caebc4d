// The failure box the user reads before going on: all of the text, on as
// many lines as it needs, until a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/text_screen.h"
#include "shell/message_box.h"
#include "shell/popup_window.h"
#include "support/harness.h"

namespace blurby {
namespace {

using test::RowText;

class FailureBoxTest : public test::ScreenTest {
 protected:
  // Characters and attributes together, so a screen put back with the right text in the wrong
  // colours still counts as changed.
  std::string Now() { return test::ScreenDump() + test::AttrDump(); }
};

// Each word has five characters, whatever the count, so n words joined by blanks take 6n - 1. The
// line breaks expected below can be worked out from this.
std::string Words(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + std::string("word") + std::to_string(i % 10);
  return text;
}

TEST_F(FailureBoxTest, LinesKeepTheWholeTextAndThePrompt) {
  const std::string name = std::string(20, 'n') + ".ZIP";
  const std::string longName = std::string(40, 'n') + ".ZIP";
  struct Case {
    const char* name;
    BoxText text;
    // Lines break at blanks, and a word too long for a line is split where the line is full: the
    // 88-character name gives 44 + 30 = 74 characters, then the other 14. The prompt loses its
    // leading blank when it gets a line of its own.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits one box line", "FILE_ID.DIZ not read: it is gone",
       {"FILE_ID.DIZ not read: it is gone - Any Key To Continue"}},
      {"two lines, the prompt after the last word",
       WithName("FILE_ID.DIZ not inserted into ", name, ": zip error: Zip file structure invalid"),
       {"FILE_ID.DIZ not inserted into " + name + ": zip error: Zip",
        "file structure invalid - Any Key To Continue"}},
      {"a name is never shortened", WithName("", longName + longName, " is damaged"),
       {longName + std::string(longName, 0, 30), std::string(longName, 30) + " is damaged - Any Key To Continue"}},
      {"the prompt on a line of its own when the last is full", BoxText(std::string(60, 'x') + " " + std::string(70, 'y')),
       {std::string(60, 'x'), std::string(70, 'y'), "- Any Key To Continue"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureLines(c.text), c.lines) << c.name;
}

TEST_F(FailureBoxTest, TooMuchForTenLinesIsCutWithDotsBeforeThePrompt) {
  const std::vector<std::string> lines = FailureLines(Words(400));
  ASSERT_EQ(lines.size(), 10u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), kFailureLineWidth) << line;
  // Either ending is accepted, as the prompt moves to a line of its own when the cut text leaves
  // no room for it.
  EXPECT_TRUE(lines.back().ends_with("... - Any Key To Continue") || lines.back() == "- Any Key To Continue")
      << lines.back();
  EXPECT_EQ(lines.front(), Words(400).substr(0, lines.front().size()));
  // Exactly ten lines' worth is not cut.
  // Ten lines' worth is not cut: twelve words a line, five and the prompt
  // on the tenth.
  const std::vector<std::string> exact = FailureLines(Words(9 * 12 + 5));
  ASSERT_EQ(exact.size(), 10u);
  // Twelve words take 71 characters and a thirteenth would make 77, too many for a line. Each full
  // line uses up 72 characters of the text, counting the blank at the break, so the tenth starts
  // at 9 * 72.
  EXPECT_EQ(exact.back(), Words(9 * 12 + 5).substr(9 * 72) + " - Any Key To Continue");
}

TEST_F(FailureBoxTest, WaitsForAKeyAndPutsTheScreenBack) {
  // Each row gets its own letter and its own attribute, so a row put back in the wrong place or
  // left out shows in the comparison.
  for (int r = 1; r <= 25; ++r) PutText(std::string(80, static_cast<char>('a' + r % 26)), r, 1, 30 + r);
  const std::string before = Now();
  const BoxText text(Words(40));  // four lines
  // The second key is there to be left over: a box that waited twice would take it as well.
  harness.Keys({'x', 'y'});
  harness.console().KeepFrames(true);
  AcknowledgeFailure(text);
  EXPECT_EQ(harness.console().PendingSteps(), 1u) << "one key read, by the box";
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(PopupDepth(), 0);
  // While it waited: framed from row 8, a blank row above and below the text.
  const platform::VideoMemory& shown = harness.console().Frames().back();
  const std::vector<std::string> lines = FailureLines(text);
  ASSERT_EQ(lines.size(), 4u);
  // The first line is the widest, at 71 characters, so the frame starts at column (80 - 71 - 2) /
  // 2 = 3 and the text two columns further on, at 5.
  const int left = (80 - static_cast<int>(lines.front().size()) - 2) / 2;
  EXPECT_EQ(static_cast<int>(shown.CellAt(8, left)->ch), 0xDA);
  for (int i = 0; i < 4; ++i) {
    std::string row;
    for (int c = left + 2; c < left + 2 + static_cast<int>(lines[i].size()); ++c) {
      row += static_cast<char>(shown.CellAt(10 + i, c)->ch);
    }
    EXPECT_EQ(row, lines[i]);
  }
  EXPECT_EQ(static_cast<int>(shown.CellAt(15, left)->ch), 0xC0) << "bottom frame on row 15";
}

TEST_F(FailureBoxTest, TenLinesFillRowsSevenToEighteen) {
  harness.Keys({'x'});
  harness.console().KeepFrames(true);
  AcknowledgeFailure(BoxText(Words(400)));
  const platform::VideoMemory& shown = harness.console().Frames().back();
  const int left = (80 - static_cast<int>(kFailureLineWidth) - 2) / 2;  // the widest lines
  EXPECT_EQ(static_cast<int>(shown.CellAt(7, left)->ch), 0xDA);
  EXPECT_EQ(static_cast<int>(shown.CellAt(18, left)->ch), 0xC0);
  // Ten lines leave out the blank rows that a shorter text has above and below it: the text takes
  // rows 8 to 17, directly between the frame rows 7 and 18.
  EXPECT_NE(static_cast<int>(shown.CellAt(8, 4)->ch), ' ') << "text from the first row inside";
  EXPECT_NE(static_cast<int>(shown.CellAt(17, 4)->ch), ' ') << "to the last";
}

TEST_F(FailureBoxTest, OneLineFailureIsTheMessageBoxWaitingForAKey) {
  harness.Keys({'x'});
  harness.console().KeepFrames(true);
  AcknowledgeFailure("FILE_ID.DIZ not read: it is gone");
  EXPECT_EQ(harness.console().PendingSteps(), 0u);
  const platform::VideoMemory& shown = harness.console().Frames().back();
  std::string row;
  for (int c = 1; c <= 80; ++c) row += static_cast<char>(shown.CellAt(10, c)->ch);
  // The text and the prompt make 54 characters; with a blank on each side that is 56, the width
  // used below to find the left edge at column 12.
  EXPECT_NE(row.find("\xB3 FILE_ID.DIZ not read: it is gone - Any Key To Continue "), std::string::npos) << row;
  EXPECT_EQ(static_cast<int>(shown.CellAt(12, (80 - 56) / 2)->ch), 0xC0) << "rows 8-12 as every message box";
}

}  // namespace
}  // namespace blurby
