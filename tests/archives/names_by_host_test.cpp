// ARJ and LZH names read by the host that wrote them: DOS names are code page
// 437, whatever UTF-8 their bytes may happen to form; other hosts' names are
// UTF-8 when they are valid UTF-8. On the screen and in `--list`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "archives/list_command.h"
#include "archives/list_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

using test::Listed;

// E1 84 81 is U+1101 in UTF-8; in code page 437 it is sharp s, a umlaut and
// u umlaut, as a DOS archiver wrote them.
const std::string kDosName = "\xE1\x84\x81.TXT";
const std::string kDosNameInUtf8 = "\xC3\x9F\xC3\xA4\xC3\xBC.TXT";
const std::string kUtf8Name = "caf\xC3\xA9.txt";
const std::string kLatinName = "caf\x82.txt";  // not UTF-8; in code page 437 an e acute

PlainMember Named(const std::string& name, char os = 'U') {
  PlainMember member{name, "x\r\n", test::DosDate(1993, 7, 4), test::DosTime(10, 30, 0), 741781800u};
  member.os = os;
  return member;
}

std::string ListText(const std::string& archive, NameCharset charset) {
  const test::ListRun run = test::RunList(archive, charset);
  EXPECT_EQ(run.status, kListComplete);
  return run.out;
}

class NamesByHostTest : public test::TempDirTest {};

TEST_F(NamesByHostTest, EachHostsNamesShowAsItWroteThem) {
  const struct {
    const char* what;
    const char* file;
    std::string bytes;
    NameEncoding encoding;
    std::string field;   // the contents list's 12 code page 437 bytes
    std::string listed;  // `--list` in a UTF-8 locale, before the padding
  } cases[] = {
      {"ARJ from MS-DOS", "T.ARJ", test::ArjArchive({Named(kDosName)}, 0), NameEncoding::Cp437,
       kDosName + "     ", kDosNameInUtf8},
      {"ARJ from Unix, UTF-8", "T.ARJ", test::ArjArchive({Named(kUtf8Name)}, 2), NameEncoding::Utf8,
       "caf\x82.txt    ", kUtf8Name},
      {"ARJ from Unix, not UTF-8", "T.ARJ", test::ArjArchive({Named(kLatinName)}, 2),
       NameEncoding::Cp437, "caf\x82.txt    ", kUtf8Name},
      {"LZH level 0 is always DOS", "T.LZH", test::LzhArchive({Named(kDosName)}, 0), NameEncoding::Cp437,
       kDosName + "     ", kDosNameInUtf8},
      {"LZH level 1 from MS-DOS", "T.LZH", test::LzhArchive({Named(kDosName, 'M')}, 1),
       NameEncoding::Cp437, kDosName + "     ", kDosNameInUtf8},
      {"LZH level 1 from Unix", "T.LZH", test::LzhArchive({Named(kUtf8Name)}, 1), NameEncoding::Utf8,
       "caf\x82.txt    ", kUtf8Name},
      {"LZH level 2 from MS-DOS", "T.LZH", test::LzhArchive({Named(kDosName, 'M')}, 2),
       NameEncoding::Cp437, kDosName + "     ", kDosNameInUtf8},
      {"LZH level 2 from Unix", "T.LZH", test::LzhArchive({Named(kDosName)}, 2), NameEncoding::Utf8,
       "?.TXT       ", "\xE1\x84\x81.TXT"},
      {"LZH level 2 from Unix, not UTF-8", "T.LZH", test::LzhArchive({Named(kLatinName)}, 2),
       NameEncoding::Cp437, "caf\x82.txt    ", kUtf8Name},
      {"LZH level 3 from MS-DOS", "T.LZH", test::LzhArchive({Named(kDosName, 'M')}, 3),
       NameEncoding::Cp437, kDosName + "     ", kDosNameInUtf8},
      {"LZH level 3 from Unix", "T.LZH", test::LzhArchive({Named(kUtf8Name)}, 3), NameEncoding::Utf8,
       "caf\x82.txt    ", kUtf8Name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::WriteFile(c.file, c.bytes);
    const ArchiveListing listing = Listed(c.file);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].Encoding, c.encoding);
    EXPECT_EQ(listing.entries[0].FileName, c.field);
    const std::string line = ListText(c.file, NameCharset::Utf8);
    EXPECT_EQ(line.substr(0, c.listed.size() + 1), c.listed + " ") << line;
  }
}

TEST_F(NamesByHostTest, ADosNameOutsideAUtf8LocaleShowsAsQuestionMarks) {
  TempDir::WriteFile("T.ARJ", test::ArjArchive({Named(kDosName)}, 0));
  EXPECT_EQ(ListText("T.ARJ", NameCharset::Ascii).substr(0, 15), "???.TXT        ") << "one ? a character";
}

TEST_F(NamesByHostTest, ALongDosNameIsShortenedInItsOwnCharacters) {
  // 14 code page 437 characters: the first 6, "~" and the last 5.
  const std::string name = "\xE1\x84\x81\xE1\x84\x81-LONG.TXT";
  TempDir::WriteFile("T.ARJ", test::ArjArchive({Named(name)}, 0));
  const ArchiveListing listing = Listed("T.ARJ");
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].FileName, "\xE1\x84\x81\xE1\x84\x81~G.TXT");
  EXPECT_EQ(listing.entries[0].StoredName, name);
  // The listing prints the whole name, in the same characters.
  EXPECT_EQ(ListText("T.ARJ", NameCharset::Utf8).substr(0, 23),
            "\xC3\x9F\xC3\xA4\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xBC-LONG.TXT  ");
}

// The real arj on Linux writes host 2 (Unix) and the names' own bytes: a
// UTF-8 name shows as today, one that is not UTF-8 as code page 437.
TEST_F(NamesByHostTest, ArjOnLinuxWritesUnixNames) {
  if (std::system("command -v arj >/dev/null 2>&1") != 0) GTEST_SKIP() << "arj makes this test's archive";
  TempDir::WriteFile(kUtf8Name, "x");
  TempDir::WriteFile(kLatinName, "y");
  ASSERT_EQ(std::system("arj a -y T.ARJ 'caf*' >/dev/null 2>&1 </dev/null"), 0);
  const std::string bytes = TempDir::ReadFile("T.ARJ");
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[7], 2) << "the main header's host";
  std::map<std::string, ArchiveEntry> byName;
  for (const ArchiveEntry& entry : Listed("T.ARJ").entries) byName[entry.StoredName] = entry;
  ASSERT_EQ(byName.size(), 2u);
  EXPECT_EQ(byName[kUtf8Name].Encoding, NameEncoding::Utf8);
  EXPECT_EQ(byName[kUtf8Name].FileName, "caf\x82.txt    ");
  EXPECT_EQ(byName[kLatinName].Encoding, NameEncoding::Cp437);
  EXPECT_EQ(byName[kLatinName].FileName, "caf\x82.txt    ");
}

}  // namespace
}  // namespace blurby
