/*
 * Captures text and attributes of the screen in SetUp, compares them again once a list has closed,
 * and looks up the kept frame whose row 18 shows a given prompt.
 */
#include "support/list_screen_test.h"

#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/shown_messages.h"

namespace blurby::test {

void ListScreenTest::SetUp() {
  StatusLine("");
  before = ScreenDump() + AttrDump();
}

const platform::VideoMemory& ListScreenTest::ListFrame(std::string_view prompt) {
  const platform::VideoMemory* frame = LastFrameWith(harness.console(), 18, std::string(prompt));
  EXPECT_NE(frame, nullptr) << "no frame with the prompt " << prompt;
  // Static, so that the returned reference outlives the call when no frame matched.
  static const platform::VideoMemory kBlank{};
  return frame != nullptr ? *frame : kBlank;
}

void ListScreenTest::ExpectScreenAsBefore() {
  EXPECT_EQ(ScreenDump() + AttrDump(), before);
  EXPECT_EQ(PopupDepth(), 0);
}

}  // namespace blurby::test
