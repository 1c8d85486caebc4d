/*
 * Checks how a file name is fitted into a narrow field. ShortenName cuts a long name to a width
 * counted in characters, and NameField pads or shortens it to 12 cells and turns it into code page
 * 437 bytes.
 */
#include "services/name_field.h"

#include <gtest/gtest.h>

#include <string>

namespace blurby {
namespace {

TEST(NameFieldTest, ShortensLongNamesInCharacters) {
  // The tilde takes one place, the end gets half of the rest rounded down and the start gets what
  // remains. Width 12 gives 6 and 5, width 9 gives 4 and 4, and width 1 leaves just the tilde.
  const struct {
    const char* what;
    std::string name;
    std::size_t width;
    std::string shortened;
  } cases[] = {
      {"12 characters stay", "ABCDEFGH.ZIP", 12, "ABCDEFGH.ZIP"},
      {"first 6, ~, last 5", "backup-2024-01.zip", 12, "backup~1.zip"},
      {"the end tells names apart", "backup-2024-02.zip", 12, "backup~2.zip"},
      {"a folder", "DOCS/README.TXT", 12, "DOCS/R~E.TXT"},
      {"13 characters", "ABCDEFGHI.ZIP", 12, "ABCDEF~I.ZIP"},
      {"UTF-8 counts characters, not bytes", "caf\xC3\xA9-men.zip", 12, "caf\xC3\xA9-men.zip"},
      {"UTF-8 cut between characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.zip12", 12,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9~zip12"},
      {"not UTF-8: bytes", "ABCDEFGHIJK\xC9.TXT", 12, "ABCDEF~\xC9.TXT"},
      {"a wider place: half and half", "a-name-of-twenty-two.z", 9, "a-na~wo.z"},
      {"width 1", "AB", 1, "~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortenName(c.name, c.width), c.shortened);
    // Measured in characters, since a UTF-8 name within the width can have more bytes than that.
    EXPECT_LE(NameLength(ShortenName(c.name, c.width)), c.width);
  }
}

TEST(NameFieldTest, DrawsUtf8AsCodePage437AndOtherBytesAsThemselves) {
  const struct {
    const char* what;
    std::string name;
    // One invalid byte makes the whole name count as bytes, so even a valid pair such as C3 A9
    // beside it stays two cells.
    std::string field;  // code page 437 bytes, 12 of them
  } cases[] = {
      {"ASCII", "A.ZIP", "A.ZIP       "},
      {"a glyph the code page has", "caf\xC3\xA9.zip", "caf\x82.zip    "},
      {"sharp s and u umlaut", "gr\xC3\xBC\xC3\x9F.zip", "gr\x81\xE1.zip    "},
      {"no glyph: ?", "\xE2\x82\xAC.zip", "?.zip       "},
      {"a byte that is not UTF-8 keeps its glyph", "caf\x82.zip", "caf\x82.zip    "},
      {"a name that is not UTF-8 throughout", "\xC3\xA9\x82.zip", "\xC3\xA9\x82.zip     "},
      {"long UTF-8, shortened then drawn", "\xC3\xBC" "bersicht-2024.zip", "\x81" "bersi~4.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NameField(c.name), c.field);
  }
}

}  // namespace
}  // namespace blurby
