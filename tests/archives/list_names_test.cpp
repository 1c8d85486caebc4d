// `blurby --list` on member names that are not UTF-8 or hold control
// characters: what reaches standard output is valid UTF-8 without a single
// control character, whatever the archive holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "archives/archive_bytes.h"
#include "archives/list_command.h"
#include "archives/list_run.h"
#include "services/name_field.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

std::string ListOutput(const std::string& archive) {
  const test::ListRun run = test::RunList(archive);
  EXPECT_EQ(run.status, 0);
  return run.out;
}

class ListNamesTest : public test::TempDirTest {};

TEST_F(ListNamesTest, NamesArePrintedAsValidUtf8WithoutControls) {
  const std::uint16_t date = test::DosDate(1993, 7, 4);
  struct Case {
    const char* what;
    std::string stored;
    std::string shown;  // the whole name, cleaned
  } cases[] = {
      {"UTF-8 is kept", "CAF\xC3\x89.TXT", "CAF\xC3\x89.TXT"},
      {"Latin-1 byte", "CAF\xC9.TXT", "CAF?.TXT"},
      {"cp437 bytes", "\x82t\x82.txt", "?t?.txt"},
      {"8-bit CSI", "A\x9B" "2J.TXT", "A?2J.TXT"},
      {"CSI as UTF-8", "A\xC2\x9B" "2J.TXT", "A?2J.TXT"},
      {"ESC as an overlong sequence", "A\xC0\x9B.TXT", "A??.TXT"},
      {"a long UTF-8 name whole", "ABCDEFGHIJK\xC3\x89.TXT", "ABCDEFGHIJK\xC3\x89.TXT"},
      {"a long name that is not UTF-8, whole", "ABCDEFGHIJK\xC9.TXT", "ABCDEFGHIJK?.TXT"},
      {"a character without a code page 437 glyph", "\xE2\x82\xAC.TXT", "\xE2\x82\xAC.TXT"},
      {"bytes that never start one", "\xFF\xFE.TXT", "??.TXT"},
  };
  std::vector<test::PlainMember> members;
  std::string expected;
  for (const Case& c : cases) {
    members.push_back({c.stored, "x", date});
    std::string field = c.shown;
    // Each line: the name field of 12 characters, then size and date.
    std::size_t characters = 0;
    for (unsigned char byte : c.shown) characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    const std::size_t padding = 12 - std::min<std::size_t>(12, characters);
    field += std::string(padding, ' ');
    expected += field + "        1 07/04/93\n";
  }
  TempDir::WriteFile("T.ZIP", test::ZipArchive(members, test::kZipMadeByUnix));
  const std::string out = ListOutput("T.ZIP");
  EXPECT_EQ(out, expected);
  for (unsigned char byte : out) {
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << static_cast<int>(byte);
  }
}

// Plain ASCII names take a shorter way onto the line than other names; both
// must give what the name functions give: the whole name cleaned and padded
// to 12 characters (a longer one as it is). The dates change from member to member (and
// come back), so that no line shows the date of the line before.
TEST_F(ListNamesTest, PlainAsciiNamesShowAsTheGeneralWayShowsThem) {
  const std::uint16_t first = test::DosDate(1993, 7, 4);
  const std::uint16_t second = test::DosDate(2024, 12, 31);
  struct Case {
    std::string stored;
    std::uint16_t date;
    const char* shownDate;
  } cases[] = {
      {"A", first, "07/04/93"},
      {"README.TXT", first, "07/04/93"},
      {"ABCDEFGH.ZIP", second, "12/31/24"},       // exactly 12
      {"ABCDEFGHI.ZIP", second, "12/31/24"},      // 13: whole
      {"docs/a long name.txt", first, "07/04/93"},
      {"TAB\tIN.TXT", first, "07/04/93"},         // a control character
      {"DEL\x7F.TXT", second, "12/31/24"},
      {"A.TXT  ", second, "12/31/24"},            // trailing spaces of its own
      {"~$WORD.DOC", first, "07/04/93"},
      {"CAF\xC3\x89.TXT", first, "07/04/93"},     // not ASCII: the general way
  };
  std::vector<test::PlainMember> members;
  std::string expected;
  for (const Case& c : cases) {
    members.push_back({c.stored, "xy", c.date});
    expected += CleanListText(c.stored, NameCharset::Utf8) +
                std::string(12 - std::min<std::size_t>(12, NameLength(c.stored)), ' ') +
                "        2 " + c.shownDate + "\n";
  }
  TempDir::WriteFile("T.ZIP", test::ZipArchive(members, test::kZipMadeByUnix));
  const test::ListRun run = test::RunList("T.ZIP", NameCharset::Utf8);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace blurby
