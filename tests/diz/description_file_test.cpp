/*
 * Checks how description text becomes eight lines of limited width and how those lines become file
 * text again. Two tables test the formatting and splitting rules on strings alone; the fixture
 * tests then go through FILE_ID.DIZ in a temporary directory, covering spelling, failed writes and
 * long input. Input lines are built with Lines, usually padded by Field, and results are read with
 * LineAt, which counts from 1. The last table checks when a read reports that saving its lines
 * would lose text.
 */
#include <string>

#include "diz/read_description.h"
#include "diz/write_description.h"
#include "support/temp_dir.h"
#include "description_test_support.h"

namespace blurby {
namespace {

using test::TempDir;

using test::Field;
using test::kCrLf;

DescriptionLines Lines(std::initializer_list<std::string> items) {
  DescriptionLines lines{};
  int k = 1;
  for (const std::string& item : items) LineAt(lines, k++) = item;
  return lines;
}

// Blank lines are dropped, not written as empty ones, and the others keep their padding: "Hello"
// is 5 characters plus 40 spaces, 45 in total. The writer adds no padding itself, as the
// one-character lines of the last case show.
TEST(DescriptionFileText, KeepsNonBlankLinesAtFullWidth) {
  const struct {
    const char* name;
    DescriptionLines lines;
    std::string bytes;
  } cases[] = {
      {"hello", Lines({Field("Hello")}), "Hello" + std::string(40, ' ') + kCrLf},
      {"line 2 blank", Lines({Field("one"), Field(""), Field("three")}),
       Field("one") + kCrLf + Field("three") + kCrLf},
      {"only blank lines", Lines({Field(""), Field(""), Field(""), Field(""), Field(""), Field(""),
                                  Field(""), Field("")}),
       ""},
      {"NULs count as blank", Lines({Field(std::string(3, '\0')), Field("x")}), Field("x") + kCrLf},
      {"leading spaces kept", Lines({Field("   centred")}), Field("   centred") + kCrLf},
      {"trailing blank lines left out", Lines({Field(""), Field("two"), Field(""), Field("")}),
       Field("two") + kCrLf},
      {"all eight", Lines({"1", "2", "3", "4", "5", "6", "7", "8"}),
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptionFileText(c.lines), c.bytes) << c.name;
}

TEST(DescriptionFromText, LineRules) {
  const std::string longLine(60, 'L');
  // The count is an upper limit, not a promise: the ^Z case asks for 3 lines and gets 2, and a
  // count of 10 still gives 8. The literal "\x1A" "c" is split because c would otherwise be read
  // as a further hex digit.
  const struct {
    const char* name;
    std::string text;
    int count;
    std::vector<std::string> expected;  // lines 1..n; the rest must be empty
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", 2, {"one", "two"}},
      {"last line without a line end", "one\r\ntwo", 2, {"one", "two"}},
      {"line feeds end lines", "a\nb\nc\n", 3, {"a", "b", "c"}},
      {"CR alone ends a line", "a\rb\r", 2, {"a", "b"}},
      {"CR LF is one line end, CR CR LF two", "a\r\r\nb\n\r\nc", 5, {"a", "", "b", "", "c"}},
      {"LF CR is two line ends", "a\n\rb", 3, {"a", "", "b"}},
      {"trailing and leading spaces kept", "  two sides   \r\n", 1, {"  two sides   "}},
      {"^Z ends the text", "a\r\nb\x1A" "c\r\nd\r\n", 3, {"a", "b"}},
      {"long line cut to 45", longLine + "\r\nnext\r\n", 2, {std::string(45, 'L'), "next"}},
      {"count limits what is read", "a\r\nb\r\nc\r\n", 2, {"a", "b"}},
      {"at most eight lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", 10,
       {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"no file: count -1", "a\r\n", -1, {}},
      {"empty file", "", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DescriptionLines lines = DescriptionFromText(c.text, c.count);
    // Lines are numbered from 1, so slot 0 must stay empty whatever the text.
    EXPECT_EQ(lines[0], "");
    for (int k = 1; k <= kMaxLines; ++k) {
      // Line k is compared with expected[k - 1]; lines beyond the expected ones must be empty, so
      // surplus text fails too.
      const auto index = static_cast<std::size_t>(k - 1);
      EXPECT_EQ(LineAt(lines, k), index < c.expected.size() ? c.expected[index] : "") << k;
    }
  }
}

class DescriptionFileTest : public test::TempDirTest {};

// Where file names are case-sensitive, both spellings could exist side by side, so the old one has
// to go.
TEST_F(DescriptionFileTest, WriteReplacesAnyFileIdDizWhateverItsCase) {
  TempDir::WriteFile("file_id.diz", "old text\r\n");
  ASSERT_TRUE(WriteDescription(Lines({Field("Hello")})));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), Field("Hello") + kCrLf);
  EXPECT_FALSE(TempDir::Exists("file_id.diz")) << "no second copy under the old spelling";
}

TEST_F(DescriptionFileTest, OnlyBlankLinesWriteAnEmptyFile) {
  ASSERT_TRUE(WriteDescription(Lines({Field(""), Field("")})));
  // The existence check matters: blank lines must still produce a file, one of zero bytes.
  ASSERT_TRUE(TempDir::Exists("FILE_ID.DIZ"));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "");
}

// A failed write has to leave the old bytes intact, so the file may not be emptied or removed
// before the refusal is known.
TEST_F(DescriptionFileTest, ReadOnlyOldFileIsReportedAndKept) {
  TempDir::WriteFile("FILE_ID.DIZ", "keep me\r\n");
  TempDir::SetMode("FILE_ID.DIZ", 0444);
  EXPECT_FALSE(WriteDescription(Lines({Field("Hello")})));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "keep me\r\n");
}

TEST_F(DescriptionFileTest, DirectoryInTheWayIsReported) {
  TempDir::MakeDirectory("FILE_ID.DIZ");
  EXPECT_FALSE(WriteDescription(Lines({Field("Hello")})));
}

TEST_F(DescriptionFileTest, ReadTakesTheFirstEightLinesOfTheFile) {
  std::string text;
  for (int k = 1; k <= 10; ++k) text += "line " + std::to_string(k) + "   \r\n";
  // Stored in lower case and asked for in upper case, so the lookup must ignore case as well. The
  // three trailing spaces must come back untrimmed.
  TempDir::WriteFile("file_id.diz", text);
  const DescriptionLines lines = ReadDescription("FILE_ID.DIZ");
  for (int k = 1; k <= kMaxLines; ++k) EXPECT_EQ(LineAt(lines, k), "line " + std::to_string(k) + "   ");
}

TEST_F(DescriptionFileTest, ReadCountsALastLineWithoutLineEnd) {
  TempDir::WriteFile("FILE_ID.DIZ", "first\r\nlast");
  const DescriptionLines lines = ReadDescription("FILE_ID.DIZ");
  EXPECT_EQ(LineAt(lines, 1), "first");
  EXPECT_EQ(LineAt(lines, 2), "last");
}

// A missing file is no error for the caller; the result equals a value-initialised
// DescriptionLines.
TEST_F(DescriptionFileTest, ReadOfAMissingFileGivesBlankLines) {
  EXPECT_EQ(ReadDescription("FILE_ID.DIZ"), DescriptionLines{});
}

TEST_F(DescriptionFileTest, ReadStopsAtTheEighthLineOfAHugeFile) {
  // One long first line crossing several read pieces, then many lines.
  std::string text(10000, 'x');
  text += "\r\n";
  for (int k = 0; k < 5000; ++k) text += "more\r\n";
  TempDir::WriteFile("FILE_ID.DIZ", text);
  const DescriptionLines lines = ReadDescription("FILE_ID.DIZ");
  EXPECT_EQ(LineAt(lines, 1), std::string(45, 'x'));
  for (int k = 2; k <= kMaxLines; ++k) EXPECT_EQ(LineAt(lines, k), "more");
}

// Whether saving the lines the editor keeps would lose text of the file.
TEST_F(DescriptionFileTest, ReadSaysWhenSavingWouldShortenTheText) {
  std::string eight;
  for (int k = 1; k <= 8; ++k) eight += "line " + std::to_string(k) + "\r\n";
  const std::string full(45, 'x');
  const struct {
    const char* what;
    std::string text;
    bool shortened;
  } cases[] = {
      {"eight lines", eight, false},
      {"eight lines and a ^Z", eight + "\x1a", false},
      {"eight lines, a ^Z and anything after it", eight + "\x1a" "garbage\r\nmore\r\n", false},
      {"eight lines and empty lines", eight + "\r\n\r\n\n", false},
      {"eight lines and blank lines", eight + "   \r\n\t\r\n", false},
      {"trailing spaces past column 45", full + "      \r\n" + "two\r\n", false},
      {"45 characters exactly", full + "\r\n", false},
      {"a ninth line", eight + "nine\r\n", true},
      {"a ninth line without a line end", eight + "nine", true},
      {"text after blank lines past line 8", eight + "\r\n\r\nlate\r\n", true},
      {"a 46th character", full + "y\r\n", true},
      {"text after spaces past column 45", full + "   y\r\n", true},
      {"a ^Z ends the text before line 9", eight.substr(0, eight.size() - 2) + "\x1a" "\r\nnine\r\n", false},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::WriteFile("FILE_ID.DIZ", c.text);
    EXPECT_EQ(ReadDescriptionChecked("FILE_ID.DIZ").shortened, c.shortened);
  }
}

}  // namespace
}  // namespace blurby
