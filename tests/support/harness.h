#pragma once
// Headless test harness: an in-memory screen, a scripted keyboard and a fake
// clock, with every piece of program-wide state reset around each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/program_state.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "services/keyboard.h"

namespace blurby::test {

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  platform::HeadlessConsole& console() { return console_; }
  platform::FakeClock& clock() { return clock_; }

  // Scripted keys, pressed one per keyboard read.
  void Keys(std::initializer_list<KeyCode> codes);
  void Key(KeyCode code);
  void Type(std::string_view text);  // ordinary characters
  void Idle(int polls = 1) { console_.Idle(polls); }
  void TypeAhead(KeyCode code);
  // A key typed while the next archiver runs (or the one `laterRuns` after it).
  void TypeWhileChildRuns(KeyCode code, int laterRuns = 0);

 private:
  platform::HeadlessConsole console_;
  platform::FakeClock clock_;
};

// Base fixture for screen tests.
class ScreenTest : public ::testing::Test {
 protected:
  Harness harness;
};

// Screen reading. Text is returned as code page 437 bytes.
std::string RowText(int row, int col = 1, int width = 80);
std::uint8_t CellChar(int row, int col);
std::uint8_t CellAttr(int row, int col);
// True when every cell of the range has `attr`.
bool RangeHasAttr(int row, int col, int width, int attr);
// The screen as 25 lines of UTF-8 (code page 437 glyphs), for golden files and
// failure messages.
std::string ScreenDump();
// Attributes as 25 lines of two hex digits per cell.
std::string AttrDump();
// One code page 437 byte string from UTF-8 text with box drawing etc., so tests
// can write expected rows readably ("◄─┘=Select Choice").
std::string Cp437(std::string_view utf8);

}  // namespace blurby::test
