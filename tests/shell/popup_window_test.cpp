/*
 * Opens and closes popup windows and message boxes over a patterned screen, and compares full
 * dumps to prove that closing puts back each covered cell, shadow included. Windows form a stack
 * of numbered slots: slot 0 in a call takes the next one, and a close must come in the reverse
 * order of the opens, since a later window may have saved cells of an earlier one.
 */
#include "shell/popup_window.h"

#include "services/text_screen.h"
#include "shell/message_box.h"
#include "support/harness.h"

namespace blurby {
namespace {

using test::CellAttr;
using test::RowText;

class PopupTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    // A busy background so that every restored cell is checked.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) PutText(std::string(1, static_cast<char>('A' + (r + c) % 26)), r, c, (r * 7 + c) % 256);
    before = test::ScreenDump() + test::AttrDump();
  }
  std::string Now() { return test::ScreenDump() + test::AttrDump(); }
  std::string before;
};

TEST_F(PopupTest, OpenDrawsFramedWindowWithShadow) {
  PopupWindow(0, kPopupOpen, 5, 60, 8, 73, 31);
  EXPECT_EQ(PopupDepth(), 1);
  EXPECT_EQ(RowText(5, 60, 14), test::Cp437("┌────────────┐"));
  EXPECT_EQ(RowText(6, 60, 14), test::Cp437("│            │"));
  EXPECT_EQ(RowText(8, 60, 14), test::Cp437("└────────────┘"));
  EXPECT_TRUE(test::RangeHasAttr(6, 60, 14, 31));
  // Shadow: column 74 from row 6 to 9, row 9 from column 61 to 74; characters kept.
  EXPECT_EQ(CellAttr(5, 74), (5 * 7 + 74) % 256) << "no shadow beside the top row";
  for (int r = 6; r <= 9; ++r) EXPECT_EQ(CellAttr(r, 74), 7) << r;
  EXPECT_EQ(CellAttr(9, 60), (9 * 7 + 60) % 256) << "no shadow under the first column";
  EXPECT_TRUE(test::RangeHasAttr(9, 61, 14, 7));
  EXPECT_EQ(test::CellChar(9, 61), 'A' + (9 + 61) % 26);
  PopupWindow(0, kPopupClose, 5, 60, 8, 73, 31);
  EXPECT_EQ(PopupDepth(), 0);
  EXPECT_EQ(Now(), before);
}

TEST_F(PopupTest, AttributeZeroHasNoFrameButAShadow) {
  // Attribute 0 blanks the area without a border, yet the shadow still falls in column 11 from row
  // 3 and in row 6 from column 3 to 11.
  PopupWindow(0, kPopupOpen, 2, 2, 5, 10, 0);
  EXPECT_EQ(RowText(2, 2, 9), std::string(9, ' '));
  EXPECT_TRUE(test::RangeHasAttr(2, 2, 9, 0));
  EXPECT_EQ(CellAttr(3, 11), 7);
  EXPECT_TRUE(test::RangeHasAttr(6, 3, 9, 7));
}

TEST_F(PopupTest, MessageOverWindowClosesBackToTheExactScreen) {
  PopupWindow(1, kPopupOpen, 5, 60, 16, 73, 31);
  // Written after the window opened, so closing the message must bring back the window's current
  // content and not just its empty frame.
  PutText("FILES.ZIP   ", 6, 61, 79);
  const std::string withWindow = Now();
  OpenMessage("FILE_ID.DIZ Extracted from FILES.ZIP - Any Key For Menu.");
  EXPECT_EQ(PopupDepth(), 2) << "the message takes slot 2";
  CloseMessage();
  EXPECT_EQ(Now(), withWindow) << "slot-1 window intact";
  PopupWindow(1, kPopupClose, 5, 60, 16, 73, 31);
  EXPECT_EQ(Now(), before);
}

TEST_F(PopupTest, WorkedGeometryOfAMessage) {
  harness.console().KeepFrames(true);
  // A time of 3 pauses for 54 / 18.2, about 2.97, and then the box closes itself. With 0, as used
  // further down, it stays open until CloseMessage.
  MessageBox(1, "At least five characters must be entered", 3, 79);
  ASSERT_EQ(harness.console().Frames().size(), 1u) << "shown once, while pausing";
  EXPECT_NEAR(harness.clock().TotalSlept(), 54 / 18.2, 1e-9);
  EXPECT_EQ(Now(), before) << "closed by itself";
  EXPECT_EQ(PopupDepth(), 0);

  platform::ResetVideo();
  FillRect(1, 1, 25, 80, 23);
  // The text has 40 characters, and a blank and a border on each side make the box 44 wide.
  // Centred, it leaves 18 columns on each side and spans 19 to 62, with the shadow in column 63.
  MessageBox(1, "At least five characters must be entered", 0, 79);
  EXPECT_EQ(test::CellChar(8, 19), 218);
  EXPECT_EQ(test::CellChar(12, 62), 217);
  EXPECT_EQ(CellAttr(8, 18), 23);
  EXPECT_EQ(CellAttr(8, 63), 23);
  EXPECT_EQ(RowText(10, 21, 40), "At least five characters must be entered");
  EXPECT_EQ(RowText(10, 19, 2), test::Cp437("│ "));
  EXPECT_EQ(RowText(10, 61, 2), test::Cp437(" │"));
  for (int r = 9; r <= 13; ++r) EXPECT_EQ(CellAttr(r, 63), 7) << r;
  EXPECT_TRUE(test::RangeHasAttr(13, 20, 44, 7));
  EXPECT_EQ(CellAttr(13, 19), 23);
  EXPECT_EQ(CellAttr(13, 64), 23);
}

TEST_F(PopupTest, OddPaddedLengthAndLongTexts) {
  // The box is 29 wide, which leaves 51 columns: 25 go to the left and 26 to the right, so it
  // spans 26 to 54.
  MessageBox(1, std::string(25, 'x'), 0, 79);  // L = 27
  EXPECT_EQ(test::CellChar(8, 26), 218);
  EXPECT_EQ(test::CellChar(8, 54), 191);
  CloseMessage();
  EXPECT_EQ(Now(), before);
  MessageBox(1, std::string(100, 'y'), 0, 79);  // cut to 75: box 1..79, shadow 80
  EXPECT_EQ(test::CellChar(8, 1), 218);
  EXPECT_EQ(test::CellChar(8, 79), 191);
  EXPECT_EQ(RowText(10, 3, 76), std::string(75, 'y') + " ");
  EXPECT_EQ(CellAttr(13, 80), 7);
  CloseMessage();
  EXPECT_EQ(Now(), before);
}

TEST_F(PopupTest, TimedMessageLeavesKeysQueued) {
  harness.Key('k');
  ShowTimedMessage("Wait");
  EXPECT_EQ(ReadKey(), 'k');
}

TEST_F(PopupTest, ElevenWindowsRefuseTheLastAndStillCloseInOrder) {
  // Each window is one row and one column further on than the last and overlaps it, so a close out
  // of order would leave wrong cells behind.
  for (int i = 0; i < 10; ++i) PopupWindow(0, kPopupOpen, 1 + i, 1 + i, 5 + i, 20 + i, 31);
  const std::string ten = Now();
  PopupWindow(0, kPopupOpen, 12, 40, 14, 60, 79);
  EXPECT_EQ(Now(), ten) << "the eleventh draws nothing";
  EXPECT_EQ(PopupDepth(), 10);
  // The close that pairs with the refused open must not take down the tenth window.
  PopupWindow(0, kPopupClose, 12, 40, 14, 60, 79);
  EXPECT_EQ(Now(), ten);
  for (int i = 9; i >= 0; --i) PopupWindow(0, kPopupClose, 1 + i, 1 + i, 5 + i, 20 + i, 31);
  EXPECT_EQ(Now(), before);
}

TEST_F(PopupTest, ExplicitSlotBeyondDepth) {
  // Depth follows the slot number and not the number of open windows: slot 3 alone gives 3, and
  // closing it gives 2.
  PopupWindow(3, kPopupOpen, 2, 2, 4, 6, 31);
  EXPECT_EQ(PopupDepth(), 3);
  PopupWindow(3, kPopupClose, 2, 2, 4, 6, 31);
  EXPECT_EQ(PopupDepth(), 2);
  EXPECT_EQ(Now(), before);
}

}  // namespace
}  // namespace blurby
