// A description's bytes as --diz and the checks see them.
#include "batch/description_text.h"

#include <gtest/gtest.h>

namespace blurby {
namespace {

// Blank lines at the end are dropped but one between two lines stays. In the last case "a" and "b"
// keep the empty line between them, while the empty line and the line of one space after "b" both
// go.
TEST(DescriptionText, LinesEndAtLfAndTheTextAtCtrlZ) {
  EXPECT_EQ(DescriptionLines("one\r\ntwo\nthree\r\n\r\n\x1ASAUCE00 junk"),
            (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(DescriptionLines(""), std::vector<std::string>{});
  EXPECT_EQ(DescriptionLines("no end"), std::vector<std::string>{"no end"});
  EXPECT_EQ(DescriptionLines("a\n\nb\n\n \n"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(DescriptionText, TerminalTextByLocaleAndEncoding) {
  // Literals such as "\x9B" "2J" are split because a hex escape takes in every hex digit after it,
  // and the 2 would become part of the byte.
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8Locale;
    std::string shown;
  } cases[] = {
      {"CR LF to LF, Ctrl+Z ends it", "Hi\r\nthere\r\n\x1A\x1b[0m", true, "Hi\nthere\n"},
      {"controls but tab as ?", "a\tb\x1b[1mc\x07", true, "a\tb?[1mc?\n"},
      {"code page 437 box drawing as its glyphs", "\xC9\xCD\xBB", true, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"},
      {"UTF-8 text as itself", "caf\xC3\xA9 \xE2\x95\x94", true, "caf\xC3\xA9 \xE2\x95\x94\n"},
      {"UTF-8 C1 control as ?", "a\xC2\x9B" "2J\xC3\xA9", true, "a?2J\xC3\xA9\n"},
      {"other locales get the bytes", "\xC9\xCD\xBB", false, "\xC9\xCD\xBB\n"},
      {"other locales: C1 bytes as ?", "a\x9B" "2J", false, "a?2J\n"},
      {"a last line without an end gets one", "x", true, "x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextForTerminal(c.bytes, c.utf8Locale), c.shown) << c.what;
}

TEST(DescriptionText, WidthsCountCharacters) {
  EXPECT_TRUE(DescriptionIsUtf8("caf\xC3\xA9"));
  EXPECT_FALSE(DescriptionIsUtf8("caf\xE9"));
  // Plain ASCII is valid UTF-8 but answers false: it takes a multibyte character to count as
  // UTF-8.
  EXPECT_FALSE(DescriptionIsUtf8("plain"));
  // The é takes two bytes, so the same line is 4 characters as UTF-8 and 5 when each byte is one.
  EXPECT_EQ(LineCharacters("caf\xC3\xA9", true), 4u);
  EXPECT_EQ(LineCharacters("caf\xC3\xA9", false), 5u);
  EXPECT_EQ(DecodedLine("\xC9\xCD", false), "\xE2\x95\x94\xE2\x95\x90");
  EXPECT_EQ(BoardLine("a\tb\x01"), "a b?");
}

}  // namespace
}  // namespace blurby
