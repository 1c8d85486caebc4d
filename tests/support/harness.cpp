/*
 * Installs a console and a clock for the program under test, feeds them keys, and reads the text
 * screen back as strings. Installing and removing both end with a program state reset, so no state
 * carries over between tests. The dumps give one line per screen row, which lets golden files be
 * compared by line.
 */
#include "support/harness.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "services/text_screen.h"

namespace blurby::test {

namespace {
// Positive codes are characters, and others carry a scan code with the sign removed: 107 becomes
// {107, 0} and -72 becomes {0, 72}.
platform::KeyPress ToPress(KeyCode code) {
  if (code > 0) return {static_cast<std::uint8_t>(code), 0};
  return {0, static_cast<std::uint8_t>(-code)};
}
}  // namespace

Harness::Harness() {
  platform::SetActiveConsole(&console_);
  platform::SetActiveClock(&clock_);
  ResetProgramState();
}

Harness::~Harness() {
  // Unhooks both devices before the members they point to are destroyed.
  platform::SetActiveConsole(nullptr);
  platform::SetActiveClock(nullptr);
  ResetProgramState();
}

void Harness::Keys(std::initializer_list<KeyCode> codes) {
  for (KeyCode code : codes) Key(code);
}
void Harness::Key(KeyCode code) { console_.Press(ToPress(code)); }
void Harness::Type(std::string_view text) {
  // Reading as unsigned char keeps bytes from 128 up positive, so they fit the character field
  // unchanged.
  for (unsigned char ch : text) console_.Press({ch, 0});
}
void Harness::TypeAhead(KeyCode code) { console_.TypeAhead(ToPress(code)); }
void Harness::TypeWhileChildRuns(KeyCode code, int laterRuns) {
  console_.TypeWhileChildRuns(ToPress(code), laterRuns);
}

std::string RowText(int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c) text += static_cast<char>(CharAt(row, c));
  return text;
}
std::uint8_t CellChar(int row, int col) { return CharAt(row, col); }
std::uint8_t CellAttr(int row, int col) { return AttrAt(row, col); }

bool RangeHasAttr(int row, int col, int width, int attr) {
  for (int c = col; c < col + width; ++c)
    if (AttrAt(row, c) != attr) return false;
  return true;
}

std::string ScreenDump() {
  std::string out;
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    out += platform::Cp437ToUtf8(RowText(r));
    out += '\n';
  }
  return out;
}

std::string AttrDump() {
  std::string out;
  char hex[4];
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    for (int c = 1; c <= platform::kScreenCols; ++c) {
      std::snprintf(hex, sizeof hex, "%02x", AttrAt(r, c));
      out += hex;
    }
    out += '\n';
  }
  return out;
}

std::string Cp437(std::string_view utf8) { return platform::Utf8ToCp437(utf8); }

}  // namespace blurby::test
