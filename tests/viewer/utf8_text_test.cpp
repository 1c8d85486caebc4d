// UTF-8 text in the viewer: decided once from the file's start, each
// character one cell, while code page 437 text shows exactly as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/text_encoding.h"
#include "services/file_error.h"
#include "services/growing_file.h"
#include "services/keyboard.h"
#include "services/text_file.h"
#include "viewer/expand_tabs.h"
#include "viewer/text_viewer.h"
#include "viewer/viewer_search.h"
#include "viewer_test_support.h"

namespace blurby {
namespace {

using platform::TextEncoding;
using test::kCol0;
using test::kRow0;

TEST(TextEncodingTest, DecidesFromTheSample) {
  struct Case {
    const char* what;
    std::string sample;
    bool cutShort;
    TextEncoding expected;
  };
  const Case cases[] = {
      {"plain ASCII", "README\r\nfirst line\r\n", false, TextEncoding::kCp437},
      {"empty", "", false, TextEncoding::kCp437},
      {"UTF-8 letters", "\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\r\n", false, TextEncoding::kUtf8},
      {"UTF-8 box drawing", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", false, TextEncoding::kUtf8},
      {"code page 437 box drawing", "\xc9\xcd\xcd\xbb\r\n\xba  \xba", false, TextEncoding::kCp437},
      {"one invalid byte among UTF-8", "\xc3\xa9 caf\xe9", false, TextEncoding::kCp437},
      {"overlong slash", "a\xc0\xaf", false, TextEncoding::kCp437},
      {"encoded surrogate", "\xed\xa0\x80", false, TextEncoding::kCp437},
      {"sequence cut at the file's end", "\xc3\xa9\xe2\x82", false, TextEncoding::kCp437},
      {"sequence cut at the sample's end", "\xc3\xa9\xe2\x82", true, TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::DecideTextEncoding(c.sample, c.cutShort), c.expected);
  }
}

// The cell each character gets, as UTF-8 for reading.
std::string Cells(std::string_view text, TextEncoding encoding) {
  std::string shown;
  for (std::size_t pos = 0; pos < text.size(); pos += platform::CharBytes(text, pos, encoding)) {
    const platform::CellChar cell = platform::CellForChar(text, pos, encoding);
    if (cell.unicode != 0) {
      EXPECT_EQ(cell.cp437, '?');
      platform::AppendUtf8(shown, cell.unicode);
    } else {
      shown += platform::Cp437ToUtf8(std::string(1, static_cast<char>(cell.cp437)));
    }
  }
  return shown;
}

TEST(TextEncodingTest, EachCharacterTakesOneCell) {
  EXPECT_EQ(Cells("\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d", TextEncoding::kUtf8), "Ünïcöd");
  EXPECT_EQ(Cells("\xd0\x96\xd1\x83\xd0\xba \xe2\x82\xac", TextEncoding::kUtf8), "Жук €");
  // Two cells (CJK, emoji) or none (a combining accent): '?'.
  EXPECT_EQ(Cells("\xe6\x97\xa5\xf0\x9f\x98\x80" "e\xcc\x81", TextEncoding::kUtf8), "??e?");
  // A byte outside any sequence keeps its code page 437 glyph.
  EXPECT_EQ(Cells("\xc3\xa9\xb0\xdb", TextEncoding::kUtf8), "é░█");
  // Code page 437: one byte a cell, as always.
  EXPECT_EQ(Cells("\xc3\xa9", TextEncoding::kCp437), "├⌐");
  EXPECT_EQ(platform::CountChars("\xc3\xa9t\xc3\xa9", TextEncoding::kUtf8), 3u);
  EXPECT_EQ(platform::CharOffset("\xc3\xa9t\xc3\xa9", 2, TextEncoding::kUtf8), 3u);
}

TEST(TextEncodingTest, TabsCountCharacters) {
  EXPECT_EQ(ExpandTabs("\xc3\xa9\xc3\xa9\tX", kViewerTabSize, TextEncoding::kUtf8), "\xc3\xa9\xc3\xa9      X");
  EXPECT_EQ(ExpandTabs("\xc3\xa9\tX"), "\xc3\xa9      X");  // code page 437: two characters
}

class Utf8ViewerTest : public test::ViewerTest {
 protected:
  // Text row r of the window as last shown, as UTF-8, trailing spaces cut.
  std::string Utf8Row(int r, int width = test::kWidth) {
    std::string text;
    for (int c = kCol0 + 1; c <= kCol0 + width; ++c) {
      const platform::Cell* cell = Shown().CellAt(kRow0 + r, c);
      if (cell->unicode != 0)
        platform::AppendUtf8(text, cell->unicode);
      else
        text += platform::Cp437ToUtf8(std::string(1, static_cast<char>(cell->ch)));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(Utf8ViewerTest, ShowsTheCharactersAUtf8FileHolds) {
  harness.Key(keys::Esc);
  View("\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\r\n\xd0\x96\xd1\x83\xd0\xba\t|\r\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r\n");
  ASSERT_EQ(LastFileError(), 0);
  EXPECT_EQ(Utf8Row(1), "Ünïcöd");
  EXPECT_EQ(Utf8Row(2), "Жук     |");
  EXPECT_EQ(Utf8Row(3), "╔═╗");
}

TEST_F(Utf8ViewerTest, CodePage437TextShowsAsBefore) {
  harness.Key(keys::Esc);
  View("\xc9\xcd\xbb caf\x82\r\n\xc3\xa9\r\n");
  EXPECT_EQ(Utf8Row(1), "╔═╗ café");
  EXPECT_EQ(Utf8Row(2), "├⌐");
}

TEST_F(Utf8ViewerTest, InvalidBytesPastTheSampleShowAsCodePage437) {
  std::string text = "d\xc3\xa9j\xc3\xa0\r\n";
  while (text.size() < platform::kEncodingSampleBytes + 100) text += "plain ASCII filler line\r\n";
  text += "\xb0\xb1\xb2 \xc3\xa9\r\n";
  harness.Keys({keys::End, keys::Esc});
  View(text);
  ASSERT_EQ(LastFileError(), 0);
  EXPECT_EQ(Utf8Row(test::kHeight), "░▒▓ é");
  EXPECT_EQ(ShownWhere("d\x82j\x85", kRow0 + 1, kCol0 + 1) != nullptr, true);
}

// A text of `size` bytes: "d\xc3\xa9j\xc3\xa0" on its first line, ASCII
// filler lines, and `tail` as its last bytes.
std::string TextEnding(std::size_t size, const std::string& tail) {
  std::string text = "d\xc3\xa9j\xc3\xa0\r\n";
  while (text.size() + tail.size() < size) text += "plain ASCII filler line\r\n";
  text.resize(size - tail.size(), '-');
  return text + tail;
}

TEST_F(Utf8ViewerTest, ASequenceCutByTheSampleCountsOnlyWhenTheFileGoesOn) {
  const std::size_t sample = platform::kEncodingSampleBytes;
  struct Case {
    const char* what;
    std::string text;
    const char* firstRow;
  };
  const Case cases[] = {
      {"the sequence goes on past the sample", TextEnding(sample + 1, "\xc3\xa9"), "déjà"},
      {"three bytes of four in the sample", TextEnding(sample + 1, "\xf0\x9f\x98\x80") + "\r\n", "déjà"},
      {"the file ends inside the sequence", TextEnding(sample, "\xc3"), "d├⌐j├á"},
      {"the file ends inside a longer one", TextEnding(sample, "\xe2\x82"), "d├⌐j├á"},
      {"an invalid byte just past the sample", TextEnding(sample + 1, "\xff"), "déjà"},
      // Line ends are bytes of the sample like any other: the last byte of
      // the first 64 KiB after thousands of CR LF lines still counts.
      {"an invalid byte the sample ends with", TextEnding(sample, "\xff") + "more\r\n", "d├⌐j├á"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness.Key(keys::Esc);
    View(c.text);
    ASSERT_EQ(LastFileError(), 0);
    EXPECT_EQ(Utf8Row(1), c.firstRow);
  }
}

// A member still on its way is waited for no further than the sample and
// the first page need, whatever its length.
TEST_F(Utf8ViewerTest, TheDecisionWaitsForNoMoreThanTheSample) {
  for (const std::string& tail : {std::string("\r\n"), std::string("\xc3\xa9\r\n")}) {
    SCOPED_TRACE(tail);
    test::TempDir::WriteFile("view.txt", TextEnding(4 * platform::kEncodingSampleBytes, tail));
    const int handle = FileOpen("view.txt");
    ASSERT_GE(handle, 0);
    std::uint64_t furthest = 0;
    WatchGrowingFile(handle, [&furthest](std::uint64_t end) { furthest = std::max(furthest, end); });
    harness.Key(keys::Esc);
    MoveCursor(kRow0, kCol0);
    ViewOpenFile("VIEW.TXT", handle, test::kWidth, test::kHeight, kViewerAttr);
    ForgetGrowingFile(handle);
    EXPECT_EQ(Utf8Row(1), "déjà");
    EXPECT_LE(furthest, platform::kEncodingSampleBytes);
  }
}

TEST_F(Utf8ViewerTest, SidewaysScrollingCountsCharacters) {
  harness.Keys({keys::Right, keys::Right, keys::Esc});
  View("\xc3\xa9\xc3\xa8xyz\r\n");
  EXPECT_EQ(Utf8Row(1), "xyz");
}

TEST_F(Utf8ViewerTest, SearchHighlightsTheCharactersFound) {
  ResetSearchText();
  harness.Key(keys::F3);
  harness.Type("caf\x82");  // café as typed: code page 437
  harness.Keys({keys::Enter, keys::Esc});
  View("\xd0\x96\xd1\x83\xd0\xba caf\xc3\xa9!\r\n");
  int first = 0, length = 0;
  for (int c = 1; c <= test::kWidth; ++c) {
    if (AttrAt(Shown(), kRow0 + 1, kCol0 + c) != kSearchHighlightAttr) continue;
    if (first == 0) first = c;
    ++length;
  }
  EXPECT_EQ(first, 5);
  EXPECT_EQ(length, 4);
}

}  // namespace
}  // namespace blurby
