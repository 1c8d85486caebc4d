// Names read as their encoding says, for the screen's field and for text.
#include "archives/name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace blurby {
namespace {

// E1 84 81 is valid UTF-8 (U+1101) and, in code page 437, three glyphs.
const std::string kDosBytes = "\xE1\x84\x81.TXT";

// Every expected field is 12 bytes: the 7 bytes of kDosBytes get five spaces, while U+1101, which
// has no code page 437 glyph, becomes one "?" and gets seven. The 18-byte name keeps its first 6
// bytes, "~" and its last 5.
TEST(NameText, FieldByEncoding) {
  const struct {
    const char* what;
    std::string name;
    NameEncoding encoding;
    std::string field;  // code page 437 bytes
  } cases[] = {
      {"code page 437 taken byte for byte", kDosBytes, NameEncoding::Cp437, "\xE1\x84\x81.TXT     "},
      {"today's rule reads those bytes as UTF-8", kDosBytes, NameEncoding::Utf8WhenValid,
       "?.TXT       "},
      {"UTF-8 drawn as its glyphs", "caf\xC3\xA9.txt", NameEncoding::Utf8, "caf\x82.txt    "},
      {"UTF-8 with a byte that is not: ?", "caf\x82.txt", NameEncoding::Utf8, "caf?.txt    "},
      {"today's rule keeps a byte that is not UTF-8", "caf\x82.txt", NameEncoding::Utf8WhenValid,
       "caf\x82.txt    "},
      {"code page 437 shortened byte for byte", "\xE1\x84\x81\xE1\x84\x81\xE1\x84\x81.LONGNAME",
       NameEncoding::Cp437, "\xE1\x84\x81\xE1\x84\x81~GNAME"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since all rows share the one expectation below.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EntryNameField(c.name, c.encoding), c.field);
  }
}

TEST(NameText, Utf8ByEncoding) {
  EXPECT_EQ(NameInUtf8(kDosBytes, NameEncoding::Cp437), "\xC3\x9F\xC3\xA4\xC3\xBC.TXT")
      << "sharp s, a and u umlaut";
  // The literal is split because "A" is a hex digit and would otherwise join the \x01 escape; "b"
  // below likewise.
  EXPECT_EQ(NameInUtf8("\x01" "A\x7F", NameEncoding::Cp437), "\x01" "A\x7F")
      << "bytes below 128 stay for the caller to clean";
  // Only the invalid byte turns into "?"; the valid pair C3 A9 after it stays.
  EXPECT_EQ(NameInUtf8("a\xFF" "b\xC3\xA9", NameEncoding::Utf8), "a?b\xC3\xA9");
  // Here the same stray byte passes through unchanged.
  EXPECT_EQ(NameInUtf8("a\xFF", NameEncoding::Utf8WhenValid), "a\xFF");
}

}  // namespace
}  // namespace blurby
