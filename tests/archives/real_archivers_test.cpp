// Archives made at test time by the real archivers installed here, listed by
// the same walk and line format as `blurby --list`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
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

TEST_F(RealArchiversTest, ZipWithDataDescriptorsStopsAfterTheFirstMember) {
  REQUIRE_TOOL("zip");
  // Written to a pipe, zip cannot go back to fill in the sizes: the local
  // headers carry packed size 0 and the data follow.
  ASSERT_EQ(Shell("zip -q - a.txt DOCS/README.TXT big.bin | cat > STREAM.ZIP"), 0);
  EXPECT_EQ(Lines("STREAM.ZIP"), std::vector<std::string>{kAllThree[0]});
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
