// Archives made at test time by the real archivers installed here, listed by
// the same walk and line format as `blurby --list`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "services/crc32.h"
#include "shell/entry_table.h"
#include "shell/program_reader.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

#define REQUIRE_TOOL(tool) \
  if (!HaveTool(tool)) GTEST_SKIP() << tool " is not installed; it makes this test's archive"

class RealArchiversTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::WriteFile("a.txt", "hello\n");
    TempDir::MakeDirectory("DOCS");
    TempDir::WriteFile("DOCS/README.TXT", std::string(123, 'r'));
    TempDir::WriteFile("big.bin", std::string(70000, 'b'));
    ASSERT_EQ(Shell("touch -d '1999-12-31 12:00' a.txt"), 0);
    ASSERT_EQ(Shell("touch -d '2000-06-15 08:30' DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell("touch -d '1993-07-04 12:00' big.bin"), 0);
  }

  // The list lines of an archive, as `blurby --list` prints them before
  // trailing spaces are removed.
  static std::vector<std::string> Lines(const std::string& archive) {
    std::vector<std::string> lines;
    EntryCount counted = CountArchiveEntries(archive, [](std::string_view name) {
      ADD_FAILURE() << "unreadable: " << name;
    });
    for (const ArchiveEntry& entry : ReadArchiveEntries(archive, counted.count, nullptr)) {
      lines.push_back(FormatEntryLine(entry));
    }
    return lines;
  }
};

const std::vector<std::string> kAllThree = {
    "a.txt               6 12/31/99  ",
    "DOCS/R~E.TXT      123 06/15/00  ",
    "big.bin         70000 07/04/93  ",
};

TEST_F(RealArchiversTest, ZipFromInfoZip) {
  REQUIRE_TOOL("zip");
  ASSERT_EQ(Shell("zip -q T.ZIP a.txt DOCS/README.TXT big.bin"), 0);
  EXPECT_EQ(Lines("T.ZIP"), kAllThree);
  EXPECT_EQ(Lines("t"), kAllThree) << "found as T.ZIP by probing";
}

TEST_F(RealArchiversTest, ZipWithDataDescriptorsListsEveryMember) {
  REQUIRE_TOOL("zip");
  // Written to a pipe, zip cannot go back to fill in the sizes: the local
  // headers carry packed size 0 and the data follow.
  ASSERT_EQ(Shell("zip -q - a.txt DOCS/README.TXT big.bin | cat > STREAM.ZIP"), 0);
  EXPECT_EQ(Lines("STREAM.ZIP"), kAllThree);
}

// The list lines of a ZIP as Python's zipfile reads them from the central
// directory: a second reader to hold ours against.
std::vector<std::string> PythonLines(const std::string& archive) {
  const std::string script =
      "import sys, zipfile\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "    y, m, d = i.date_time[:3]\n"
      "    n = i.filename if len(i.filename) <= 12 else i.filename[:6] + '~' + i.filename[-5:]\n"
      "    print('%-12s  %7d %02d/%02d/%02d  ' % (n, i.file_size, m, d, y % 100))\n";
  TempDir::WriteFile("list.py", script);
  std::vector<std::string> lines;
  std::FILE* pipe = popen(("python3 list.py " + archive + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  return lines;
}

// Python that writes the three files into a ZIP on standard output, which is
// a pipe: zipfile cannot seek back, so every member gets a data descriptor.
constexpr const char* kPythonToPipe =
    "python3 -c 'import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED)\n"
    "for p in sys.argv[1:]: z.write(p)\n"
    "z.close()' a.txt DOCS/README.TXT big.bin | cat > T.ZIP";

// The same with Zip64 fields forced on every member, to a file or a pipe.
std::string PythonZip64(const std::string& target) {
  return "python3 -c 'import sys, zipfile\n"
         "z = zipfile.ZipFile(" + std::string(target == "-" ? "sys.stdout.buffer" : "\"" + target + "\"") +
         ", \"w\")\n"
         "for p in sys.argv[1:]:\n"
         "    with z.open(zipfile.ZipInfo.from_file(p), \"w\", force_zip64=True) as f:\n"
         "        f.write(open(p, \"rb\").read())\n"
         "z.close()' a.txt DOCS/README.TXT big.bin" +
         (target == "-" ? " | cat > T.ZIP" : "");
}

struct ZipCase {
  const char* what;
  const char* tool;
  std::string command;  // makes T.ZIP from a.txt, DOCS/README.TXT and big.bin
};

// Archives as today's tools write them: sizes after the data, Zip64 fields,
// members after a self-extractor's stub. Every member lists, in order, with
// the size and date its file has, as Python lists them too.
TEST_F(RealArchiversTest, ZipsOfTodaysToolsListEveryMember) {
  const std::string files = " a.txt DOCS/README.TXT big.bin";
  const ZipCase cases[] = {
      {"zip through a pipe", "zip", "zip -q -" + files + " | cat > T.ZIP"},
      {"zip -e", "zip", "zip -q -e -P secret T.ZIP" + files},
      {"zip -e through a pipe", "zip", "zip -q -e -P secret -" + files + " | cat > T.ZIP"},
      {"bsdtar", "bsdtar", "bsdtar --format zip -cf T.ZIP" + files},
      {"bsdtar through a pipe", "bsdtar", "bsdtar --format zip -cf -" + files + " | cat > T.ZIP"},
      {"python zipfile through a pipe", "python3", kPythonToPipe},
      {"python force_zip64", "python3", PythonZip64("T.ZIP")},
      {"python force_zip64 through a pipe", "python3", PythonZip64("-")},
      {"self-extractor stub before the members", "zip",
       "zip -q PLAIN.ZIP" + files + " && (head -c 3000 /bin/sh; cat PLAIN.ZIP) > T.ZIP"},
      {"stub, offsets adjusted by zip -A", "zip",
       "zip -q PLAIN.ZIP" + files + " && (head -c 3000 /bin/sh; cat PLAIN.ZIP) > T.ZIP && zip -q -A T.ZIP"},
      {"stub before a piped zip", "zip",
       "zip -q -" + files + " > PLAIN.ZIP && (head -c 3000 /bin/sh; cat PLAIN.ZIP) > T.ZIP"},
  };
  for (const ZipCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!HaveTool(c.tool)) {
      std::printf("skipped, %s is not installed: %s\n", c.tool, c.what);
      continue;
    }
    std::remove("T.ZIP");
    std::remove("PLAIN.ZIP");
    ASSERT_EQ(Shell(c.command), 0);
    EXPECT_EQ(Lines("T.ZIP"), kAllThree);
    if (HaveTool("python3")) {
      EXPECT_EQ(PythonLines("T.ZIP"), kAllThree) << "the second reader";
    }
  }
}

// Each member's CRC-32 as the archiver stored it, also where it follows the
// data (a piped zip: the central directory has it).
TEST_F(RealArchiversTest, MembersCarryTheCrcOfTheirData) {
  const std::string files = " a.txt DOCS/README.TXT big.bin";
  const ZipCase cases[] = {
      {"zip", "zip", "zip -q T.ZIP" + files},
      {"zip through a pipe", "zip", "zip -q -" + files + " | cat > T.ZIP"},
      {"python force_zip64 through a pipe", "python3", PythonZip64("-")},
      {"arj", "arj", "arj a -y T.ARJ" + files},
  };
  const std::vector<std::uint32_t> expected = {Crc32(TempDir::ReadFile("a.txt")),
                                               Crc32(TempDir::ReadFile("DOCS/README.TXT")),
                                               Crc32(TempDir::ReadFile("big.bin"))};
  EXPECT_EQ(expected[0], 0x363A3020u) << "CRC-32 of \"hello\\n\"";
  for (const ZipCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!HaveTool(c.tool)) continue;
    std::remove("T.ZIP");
    std::remove("T.ARJ");
    ASSERT_EQ(Shell(c.command), 0);
    const ArchiveListing listing = ListArchiveEntries(c.command.find("T.ARJ") != std::string::npos ? "T.ARJ" : "T.ZIP");
    std::vector<std::uint32_t> crcs;
    for (const ArchiveEntry& entry : listing.entries) crcs.push_back(entry.Crc);
    EXPECT_EQ(crcs, expected);
  }
}

TEST_F(RealArchiversTest, ArjWithUnixTimestamps) {
  REQUIRE_TOOL("arj");
  ASSERT_EQ(Shell("arj a -y T.ARJ a.txt DOCS/README.TXT big.bin"), 0);
  EXPECT_EQ(Lines("T.ARJ"), kAllThree) << "main header never listed";
}

TEST_F(RealArchiversTest, ArjWithDosTimestamps) {
  REQUIRE_TOOL("arj");
  ASSERT_EQ(Shell("arj a -y -2d T.ARJ a.txt DOCS/README.TXT big.bin"), 0);
  EXPECT_EQ(Lines("T.ARJ"), kAllThree);
}

// Owner information (arj -2o, common on Linux) comes as an extended header
// after each member's basic header; the walk steps over every one of them.
TEST_F(RealArchiversTest, ArjExtendedHeadersAreSteppedOver) {
  REQUIRE_TOOL("arj");
  ASSERT_EQ(Shell("arj a -y -2o T.ARJ a.txt DOCS/README.TXT big.bin"), 0);
  EXPECT_EQ(Lines("T.ARJ"), kAllThree);

  // Two extended headers after the main header as well: each is its size,
  // its data and a CRC; the size 0 after them ends the chain.
  std::string bytes = TempDir::ReadFile("T.ARJ");
  ASSERT_GT(bytes.size(), 8u);
  const std::size_t basic = static_cast<unsigned char>(bytes[2]) | (static_cast<unsigned char>(bytes[3]) << 8);
  const std::string extended = std::string("\x05\x00", 2) + "owner" + std::string(4, '\x11') +
                               std::string("\x02\x00", 2) + "xy" + std::string(4, '\x22');
  bytes.insert(4 + basic + 4, extended);
  TempDir::WriteFile("MAIN.ARJ", bytes);
  EXPECT_EQ(Lines("MAIN.ARJ"), kAllThree);
}

// Names longer than the 80 bytes DOS allowed come whole, as arj stores them.
TEST_F(RealArchiversTest, ArjLongNamesAreReadWhole) {
  REQUIRE_TOOL("arj");
  const std::string name = std::string(150, 'x') + ".txt";
  TempDir::WriteFile(name, "hi\n");
  ASSERT_EQ(Shell("arj a -y T.ARJ " + name + " a.txt"), 0);
  const ArchiveListing listing = ListArchiveEntries("T.ARJ");
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].StoredName, name);
  EXPECT_EQ(listing.entries[0].FileSize, 3u);
  EXPECT_EQ(listing.entries[1].StoredName, "a.txt");
}

TEST_F(RealArchiversTest, ArjDirectoryEntriesAreNotListed) {
  REQUIRE_TOOL("arj");
  TempDir::MakeDirectory("DOCS/EMPTY");
  ASSERT_EQ(Shell("arj a -y -r -a1 T.ARJ DOCS"), 0);
  ASSERT_EQ(Shell("arj v T.ARJ | grep -q 'DOCS/EMPTY'"), 0) << "the directory is stored";
  EXPECT_EQ(Lines("T.ARJ"), std::vector<std::string>{kAllThree[1]});
}

TEST_F(RealArchiversTest, ArcAndTheSameDataAsPak) {
  REQUIRE_TOOL("arc");
  TempDir::WriteFile("readme.txt", std::string(123, 'r'));
  ASSERT_EQ(Shell("touch -d '2000-06-15 08:30' readme.txt"), 0);
  ASSERT_EQ(Shell("arc a T.ARC a.txt readme.txt big.bin"), 0);
  // arc keeps its members sorted by name.
  const std::vector<std::string> expected = {
      "a.txt               6 12/31/99  ",
      "big.bin         70000 07/04/93  ",
      "readme.txt        123 06/15/00  ",
  };
  EXPECT_EQ(Lines("T.ARC"), expected);
  TempDir::WriteFile("T.PAK", TempDir::ReadFile("T.ARC"));
  EXPECT_EQ(Lines("T.PAK"), expected);
}

}  // namespace
}  // namespace blurby
