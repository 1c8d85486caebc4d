#include "viewer/viewer_search.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "services/file_error.h"
#include "viewer_test_support.h"

namespace blurby {
namespace {

using test::kCol0;
using test::kHeight;
using test::kRow0;
using test::kWidth;
using test::LineText;

// Where the highlight stands in the window (text rows and columns), as last shown.
struct Highlight {
  int row = 0;
  int col = 0;
  int length = 0;
  bool operator==(const Highlight&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Highlight& h) {
  return out << "{row " << h.row << ", col " << h.col << ", length " << h.length << "}";
}

// A file of `count` numbered lines in which some lines are replaced.
std::string FileWith(int count, std::vector<std::pair<int, std::string>> replaced) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    std::string line = LineText(n);
    for (const auto& [at, replacement] : replaced)
      if (at == n) line = replacement;
    text += line + "\r\n";
  }
  return text;
}

class SearchTest : public test::ViewerTest {
 protected:
  void Search(std::string_view text) {
    harness.Key(keys::F3);
    harness.Type(text);
    harness.Key(keys::Enter);
  }
  // F3 and Enter on the text the prompt offers.
  void SearchAgain() { harness.Keys({keys::F3, keys::Enter}); }

  Highlight Shown112() {
    Highlight found;
    for (int r = 1; r <= kHeight; ++r) {
      for (int c = 1; c <= kWidth; ++c) {
        if (AttrAt(Shown(), kRow0 + r, kCol0 + c) != kSearchHighlightAttr) continue;
        if (found.length == 0) found = {r, c, 0};
        ++found.length;
      }
    }
    return found;
  }
};

struct SearchCase {
  const char* what;
  std::string content;
  std::string typed;
  int again;  // further F3 + Enter on the offered text
  Highlight highlight;
  std::string firstRow;  // the window's first row afterwards
};

class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, HighlightsTheMatch) {
  const SearchCase& c = GetParam();
  Search(c.typed);
  for (int i = 0; i < c.again; ++i) SearchAgain();
  View(c.content);
  ASSERT_EQ(LastFileError(), 0);
  EXPECT_EQ(Shown112(), c.highlight);
  EXPECT_EQ(Row(1), c.firstRow);
}

const std::string kCases = "xx ABC\r\nAbc yy\r\nzz abc\r\n";
const std::string kLongLine = std::string(100, 'x') + "abc";

INSTANTIATE_TEST_SUITE_P(
    Matches, SearchCases,
    ::testing::Values(
        SearchCase{"abc finds ABC", kCases, "abc", 0, {1, 4, 3}, "xx ABC"},
        SearchCase{"then Abc", kCases, "abc", 1, {2, 1, 3}, "xx ABC"},
        SearchCase{"then abc", kCases, "abc", 2, {3, 4, 3}, "xx ABC"},
        SearchCase{"then wraps to ABC", kCases, "abc", 3, {1, 4, 3}, "xx ABC"},
        SearchCase{"next hit in the same line", "abc abc\r\n", "abc", 1, {1, 5, 3}, "abc abc"},
        SearchCase{"outside the window: row 2", FileWith(40, {{20, "here abc"}}), "abc", 0,
                   {2, 6, 3}, LineText(19)},
        SearchCase{"Unix text: outside the window, row 2", test::UnixText(FileWith(40, {{20, "here abc"}})),
                   "abc", 0, {2, 6, 3}, LineText(19)},
        SearchCase{"Unix text: wrap from the end to line 2",
                   test::UnixText(FileWith(40, {{2, "abc"}, {20, "abc"}})), "abc", 2, {2, 1, 3}, LineText(1)},
        SearchCase{"wrap from the end to line 2", FileWith(40, {{2, "abc"}, {20, "abc"}}), "abc", 2,
                   {2, 1, 3}, LineText(1)},
        SearchCase{"in line 1 after the wrap: row 1", FileWith(40, {{1, "abc"}, {20, "abc"}}),
                   "abc", 2, {1, 1, 3}, "abc"},
        SearchCase{"in the last line: the last page", FileWith(40, {{40, "abc"}}), "abc", 0,
                   {14, 1, 3}, LineText(27)},
        SearchCase{"near the end: the last page", FileWith(40, {{35, "abc"}}), "abc", 0,
                   {9, 1, 3}, LineText(27)},
        SearchCase{"beyond the right edge: middle column", kLongLine + "\r\n", "abc", 0,
                   {1, 36, 3}, std::string(35, 'x') + "abc"},
        SearchCase{"long text cut at the window's edge",
                   std::string(60, 'y') + std::string(37, 'q') + "\r\n", std::string(37, 'q'), 0,
                   {1, 36, 35}, std::string(35, 'y') + std::string(35, 'q')},
        SearchCase{"across an expanded tab", "x\ty\r\n", "  y", 0, {1, 7, 3}, "x       y"},
        SearchCase{"letters above 127 as typed", "caf\x82 CAF\x90\r\n", "caf\x90", 0,
                   {1, 6, 4}, "caf\x82 CAF\x90"}),
    [](const ::testing::TestParamInfo<SearchCase>& param) { return test::CaseName(param.param.what); });

TEST_F(SearchTest, NotFoundAfterOneFullPass) {
  harness.Keys({keys::Down, keys::Down});
  Search("nowhere");
  harness.Key('x');  // answers the box
  View(test::NumberedLines(1, 40));
  const platform::VideoMemory* box = ShownWhere("Match not found!", 5, 32);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AttrAt(*box, 5, 32), 112);
  EXPECT_EQ(TextAt(*box, 4, 30, 20), "\xC9" + std::string(18, '\xCD') + "\xBB");
  EXPECT_EQ(AttrAt(*box, 7, 35), 8);  // shadow
  // Afterwards the window is as it was, and the box is gone.
  EXPECT_EQ(Row(1), LineText(3));
  EXPECT_EQ(Shown112(), Highlight{});
  EXPECT_EQ(TextAt(Shown(), 5, 32, 16), TextAt(harness.console().Frames().front(), 5, 32, 16));
}

// The viewer shows lines up to its last one only; a match past it is not
// one the window could show, so the search wraps before it, also once the
// first pass has indexed the whole file.
TEST_F(SearchTest, StopsAtTheViewersLastLine) {
  for (const int line : {kLastShownLine + 1, kLastShownLine + 2, kLastShownLine + 9}) {
    SCOPED_TRACE(line);
    Search("abc");
    harness.Key('x');  // answers the box
    SearchAgain();
    harness.Key('x');
    View(FileWith(kLastShownLine + 10, {{line, "abc"}}));
    EXPECT_NE(ShownWhere("Match not found!", 5, 32), nullptr);
    EXPECT_EQ(Shown112(), Highlight{});
    EXPECT_EQ(Row(1), LineText(1)) << "the window never moved to a line it cannot show";
  }
}

TEST_F(SearchTest, WrapsPastTheEndToAMatchAboveTheWindow) {
  harness.Keys({keys::PgDn});  // window at lines 15-28
  Search("abc");
  View(FileWith(40, {{3, "abc"}}));
  EXPECT_EQ(Shown112(), (Highlight{2, 1, 3}));
  EXPECT_EQ(Row(1), LineText(2));
}

TEST_F(SearchTest, SearchesTheWindowsOwnLinesWhenPagingOutranTheIndexer) {
  harness.Keys({keys::PgDn, keys::PgDn});  // lines 29-42, indexer near line 17
  Search("abc");
  View(FileWith(60, {{30, "abc"}}));
  EXPECT_EQ(Shown112(), (Highlight{2, 1, 3}));
  EXPECT_EQ(Row(1), LineText(29));
}

TEST_F(SearchTest, AMatchAtOrLeftOfLeftColumnBringsLeftColumnBackTo1) {
  harness.Keys({keys::Right, keys::Right});
  Search("abc");
  View("abcdef\r\n");
  EXPECT_EQ(Shown112(), (Highlight{1, 1, 3}));
  EXPECT_EQ(Row(1), "abcdef");
}

TEST_F(SearchTest, ANewSearchStartsFromTheWindowsFirstLineAfterDown) {
  Search("abc");
  harness.Keys({keys::Down});
  SearchAgain();
  View(FileWith(40, {{1, "abc abc"}, {2, "abc"}}));
  // Continuing would have gone back to line 1, column 5.
  EXPECT_EQ(Shown112(), (Highlight{1, 1, 3}));
  EXPECT_EQ(Row(1), "abc");
}

TEST_F(SearchTest, HighlightLastsUntilTheNextKey) {
  Search("two");
  View("one\r\ntwo\r\n");
  EXPECT_EQ(Shown112(), (Highlight{2, 1, 3}));

  Search("two");
  harness.Keys({keys::Left});
  View("one\r\ntwo\r\n");
  EXPECT_EQ(Shown112(), Highlight{});
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(AttrAt(Shown(), kRow0 + 2, kCol0 + c), kViewerAttr);
}

TEST_F(SearchTest, EscAndAnEmptyFieldSearchNothingAndRestoreThePromptArea) {
  harness.Keys({keys::F3, keys::Esc});
  harness.Keys({keys::F3, keys::Enter});
  View("abc\r\n");
  EXPECT_EQ(SearchText(), "");
  EXPECT_EQ(Shown112(), Highlight{});
  // Rows 4-9 hold the window's top again (rows 8 and 9 are the frame and row 1).
  EXPECT_EQ(TextAt(Shown(), kRow0 + 1, kCol0 + 1, 3), "abc");
  EXPECT_EQ(TextAt(Shown(), 6, 11, 20), std::string(20, ' '));
}

TEST_F(SearchTest, PromptOffersTheTextOfTheLastSearchInTheNextViewerCall) {
  const std::string content = "abc\r\nabc\r\n";
  Search("abc");
  SearchAgain();
  View(content);
  EXPECT_EQ(Shown112(), (Highlight{2, 1, 3}));
  EXPECT_EQ(SearchText(), "ABC");

  // The next call: the prompt shows ABC, and its first F3 + Enter starts anew.
  SearchAgain();
  View(content);
  const platform::VideoMemory* prompt = ShownWhere(" Enter Search Text: ", 6, 11);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(TextAt(*prompt, 6, 32, 37), "ABC" + std::string(34, ' '));
  EXPECT_EQ(AttrAt(*prompt, 6, 11), 112);
  EXPECT_EQ(TextAt(*prompt, 4, 10, 1), "\xC9");
  EXPECT_EQ(TextAt(*prompt, 5, 31, 1), "\xDA");
  EXPECT_EQ(Shown112(), (Highlight{1, 1, 3}));
}

TEST_F(SearchTest, DownAfterASearchInAShortFileDoesNotScroll) {
  // The search leaves the read position where the window ends, so Down and
  // PgDn still find no line below a file shorter than the window.
  Search("one");
  harness.Keys({keys::Down, keys::PgDn, keys::Up});
  View("one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  EXPECT_EQ(Row(3), "three");
}

TEST_F(SearchTest, PageDownAfterASearchAtTheBottomKeepsTheLastPage) {
  harness.Keys({keys::End});
  Search("nowhere");
  harness.Key('x');
  harness.Keys({keys::Down, keys::PgDn});
  View(test::NumberedLines(1, 40));
  EXPECT_EQ(Row(1), LineText(27));
  EXPECT_EQ(Row(14), LineText(40));
}

}  // namespace
}  // namespace blurby
