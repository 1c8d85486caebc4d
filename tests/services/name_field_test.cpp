/*
 * Checks how names are counted, shortened and drawn in a fixed field, and how a list of names is
 * given forms that differ. Tables of expected results cover ShortenName, NameField and
 * DistinctShortNames; a further test rebuilds the expected cut from DecodedStarts, which walks a
 * name character by character, and compares it over a range of widths. The unit is the character:
 * a UTF-8 sequence in a name that is valid UTF-8, a single byte in any other.
 */
#include "services/name_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace blurby {
namespace {

TEST(NameFieldTest, ShortensLongNamesInCharacters) {
  const struct {
    const char* what;
    std::string name;
    std::size_t width;
    // A name over the width keeps width / 2 characters in front, then ~, then as many from the end
    // as still fit. Width 12 splits 6 + 1 + 5, width 9 splits 4 + 1 + 4, and width 1 leaves just
    // the ~.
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
    // The limit counts characters, so a result may hold more bytes than the width: six two-byte
    // characters, ~ and zip12 are 12 characters but 18 bytes.
    EXPECT_LE(NameLength(ShortenName(c.name, c.width)), c.width);
  }
}

TEST(NameFieldTest, DrawsUtf8AsCodePage437AndOtherBytesAsThemselves) {
  const struct {
    const char* what;
    std::string name;
    // The name is shortened first, then converted to one byte per character and padded with
    // blanks. One invalid byte makes the whole name count as bytes, so C3 A9 82 before .zip stays
    // as it is: 7 bytes and 5 blanks. The last literal is split because the b after BC would be
    // read as part of the hex escape.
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

// What a name's characters are, decoded one by one: UTF-8 sequences in a
// name that is valid UTF-8, bytes in any other.
std::vector<std::size_t> DecodedStarts(std::string_view name) {
  std::vector<std::size_t> starts;
  bool utf8 = true;
  // DecodeUtf8 moves pos past each sequence it accepts, so the loop has no step of its own. The
  // first failure ends it, and the whole name is then taken as bytes.
  for (std::size_t pos = 0; pos < name.size() && utf8;) utf8 = platform::DecodeUtf8(name, pos).has_value();
  for (std::size_t pos = 0; pos < name.size();) {
    starts.push_back(pos);
    if (utf8) {
      platform::DecodeUtf8(name, pos);
    } else {
      ++pos;
    }
  }
  // The end of the name is stored as one more start, so that an empty tail can still be cut at
  // starts[length].
  starts.push_back(name.size());
  return starts;
}

// Plain ASCII names and names that fit their field take shorter ways than
// names that must be decoded; every way must count and cut as decoding does.
TEST(NameFieldTest, EveryNameIsCountedAndCutAsItsDecodedCharacters) {
  const std::string names[] = {
      "",          "A",
      "README.TXT", "ABCDEFGH.ZIP",
      "ABCDEFGHI.ZIP", "docs/a-long-name-2024.txt",
      "TAB\tIN.TXT", "caf\xC3\xA9.zip",
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.zip12", "ABCDEFGHIJK\xC9.TXT",
      "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.txt", "\xFF",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<std::size_t> starts = DecodedStarts(name);
    const std::size_t length = starts.size() - 1;
    EXPECT_EQ(NameLength(name), length);
    for (std::size_t width = 1; width <= 14; ++width) {
      SCOPED_TRACE(width);
      std::string cut = name;
      if (length > width) {
        // README.TXT at width 5 has a head of 2 and a tail of 5 - 1 - 2 = 2 characters, giving
        // RE~XT.
        const std::size_t head = width / 2;
        cut = name.substr(0, starts[head]) + "~" + name.substr(starts[length - (width - 1 - head)]);
      }
      EXPECT_EQ(ShortenName(name, width), cut);
    }
  }
}

// Names of one list that would look the same are told apart; all others keep
// their usual form.
TEST(DistinctShortNamesTest, NamesThatWouldLookAlikeAreToldApart) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    // Expected forms, in the order of names. Two names that would both be chapte~l.zip instead get
    // four characters, ~, the two characters ending where they differ, ~, and the last four. Where
    // that is still alike, a number takes the place of the two characters, given by name order and
    // not by list position.
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"no clash: the usual forms", {"chapter-01-final.zip", "README.TXT", "notes-2024.txt"},
       {"chapte~l.zip", "README.TXT", "notes-~4.txt"}},
      {"two archives", {"chapter-01-final.zip", "chapter-02-final.zip"}, {"chap~01~.zip", "chap~02~.zip"}},
      {"two members", {"report-2024-a.txt", "report-2023-a.txt"}, {"repo~24~.txt", "repo~23~.txt"}},
      {"the longer example", {"release-2024-01-final.zip", "release-2024-02-final.zip"},
       {"rele~01~.zip", "rele~02~.zip"}},
      {"a real short name keeps its form",
       {"backup~1.zip", "backup-2024-01.zip", "backup-2024-02.zip"},
       {"backup~1.zip", "back~p-~.zip", "backup~2.zip"}},
      {"three alike", {"log-2024-01-x.txt", "log-2024-02-x.txt", "log-2025-01-x.txt"},
       {"log-~01~.txt", "log-~02~.txt", "log-~25~.txt"}},
      {"the two characters end where they differ",
       {"release-x1-final.zip", "release-y1-final.zip", "release-z1-final.zip"},
       {"rele~-x~.zip", "rele~-y~.zip", "rele~-z~.zip"}},
      // Characters code page 437 lacks all show as "?": still alike, so numbered.
      {"still alike: numbered in name order",
       {"release-\xE4\xB8\x81-final.zip", "release-\xE4\xB8\x80-final.zip", "read-me.txt"},
       {"rele~2~.zip", "rele~1~.zip", "read-me.txt"}},
      {"UTF-8 names count characters", {"caf\xC3\xA9-menu-01-x.txt", "caf\xC3\xA9-menu-02-x.txt"},
       {"caf\xC3\xA9~01~.txt", "caf\xC3\xA9~02~.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DistinctShortNames(c.names), c.shown);
  }
}

TEST(DistinctShortNamesTest, NumbersWhereTheTwoCharactersDoNotTellThemApart) {
  // Each pair differs only past the middle, in the same two places.
  const std::vector<std::string> names{"release-2024-aa-final.zip", "release-2024-ab-final.zip",
                                       "release-2024-ba-final.zip", "release-2024-bb-final.zip"};
  const std::vector<std::string> shown = DistinctShortNames(names);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j) EXPECT_NE(shown[i], shown[j]) << i << " " << j;
  for (const std::string& form : shown) EXPECT_LE(NameLength(form), 12u) << form;
  // Identical names have no differing characters to show, so they are numbered as well.
  EXPECT_EQ(DistinctShortNames(std::vector<std::string>{"release-1-final.zip", "release-1-final.zip"}),
            (std::vector<std::string>{"rele~1~.zip", "rele~2~.zip"}));
}

// A list where every name shortens alike (an archive of numbered photos):
// each gets a form of its own, and a form never exceeds the field.
TEST(DistinctShortNamesTest, ManyAlikeNamesAllGetFormsOfTheirOwn) {
  std::vector<std::string> names;
  for (int n = 0; n < 20000; ++n) {
    char name[40];
    // 7919 shares no factor with 20000, so each number from 0 to 19999 comes up once, out of
    // order: 0, 7919, 15838, 3757. The names are distinct, yet each one's usual form is
    // photo-~y.jpg.
    std::snprintf(name, sizeof name, "photo-%06d-holiday.jpg", (n * 7919) % 20000);
    names.push_back(name);
  }
  std::vector<std::string> forms = DistinctShortNames(names);
  for (const std::string& form : forms) ASSERT_LE(NameLength(form), 12u) << form;
  std::sort(forms.begin(), forms.end());
  EXPECT_EQ(std::adjacent_find(forms.begin(), forms.end()), forms.end());
}

}  // namespace
}  // namespace blurby
