#include "platform/own_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/run_recovery.h"
#include "support/ended_run.h"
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
  TempDir::WriteFile("FREE.DIZ", "free");
  TempDir::WriteFile("COPY.DIZ", "the user's");
  TempDir::WriteFile("TAKEN.DIZ", "set aside");
  TempDir::WriteFile("ALIVE.DIZ", "busy");
  std::string takenAside;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  test::RunKilledAfter([&] {
    // Its real name free: back it goes.
    MoveToHiddenName("FREE.DIZ");
    // Its real name holding the run's own copy: the copy goes, the file comes back.
    const auto copyAside = MoveToHiddenName("COPY.DIZ");
    TempDir::WriteFile("COPY.DIZ", "the run's extracted copy");
    RecordOwnCopy(*copyAside, LookAt("COPY.DIZ").inode);
    // Its real name holding another file later: both stay and the user is told.
    const auto taken = MoveToHiddenName("TAKEN.DIZ");
    if (write(pipeFds[1], taken->data(), taken->size()) < 0) _exit(1);
    // A half-written copy of an ended run is removed.
    int error = 0;
    MakeCopyFile("", error);
  });
  close(pipeFds[1]);
  char buffer[256];
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
  close(pipeFds[0]);
  ASSERT_GT(got, 0);
  takenAside.assign(buffer, static_cast<std::size_t>(got));
  TempDir::WriteFile("TAKEN.DIZ", "written later by the user");
  // A run still alive is never touched, nor a file no record names.
  test::LiveRun alive([] {
    MoveToHiddenName("ALIVE.DIZ");
    int error = 0;
    MakeCopyFile("", error);
  });
  const int ended = EndedPid();
  const std::string planted = AsideOf(ended, 0, "PLANTED.DIZ");
  TempDir::WriteFile(planted, "no record names it");
  TempDir::WriteFile(".blurby-copy-" + std::to_string(ended) + "-~x1y2z3", "no record either");

  const std::vector<Leftover> leftovers = RecoverEndedRuns().leftovers;
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].realName, "TAKEN.DIZ");
  EXPECT_EQ(leftovers[0].asideName, takenAside);
  EXPECT_EQ(TempDir::ReadFile("FREE.DIZ"), "free");
  EXPECT_EQ(TempDir::ReadFile("COPY.DIZ"), "the user's");
  EXPECT_EQ(TempDir::ReadFile("TAKEN.DIZ"), "written later by the user");
  EXPECT_EQ(TempDir::ReadFile(takenAside), "set aside");
  std::vector<std::string> names = AllNames();
  const auto aliveAside = std::count_if(names.begin(), names.end(), [&](const std::string& name) {
    const auto parsed = ParseAsideName(name);
    return parsed && parsed->pid == alive.pid() && parsed->realName == "ALIVE.DIZ";
  });
  EXPECT_EQ(aliveAside, 1);
  const auto aliveCopies = std::count_if(names.begin(), names.end(), [&](const std::string& name) {
    return name.starts_with(".blurby-copy-" + std::to_string(alive.pid()) + "-");
  });
  EXPECT_EQ(aliveCopies, 1);
  EXPECT_EQ(names.size(), 8u) << "FREE COPY TAKEN, the kept one, the live run's two, the planted two, and no more";
  EXPECT_TRUE(TempDir::Exists(planted));

  // The file kept is named again at the next start, and nothing else is done.
  const std::vector<Leftover> again = RecoverEndedRuns().leftovers;
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].asideName, takenAside);
}

TEST_F(OwnFilesTest, ACopyWhoseInodeIsNotTheRecordedOneIsKept) {
  TempDir::WriteFile("FILE_ID.DIZ", "draft");
  test::RunKilledAfter([] {
    const auto aside = MoveToHiddenName("FILE_ID.DIZ");
    TempDir::WriteFile("FILE_ID.DIZ", "the run's copy");
    RecordOwnCopy(*aside, LookAt("FILE_ID.DIZ").inode);
  });
  // The run's copy deleted and a new file of the user's in its place.
  ASSERT_EQ(unlink("FILE_ID.DIZ"), 0);
  TempDir::WriteFile("KEEP", "holds the old inode");
  TempDir::WriteFile("FILE_ID.DIZ", "a new file of the user's");
  EXPECT_EQ(RecoverEndedRuns().leftovers.size(), 1u);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "a new file of the user's");
}

TEST_F(OwnFilesTest, ACopyChangedAfterItWasRecordedIsKept) {
  // Same inode (the copy written over by the user), later change.
  TempDir::WriteFile("FILE_ID.DIZ", "draft");
  test::RunKilledAfter([] {
    const auto aside = MoveToHiddenName("FILE_ID.DIZ");
    TempDir::WriteFile("FILE_ID.DIZ", "the run's copy");
    RecordOwnCopy(*aside, LookAt("FILE_ID.DIZ").inode);
  });
  const ino_t copy = LookAt("FILE_ID.DIZ").inode;
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
  TempDir::WriteFile("FILE_ID.DIZ", "the user's new text");
  ASSERT_EQ(LookAt("FILE_ID.DIZ").inode, copy);
  const std::vector<Leftover> leftovers = RecoverEndedRuns().leftovers;
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the user's new text");
  EXPECT_EQ(TempDir::ReadFile(leftovers[0].asideName), "draft");
}

// Only the very file the record names goes back: the same device and inode,
// size and time of change, one link when it was set aside and still one.
// Anything else at the set-aside name stays there and is named.
TEST_F(OwnFilesTest, StartUpPutsBackOnlyTheRecordedFileWithItsOneLink) {
  const std::vector<std::string> names = {"LINKED.DIZ", "GROWN.DIZ", "TOUCHED.DIZ", "SWAPPED.DIZ", "TWOLINKS.DIZ",
                                          "PLAIN.DIZ"};
  for (const std::string& name : names) TempDir::WriteFile(name, "the user's " + name);
  ASSERT_EQ(link("TWOLINKS.DIZ", "TWOLINKS.BAK"), 0);  // a second link when it was set aside
  const std::string list = "asides.txt";
  test::RunKilledAfter([&] {
    std::string asides;
    for (const std::string& name : names) asides += *MoveToHiddenName(name) + "\n";
    TempDir::WriteFile(list, asides);
  });
  std::vector<std::string> aside;
  {
    const std::string text = TempDir::ReadFile(list);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      aside.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    std::remove(list.c_str());
  }
  ASSERT_EQ(aside.size(), names.size());
  ASSERT_EQ(link(aside[0].c_str(), "someone's link"), 0);
  {
    std::ofstream grown(aside[1], std::ios::app);
    grown << " and more";
  }
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, aside[2].c_str(), times, 0), 0);
  TempDir::WriteFile("another", "another file");
  ASSERT_EQ(std::rename("another", aside[3].c_str()), 0);
  ASSERT_EQ(unlink("TWOLINKS.BAK"), 0);  // one link now, but not when it was set aside

  const std::vector<Leftover> leftovers = RecoverEndedRuns().leftovers;
  std::vector<std::string> kept;
  for (const Leftover& leftover : leftovers) kept.push_back(leftover.realName);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"GROWN.DIZ", "LINKED.DIZ", "SWAPPED.DIZ", "TOUCHED.DIZ", "TWOLINKS.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("PLAIN.DIZ"), "the user's PLAIN.DIZ");
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    EXPECT_FALSE(TempDir::Exists(names[i])) << names[i] << " is not put back";
    EXPECT_TRUE(TempDir::Exists(aside[i])) << names[i] << " stays where it is";
  }
  EXPECT_EQ(TempDir::ReadFile(aside[3]), "another file");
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
