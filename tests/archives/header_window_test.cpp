/*
 * Checks small made-up fields against windows of eight and four letters, so that each expected
 * value can be worked out by hand from a letter's position: reads at the right and wrong width,
 * reads outside the field or window, and whole-field comparisons.
 */
#include "archives/header_window.h"

#include <gtest/gtest.h>

#include <string>

namespace blurby {
namespace {

constexpr HeaderField kOne{"one", 1, 1, ""};
constexpr HeaderField kTwo{"two", 2, 2, ""};
constexpr HeaderField kFour{"four", 4, 4, ""};
constexpr HeaderField kText{"text", 0, 3, ""};

// A field is read at its own width only; past the window it reads as the fill.
TEST(HeaderWindowTest, NamedFieldsReadAtTheirWidthAndNoFurther) {
  const HeaderWindow w = HeaderWindow::From(std::string("ABCDEFGH", 8));
  EXPECT_EQ(w.Byte(kOne), 'B');
  EXPECT_EQ(w.Word(kTwo), 'C' | ('D' << 8));
  // The lowest address holds the lowest byte: E, F, G, H at 4 to 7 are 0x45 to 0x48, so H ends up
  // on top.
  EXPECT_EQ(w.UnsignedLong(kFour), 0x48474645u);
  struct Case {
    const char* what;
    std::uint32_t got;
    std::uint32_t expected;
  };
  // A width mismatch gives the fill from Byte but 0 from Word and UnsignedLong. In the last case
  // the field starts at 5 + 2 = 7, so only H lies in the window and the high byte is the fill.
  const Case wrongWidth[] = {
      {"a word read as a byte", w.Byte(kTwo), kWindowFill},
      {"a byte read as a word", w.Word(kOne), 0},
      {"a word read as a long", w.UnsignedLong(kTwo), 0},
      {"a text read as a long", w.UnsignedLong(kText), 0},
      {"a text's byte past its width", w.ByteOf(kText, 3), kWindowFill},
      {"a text's byte before it", w.ByteOf(kText, -1), kWindowFill},
      {"a field of a record at 5, cut by the window's end", w.Word(kTwo, 5), 'H' | (kWindowFill << 8)},
  };
  for (const Case& c : wrongWidth) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(w.ByteOf(kText, 2), 'C');
  EXPECT_EQ(w.Word(kTwo, 2), 'E' | ('F' << 8)) << "a record at 2: the field at 4";
}

TEST(HeaderWindowTest, HoldsComparesTheWholeFieldAndNothingElse) {
  const HeaderWindow w = HeaderWindow::From("ABCD");
  EXPECT_TRUE(w.Holds(kText, "ABC"));
  EXPECT_FALSE(w.Holds(kText, "ABD"));
  EXPECT_FALSE(w.Holds(kText, "AB")) << "shorter than the field";
  EXPECT_FALSE(w.Holds(kText, "ABCD")) << "longer than the field";
}

}  // namespace
}  // namespace blurby
