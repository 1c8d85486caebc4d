// F3 + Enter pressed again and again on a text that is not in the file, with
// the window where an earlier match left it: each press continues the failed
// search by one line and says "Match not found!" again, also once the search
// has come to the last line of the index, where a continued pass used to
// wrap back to line 1 for ever.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/shown_messages.h"
#include "viewer_test_support.h"

namespace blurby {
namespace {

class RepeatedSearchTest : public test::ViewerTest {
 protected:
  void Search(std::string_view text) {
    harness.Key(keys::F3);
    harness.Type(text);
    harness.Key(keys::Enter);
  }
};

// The viewing runs in a child process with an alarm, so that a search that
// never ends fails this test instead of stopping the suite.
TEST_F(RepeatedSearchTest, EveryPressEndsWithMatchNotFound) {
  EXPECT_EXIT(
      {
        alarm(20);
        Search("two");  // a match: the window stays, LastHitNextLine is set
        Search("nowhere");
        harness.Key('x');
        for (int i = 0; i < 8; ++i) {
          harness.Keys({keys::F3, keys::Enter});
          harness.Key('x');  // answers "Match not found!"
        }
        View("one\r\ntwo\r\nthree\r\n");
        int boxes = 0;
        for (const platform::VideoMemory& frame : harness.console().Frames())
          if (TextAt(frame, 5, 32, 16) == "Match not found!") ++boxes;
        std::exit(boxes == 9 ? 0 : 10 + boxes);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace blurby
