// Listing at the limit: every member however many, in one walk, and only the
// headers read, counted in bytes through the file layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/list_command.h"
#include "platform/dos_files.h"
#include "shell/entry_table.h"
#include "shell/find_description.h"
#include "shell/program_reader.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "viewer/archive_contents.h"

namespace blurby::test {
namespace {

std::vector<PlainMember> NumberedMembers(int count) {
  std::vector<PlainMember> members(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    members[static_cast<std::size_t>(i)].name = "F" + std::to_string(i + 1);
    members[static_cast<std::size_t>(i)].data = "x";
    members[static_cast<std::size_t>(i)].date = DosDate(1993, 7, 4);
  }
  return members;
}

struct Listed {
  int status = -1;
  std::vector<std::string> lines;
  std::string errors;
};

Listed ListWithCommand(const std::string& archive) {
  Listed listed;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  listed.status = RunListCommand(archive, out, err, NameCharset::Utf8);
  std::rewind(out);
  char line[256];
  while (std::fgets(line, sizeof line, out) != nullptr) listed.lines.emplace_back(line);
  std::rewind(err);
  for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) listed.errors.push_back(static_cast<char>(c));
  std::fclose(out);
  std::fclose(err);
  return listed;
}

class ListingLimitsTest : public ArchiveWorkspace {};

TEST_F(ListingLimitsTest, ListPrintsEveryMemberOfAHundredThousandInOneWalk) {
  const std::string bytes = ZipArchive(NumberedMembers(100000));
  TempDir::WriteFile("MANY.ZIP", bytes);
  platform::ResetFileReadCount();
  const Listed listed = ListWithCommand("MANY.ZIP");
  const platform::FileReadCount reads = platform::FileReadsSoFar();
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "");
  ASSERT_EQ(listed.lines.size(), 100000u);
  EXPECT_EQ(listed.lines.front(), "F1                  1 07/04/93\n");
  EXPECT_EQ(listed.lines[32767], "F32768              1 07/04/93\n");
  EXPECT_EQ(listed.lines.back(), "F100000             1 07/04/93\n");
  // Two walks (one to count, one to read) would read the headers twice.
  EXPECT_LT(reads.bytes, bytes.size() + bytes.size() / 4) << "one walk over the headers";
}

TEST_F(ListingLimitsTest, SearchForTheDescriptionLooksAtEveryMember) {
  std::vector<PlainMember> members = NumberedMembers(kMaxArchiveEntries + 2000);
  members.push_back({"file_id.diz", "A description\r\n", DosDate(2000, 1, 15)});
  TempDir::WriteFile("MANY.ZIP", ZipArchive(members));
  const ContentsResult found = FindDescriptionIn("MANY.ZIP");
  EXPECT_FALSE(found.failed);
  EXPECT_TRUE(found.hasDescription) << "after member 32,767";

  members.pop_back();
  TempDir::WriteFile("NONE.ZIP", ZipArchive(members));
  const ContentsResult none = FindDescriptionIn("NONE.ZIP");
  EXPECT_FALSE(none.failed);
  EXPECT_FALSE(none.hasDescription);
}

// An archive without members lists as complete with --list, but the program
// keeps the reader's box for it: there is nothing to choose or search.
TEST_F(ListingLimitsTest, EmptyArchiveKeepsTheBoxInTheProgram) {
  TempDir::WriteFile("EMPTY.ZIP", ZipArchive({}));
  EXPECT_EQ(ListWithCommand("EMPTY.ZIP").status, 0);
  EXPECT_EQ(ListArchiveEntries("EMPTY.ZIP").result.end, ListingEnd::Complete);
  EXPECT_TRUE(FindDescriptionIn("EMPTY.ZIP").failed);
  EXPECT_TRUE(MessageWasShown(harness.console(), "Unable to open archive "));
  EXPECT_TRUE(ArchiveContents("EMPTY.ZIP", ContentsMode::ChooseMember).failed);
}

// Large members far apart: each header is read with a read of about its own
// size, never the data between them.
TEST_F(ListingLimitsTest, ListingReadsOnlyTheHeadersOfLargeMembers) {
  RequireTool("python3");
  if (IsSkipped()) return;
  TempDir::WriteFile("make.py",
                     "import os, zipfile\n"
                     "with zipfile.ZipFile('BIG.ZIP', 'w', zipfile.ZIP_STORED) as z:\n"
                     "    for i in range(1000):\n"
                     "        z.writestr('m%04d.bin' % i, os.urandom(256 * 1024))\n");
  ASSERT_EQ(std::system("python3 make.py"), 0);
  const std::uint64_t size = 1000ull * 256 * 1024;

  platform::ResetFileReadCount();
  const Listed listed = ListWithCommand("BIG.ZIP");
  const platform::FileReadCount listReads = platform::FileReadsSoFar();
  EXPECT_EQ(listed.status, 0);
  ASSERT_EQ(listed.lines.size(), 1000u);
  EXPECT_TRUE(listed.lines.back().starts_with("m0999.bin      262144 ")) << listed.lines.back();
  EXPECT_LT(listReads.bytes, size / 100) << "the data of the members is never read";

  // The contents list's two walks, and the search, read as little.
  platform::ResetFileReadCount();
  const EntryCount counted = CountArchiveEntries("BIG.ZIP", nullptr);
  EXPECT_EQ(ReadArchiveEntries("BIG.ZIP", counted.count, nullptr).size(), 1000u);
  EXPECT_FALSE(FindDescriptionIn("BIG.ZIP").hasDescription);
  EXPECT_LT(platform::FileReadsSoFar().bytes, size / 100);
}

}  // namespace
}  // namespace blurby::test
