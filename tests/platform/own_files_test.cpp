#include "platform/own_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;

class OwnFilesTest : public test::TempDirTest {};

// A process id that is surely not alive: a child that has ended and been reaped.
int EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<int>(child);
}

std::vector<std::string> AllNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string AsideOf(int pid, ino_t copy, const std::string& real) {
  return ".blurby-" + std::to_string(pid) + "-" + std::to_string(copy) + "-" + real + "~a1B2c3";
}

TEST_F(OwnFilesTest, ASetAsideNameRecordsTheRunAndTheRealName) {
  TempDir::WriteFile("FILE_ID.DIZ", "mine");
  const auto hidden = MoveToHiddenName("FILE_ID.DIZ");
  ASSERT_TRUE(hidden.has_value());
  const auto parsed = ParseAsideName(*hidden);
  ASSERT_TRUE(parsed.has_value()) << *hidden;
  EXPECT_EQ(parsed->pid, getpid());
  EXPECT_EQ(parsed->copyInode, 0u);
  EXPECT_EQ(parsed->realName, "FILE_ID.DIZ");

  TempDir::WriteFile("FILE_ID.DIZ", "the run's copy");
  const ino_t copy = LookAt("FILE_ID.DIZ").inode;
  const auto recorded = RecordOwnCopy(*hidden, copy);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(ParseAsideName(*recorded)->copyInode, static_cast<std::uint64_t>(copy));
  EXPECT_EQ(TempDir::ReadFile(*recorded), "mine");
  EXPECT_FALSE(TempDir::Exists(*hidden));

  for (const char* other : {".blurby-", ".blurby-x-0-A~123456", ".blurby-1-0-~123456",
                            ".blurby-1-0-A", "blurby-1-abcdef", ".blurby-1-0-a/b~123456"}) {
    EXPECT_FALSE(ParseAsideName(other).has_value()) << other;
  }
}

TEST_F(OwnFilesTest, StartUpPutsBackWhatAnEndedRunSetAside) {
  const int ended = EndedPid();
  // Its real name free: back it goes.
  TempDir::WriteFile(AsideOf(ended, 0, "FREE.DIZ"), "free");
  // Its real name holding the run's own copy: the copy goes, the file comes back.
  TempDir::WriteFile("COPY.DIZ", "the run's extracted copy");
  TempDir::WriteFile(AsideOf(ended, LookAt("COPY.DIZ").inode, "COPY.DIZ"), "the user's");
  // Its real name holding another file: both stay and the user is told.
  TempDir::WriteFile("TAKEN.DIZ", "written later by the user");
  TempDir::WriteFile(AsideOf(ended, 0, "TAKEN.DIZ"), "set aside");
  // A run still alive (this test's parent) is never touched.
  TempDir::WriteFile(AsideOf(getppid(), 0, "ALIVE.DIZ"), "busy");
  // A half-written copy of an ended run is removed; one of a live run stays.
  TempDir::WriteFile(".blurby-copy-" + std::to_string(ended) + "-~x1y2z3", "half");
  TempDir::WriteFile(".blurby-copy-" + std::to_string(getppid()) + "-~x1y2z3", "busy");

  const std::vector<Leftover> leftovers = PutBackLeftovers();
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].realName, "TAKEN.DIZ");
  EXPECT_EQ(leftovers[0].asideName, AsideOf(ended, 0, "TAKEN.DIZ"));
  EXPECT_EQ(TempDir::ReadFile("FREE.DIZ"), "free");
  EXPECT_EQ(TempDir::ReadFile("COPY.DIZ"), "the user's");
  EXPECT_EQ(TempDir::ReadFile("TAKEN.DIZ"), "written later by the user");
  EXPECT_EQ(TempDir::ReadFile(AsideOf(ended, 0, "TAKEN.DIZ")), "set aside");
  std::vector<std::string> expected{AsideOf(getppid(), 0, "ALIVE.DIZ"), AsideOf(ended, 0, "TAKEN.DIZ"),
                                    ".blurby-copy-" + std::to_string(getppid()) + "-~x1y2z3", "COPY.DIZ",
                                    "FREE.DIZ", "TAKEN.DIZ"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(AllNames(), expected);
}

TEST_F(OwnFilesTest, ACopyWhoseInodeIsNotTheRecordedOneIsKept) {
  const int ended = EndedPid();
  TempDir::WriteFile("FILE_ID.DIZ", "a new file of the user's");
  const ino_t other = LookAt("FILE_ID.DIZ").inode + 1;
  TempDir::WriteFile(AsideOf(ended, other, "FILE_ID.DIZ"), "draft");
  EXPECT_EQ(PutBackLeftovers().size(), 1u);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "a new file of the user's");
}

TEST_F(OwnFilesTest, ACopyChangedAfterItWasRecordedIsKept) {
  // Same inode (reused, or the copy written over by the user), later change.
  const int ended = EndedPid();
  TempDir::WriteFile("FILE_ID.DIZ", "the run's copy");
  const std::string aside = AsideOf(ended, LookAt("FILE_ID.DIZ").inode, "FILE_ID.DIZ");
  TempDir::WriteFile(aside, "draft");
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
  TempDir::WriteFile("FILE_ID.DIZ", "the user's new text");
  ASSERT_EQ(LookAt("FILE_ID.DIZ").inode, static_cast<ino_t>(ParseAsideName(aside)->copyInode));
  EXPECT_EQ(PutBackLeftovers().size(), 1u);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the user's new text");
  EXPECT_EQ(TempDir::ReadFile(aside), "draft");
}

TEST_F(OwnFilesTest, MoveIntoPlaceAcrossFileSystemsWritesBesideFirst) {
  // /dev/shm is a file system of its own on Linux; without it the rename path runs.
  const std::string from = std::filesystem::exists("/dev/shm") ? "/dev/shm/blurby-move-test" : "../blurby-move-test";
  TempDir::WriteFile(from, "the complete copy");
  TempDir::WriteFile("FILE_ID.DIZ", "older");
  ASSERT_EQ(MoveIntoPlace(from, "FILE_ID.DIZ"), 0);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the complete copy");
  EXPECT_FALSE(std::filesystem::exists(from));
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILE_ID.DIZ"});

  EXPECT_NE(MoveIntoPlace("/nonexistent/file", "FILE_ID.DIZ"), 0);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the complete copy");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILE_ID.DIZ"});
}

TEST_F(OwnFilesTest, MoveIntoFreePlaceNeverReplacesAFileThatTookTheName) {
  const std::string from = std::filesystem::exists("/dev/shm") ? "/dev/shm/blurby-free-test" : "../blurby-free-test";
  for (const std::string& source : {from, std::string("finished")}) {  // across file systems, and not
    SCOPED_TRACE(source);
    TempDir::WriteFile(source, "finished copy");
    TempDir::WriteFile("FILE_ID.DIZ", "appeared meanwhile");
    EXPECT_NE(MoveIntoFreePlace(source, "FILE_ID.DIZ"), 0);
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "appeared meanwhile");
    EXPECT_EQ(TempDir::ReadFile(source), "finished copy");
    std::remove("FILE_ID.DIZ");
    EXPECT_EQ(MoveIntoFreePlace(source, "FILE_ID.DIZ"), 0);
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "finished copy");
    std::remove("FILE_ID.DIZ");
  }
  EXPECT_TRUE(AllNames().empty());
}

TEST_F(OwnFilesTest, RemoveIfSameRemovesOnlyTheFileLookedAt) {
  TempDir::WriteFile("FILE_ID.DIZ", "first");
  const FileLook first = LookAt("FILE_ID.DIZ");
  std::remove("FILE_ID.DIZ");
  TempDir::WriteFile("other", "x");  // keeps the inode from coming straight back
  TempDir::WriteFile("FILE_ID.DIZ", "put there meanwhile");
  if (LookAt("FILE_ID.DIZ").inode != first.inode) {
    EXPECT_NE(RemoveIfSame("FILE_ID.DIZ", first), 0);
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "put there meanwhile");
  }
  // The same file written meanwhile stays too.
  const FileLook before = LookAt("FILE_ID.DIZ");
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
  TempDir::WriteFile("FILE_ID.DIZ", "rewritten in place");
  EXPECT_NE(RemoveIfSame("FILE_ID.DIZ", before), 0);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "rewritten in place");
  EXPECT_EQ(RemoveIfSame("FILE_ID.DIZ", LookAt("FILE_ID.DIZ")), 0);
  EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
}

// A file this run made goes however its bytes changed; a file put in its
// place (renamed over it while the made one still existed, so surely another
// inode) stays.
TEST_F(OwnFilesTest, RemoveIfSameFileRemovesOnlyTheVeryFileMade) {
  TempDir::WriteFile("MEMBER.TXT", "made");
  const std::optional<FileLook> made = IdentityOf("MEMBER.TXT");
  ASSERT_TRUE(made.has_value());
  TempDir::WriteFile("REPLACEMENT", "the user's");
  ASSERT_EQ(std::rename("REPLACEMENT", "MEMBER.TXT"), 0);
  EXPECT_FALSE(RemoveIfSameFile("MEMBER.TXT", *made));
  EXPECT_EQ(TempDir::ReadFile("MEMBER.TXT"), "the user's");

  const std::optional<FileLook> again = IdentityOf("MEMBER.TXT");
  ASSERT_TRUE(again.has_value());
  TempDir::WriteFile("MEMBER.TXT", "written on after it was looked at");
  EXPECT_TRUE(RemoveIfSameFile("MEMBER.TXT", *again));
  EXPECT_FALSE(IdentityOf("MEMBER.TXT").has_value());
}

}  // namespace
}  // namespace blurby::platform
