// `blurby --list` on member names that are not UTF-8 or hold control
// characters: what reaches standard output is valid UTF-8 without a single
// control character, whatever the archive holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archives/archive_bytes.h"
#include "archives/list_command.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

std::string ListOutput(const std::string& archive) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunListCommand(archive, out, err), 0);
  std::string text;
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text.push_back(static_cast<char>(c));
  std::fclose(out);
  std::fclose(err);
  return text;
}

class ListNamesTest : public test::TempDirTest {};

TEST_F(ListNamesTest, NamesArePrintedAsValidUtf8WithoutControls) {
  const std::uint16_t date = test::DosDate(1993, 7, 4);
  struct Case {
    const char* what;
    std::string stored;
    std::string shown;  // the 12-character field, trailing spaces cut
  } cases[] = {
      {"UTF-8 is kept", "CAF\xC3\x89.TXT", "CAF\xC3\x89.TXT"},
      {"Latin-1 byte", "CAF\xC9.TXT", "CAF?.TXT"},
      {"cp437 bytes", "\x82t\x82.txt", "?t?.txt"},
      {"8-bit CSI", "A\x9B" "2J.TXT", "A?2J.TXT"},
      {"CSI as UTF-8", "A\xC2\x9B" "2J.TXT", "A?2J.TXT"},
      {"ESC as an overlong sequence", "A\xC0\x9B.TXT", "A??.TXT"},
      {"a long UTF-8 name shortened in characters", "ABCDEFGHIJK\xC3\x89.TXT", "ABCDEF~\xC3\x89.TXT"},
      {"a long name that is not UTF-8, in bytes", "ABCDEFGHIJK\xC9.TXT", "ABCDEF~?.TXT"},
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
  TempDir::WriteFile("T.ZIP", test::ZipArchive(members));
  const std::string out = ListOutput("T.ZIP");
  EXPECT_EQ(out, expected);
  for (unsigned char byte : out) {
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << static_cast<int>(byte);
  }
}

}  // namespace
}  // namespace blurby
