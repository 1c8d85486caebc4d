/*
 * Checks how keys, pauses and the bell reach the program, using a scripted console and clock.
 * WaitKey drops keys typed ahead, while ReadKey uses them, and both take the scripted keys in
 * order.
 */
#include "services/keyboard.h"

#include "support/harness.h"

namespace blurby {
namespace {

class KeyboardTest : public test::ScreenTest {};

TEST_F(KeyboardTest, WaitKeyDiscardsTypeAheadFirst) {
  harness.TypeAhead('a');
  harness.TypeAhead(keys::F1);
  harness.Keys({keys::Down, keys::Esc});
  EXPECT_EQ(WaitKey(), keys::Down);
  EXPECT_EQ(WaitKey(), keys::Esc);
}

TEST_F(KeyboardTest, ReadKeyUsesTypeAhead) {
  harness.TypeAhead('a');
  harness.Key('b');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(KeyboardTest, PollKeyGivesEmptyOneCharacterOrNulAndScanCode) {
  // Queues one poll with no key waiting, so the first PollKey returns empty before 'x' arrives.
  harness.Idle();
  harness.Keys({'x', keys::F3});
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "x");
  const std::string f3 = PollKey();
  ASSERT_EQ(f3.size(), 2u);
  EXPECT_EQ(f3[0], '\0');
  EXPECT_EQ(f3[1], 61);
  EXPECT_EQ(KeyCodeOf(f3), keys::F3);
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, PauseTicksUsesTheClock) {
  PauseTicks(54);
  // 54 ticks at 18.2 a second are about 2.97 seconds. Zero and negative counts must add nothing.
  EXPECT_NEAR(harness.clock().TotalSlept(), 54 / 18.2, 1e-9);
  PauseTicks(0);
  PauseTicks(-5);
  EXPECT_NEAR(harness.clock().TotalSlept(), 54 / 18.2, 1e-9);
}

TEST_F(KeyboardTest, BeepRingsTheBell) {
  Beep();
  EXPECT_EQ(harness.console().Bells(), 1);
}

TEST_F(KeyboardTest, ScreenIsPresentedBeforeEveryWait) {
  harness.Key('a');
  const int before = harness.console().Presents();
  WaitKey();
  PauseTicks(1);
  // One present for the key wait and one for the pause.
  EXPECT_EQ(harness.console().Presents(), before + 2);
}

}  // namespace
}  // namespace blurby
