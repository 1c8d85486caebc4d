#include "platform/run_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/child_process.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

class RunRecordTest : public test::TempDirTest {};

TEST_F(RunRecordTest, LivesInThePrivateStateDirectory) {
  struct Case {
    std::optional<std::string> state;
    std::optional<std::string> home;
    std::string expected;
  };
  const std::string here = dir().path();
  const Case cases[] = {
      {here + "/state", here + "/home", here + "/state/blurby"},
      {std::nullopt, here + "/home", here + "/home/.local/state/blurby"},
      {"relative/state", here + "/home", here + "/home/.local/state/blurby"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ResetRunRecord();
    ScopedEnv state("XDG_STATE_HOME", c.state);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StateDirectory(), c.expected);
    RecordEntry entry;
    entry.path = here + "/x";
    EXPECT_EQ(Record(entry), !c.expected.empty());
    if (c.expected.empty()) continue;
    struct stat info {};
    ASSERT_EQ(stat(c.expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(RunRecordPath().rfind(c.expected + "/run-" + std::to_string(getpid()) + "-", 0), 0u) << RunRecordPath();
    ASSERT_EQ(stat(RunRecordPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  ResetRunRecord();
}

// What only this run's own processes and bytes hang on is written to the
// record before it is made, but not flushed to the disk: a SIGKILL keeps
// written lines. What stands in the user's directories is flushed as well.
TEST_F(RunRecordTest, OnlyEntriesForTheUsersFilesAreFlushedToTheDisk) {
  ResetRunRecord();
  ScopedEnv state("XDG_STATE_HOME", dir().path() + "/state");
  ScopedEnv tmp("TMPDIR", dir().path());
  auto count = [](auto make) {
    const std::uint64_t before = RecordFlushesSoFar();
    make();
    return RecordFlushesSoFar() - before;
  };
  std::optional<PrivateDir> scratch;
  EXPECT_EQ(count([&] { scratch = PrivateDir::Make(); }), 0u);
  ASSERT_TRUE(scratch);
  EXPECT_EQ(count([] { EXPECT_EQ(RunChild("/bin/true", {}).exitStatus, 0); }), 0u);
  // Written all the same, before the thing was made.
  const std::vector<RecordEntry> open = OpenEntriesOf(RunRecordPath());
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.front().kind, RecordKind::PrivateDir);
  EXPECT_EQ(open.front().path, scratch->Path());
  // Beside the user's files: flushed, the record file's name the first time.
  std::optional<PrivateDir> beside;
  EXPECT_GE(count([&] { beside = PrivateDir::MakeIn(dir().path()); }), 2u);
  ASSERT_TRUE(beside);
  int error = 0;
  EXPECT_GE(count([&] { EXPECT_TRUE(MakeCopyFile(dir().path(), error)); }), 1u);
  scratch->Remove();
  beside->Remove();
  ResetRunRecord();
}

TEST_F(RunRecordTest, EntriesStayOpenUntilGoneAndNamesComeBackWhole) {
  const std::string odd = dir().path() + "/a name with spaces, 100% and\na new line";
  RecordEntry aside;
  aside.kind = RecordKind::SetAside;
  aside.path = odd;
  aside.other = dir().path() + "/FILE_ID.DIZ";
  aside.file = {1, 2, 3, -4, 5};
  RecordEntry dirEntry;
  dirEntry.kind = RecordKind::PrivateDir;
  dirEntry.path = dir().path() + "/d";
  RecordEntry group;
  group.kind = RecordKind::ChildGroup;
  group.number = 4242;
  group.start = 99;
  ASSERT_TRUE(Record(aside));
  ASSERT_TRUE(Record(dirEntry));
  ASSERT_TRUE(Record(group));
  RecordGone(dirEntry);
  const auto open = OpenEntriesOf(RunRecordPath());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].path, odd);
  EXPECT_EQ(open[0].other, aside.other);
  EXPECT_EQ(open[0].file.modifiedNs, -4);
  EXPECT_EQ(open[0].file.links, 5u);
  EXPECT_EQ(open[1].number, 4242);
  EXPECT_EQ(open[1].start, 99u);

  // A line the kill cut short was never written: it is not read.
  { std::ofstream(RunRecordPath(), std::ios::app) << "+d /half/writ"; }
  EXPECT_EQ(OpenEntriesOf(RunRecordPath()).size(), 2u);

  // Rewritten whole, and gone with the last entry.
  ASSERT_TRUE(RewriteRecord(RunRecordPath(), {open[1]}));
  EXPECT_EQ(OpenEntriesOf(RunRecordPath()).size(), 1u);
  const std::string path = RunRecordPath();
  ASSERT_TRUE(RewriteRecord(path, {}));
  EXPECT_FALSE(TempDir::Exists(path));
}

TEST_F(RunRecordTest, ARunThatEndsWithEverythingUndoneLeavesNoRecord) {
  RecordEntry entry;
  entry.path = dir().path() + "/d";
  ASSERT_TRUE(Record(entry));
  const std::string path = RunRecordPath();
  RecordGone(entry);
  EndRunRecord();
  EXPECT_FALSE(TempDir::Exists(path));
  // Something still open stays recorded for the next start.
  ASSERT_TRUE(Record(entry));
  const std::string second = RunRecordPath();
  EndRunRecord();
  EXPECT_TRUE(TempDir::Exists(second));
  unlink(second.c_str());
}

TEST(ProcessStartTimeTest, NamesLiveProcessesOnly) {
  EXPECT_NE(ProcessStartTime(getpid()), 0u);
  EXPECT_TRUE(ProcessRunning(getpid(), ProcessStartTime(getpid())));
  EXPECT_FALSE(ProcessRunning(getpid(), ProcessStartTime(getpid()) + 1));
  EXPECT_EQ(ProcessStartTime(0), 0u);
}

}  // namespace
}  // namespace blurby::platform
