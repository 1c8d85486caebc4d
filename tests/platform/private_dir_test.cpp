#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/run_record.h"
#include "platform/run_recovery.h"
#include "platform/signal_cleanup.h"
#include "support/ended_run.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

namespace fs = std::filesystem;
using platform::PrivateDir;

class PrivateDirTest : public TempDirTest {
 protected:
  // Private directories go into a folder of this test, not the real /tmp.
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::MakeDirectory("tmp");
    // Made absolute so that TMPDIR does not depend on the current directory and can be compared
    // with the parent of a created path.
    base_ = fs::absolute("tmp").string();
    tmpdir_.emplace("TMPDIR", base_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so TMPDIR stops naming the folder before the base
    // fixture tears down.
    tmpdir_.reset();
    TempDirTest::TearDown();
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  // Counts the top level only; nested files do not add to it.
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(base_), {})); }

  std::string base_;
  // Optional because its value, base_, is known only once SetUp has run.
  std::optional<ScopedEnv> tmpdir_;
};

TEST_F(PrivateDirTest, IsMadeUnderTmpdirForThisRunOnlyAndGoesWithEverythingInIt) {
  // Declared outside the block so that the path can still be checked after the directory object is
  // destroyed.
  std::string path;
  {
    auto dir = PrivateDir::Make();
    ASSERT_TRUE(dir.has_value());
    path = dir->Path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(base_));
    EXPECT_EQ(platform::PrivateDirOwner(fs::path(path).filename().string()), getpid());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "nobody else may read what is extracted there";

    Write(dir->PathOf("FILE_ID.DIZ"), "text");
    fs::create_directories(dir->PathOf("SUB/DEEP"));
    Write(dir->PathOf("SUB/DEEP/README.TXT"), "nested");
    fs::create_symlink("/etc/passwd", dir->PathOf("LINK"));
    chmod(dir->PathOf("FILE_ID.DIZ").c_str(), 0444);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists("/etc/passwd")) << "a link is removed, never followed";
}

TEST_F(PrivateDirTest, NotMadeWhereTmpdirCannotHoldOne) {
  ScopedEnv missing("TMPDIR", base_ + "/no-such-folder");
  int error = 0;
  EXPECT_FALSE(PrivateDir::Make(&error).has_value());
  EXPECT_NE(error, 0);
}

TEST_F(PrivateDirTest, AFatalSignalRemovesIt) {
  auto dir = PrivateDir::Make();
  ASSERT_TRUE(dir.has_value());
  Write(dir->PathOf("MEMBER.TXT"), "half");
  // Runs the cleanup directly, without raising a signal, so the test process lives on to check the
  // result.
  platform::CleanUpForSignal();
  EXPECT_FALSE(fs::exists(dir->Path()));
  dir->Remove();  // already gone: harmless
}

TEST_F(PrivateDirTest, StartUpRemovesOnlyTheDirectoriesOfRunsNoLongerAlive) {
  // A run killed while its directory held a tree of files.
  RunKilledAfter([this] {
    // Never destroyed: the run ends before it could remove it.
    auto* dir = new std::optional<PrivateDir>(PrivateDir::Make());
    fs::create_directories((*dir)->PathOf("SUB"));
    Write((*dir)->PathOf("SUB/FILE_ID.DIZ"), "left by a SIGKILL");
  });
  ASSERT_EQ(Entries(), 1);
  const std::string stale = base_ + "/" + fs::directory_iterator(base_)->path().filename().string();

  LiveRun alive([] {
    new std::optional<PrivateDir>(PrivateDir::Make());
  });
  auto mine = PrivateDir::Make();
  ASSERT_TRUE(mine.has_value());
  // Names of our shape that no record names are not ours to remove.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  for (std::string other : {"blurby-notapid", "blurby-", "unrelated-123-x", "blurby-12x-y"}) {
    fs::create_directories(base_ + "/" + other);
  }
  fs::create_directories(base_ + "/blurby-" + std::to_string(ended) + "-aaaaaa");

  platform::RecoverEndedRuns();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(Entries(), 7) << "another run still going keeps its files, this run too";
  EXPECT_TRUE(fs::exists(mine->Path()));
}

// A directory an ended run's record names goes only while it is that run's
// very own: its exact name, a directory (not a link) of the user's, mode
// 0700, the inode recorded, holding the run's mark. A name the run had only
// meant to make, now a folder of the user's, stays; so does a directory
// whose mark or mode is not the run's, and a link put in the place of one.
TEST_F(PrivateDirTest, StartUpRemovesOnlyAnEndedRunsOwnMarkedDirectory) {
  const std::string list = "made.txt";
  RunKilledAfter([&] {
    std::string made;
    for (int i = 0; i < 4; ++i) {
      auto* dir = new std::optional<PrivateDir>(PrivateDir::Make());
      Write((*dir)->PathOf("MEMBER.TXT"), "left by a SIGKILL");
      made += (*dir)->Path() + "\n";
    }
    // Meant to be made (recorded) when the run was killed.
    for (const char* unique : {"Intent", "Empty0"}) {
      platform::RecordEntry intent;
      intent.kind = platform::RecordKind::PrivateDir;
      intent.path = base_ + "/blurby-" + std::to_string(getpid()) + "-" + unique;
      platform::Record(intent);
      made += intent.path + "\n";
    }
    Write(list, made);
  });
  std::vector<std::string> made;
  {
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) made.push_back(line);
  }
  ASSERT_EQ(made.size(), 6u);
  const std::string& own = made[0];
  const std::string& unmarked = made[1];
  const std::string& opened = made[2];
  const std::string& linked = made[3];
  const std::string& intent = made[4];
  const std::string& emptyIntent = made[5];
  for (const std::string& dir : {own, unmarked, opened, linked}) {
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + std::string(platform::kPrivateDirMark))) << dir;
  }
  fs::remove(unmarked + "/" + std::string(platform::kPrivateDirMark));
  chmod(opened.c_str(), 0755);
  fs::create_directories(base_ + "/elsewhere");
  Write(base_ + "/elsewhere/KEEP.TXT", "the user's");
  fs::remove_all(linked);
  fs::create_directory_symlink(base_ + "/elsewhere", linked);
  fs::create_directories(intent);
  chmod(intent.c_str(), 0700);
  Write(intent + "/NOTES.TXT", "a folder of the user's at the name");
  fs::create_directories(emptyIntent);
  chmod(emptyIntent.c_str(), 0700);

  platform::RecoverEndedRuns();
  EXPECT_FALSE(fs::exists(own)) << "the run's own";
  EXPECT_FALSE(fs::exists(emptyIntent)) << "an empty directory at a recorded name holds nothing to lose";
  EXPECT_TRUE(fs::exists(unmarked + "/MEMBER.TXT")) << "no mark";
  EXPECT_TRUE(fs::exists(opened + "/MEMBER.TXT")) << "not mode 0700";
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_TRUE(fs::exists(base_ + "/elsewhere/KEEP.TXT")) << "a link is never followed";
  EXPECT_TRUE(fs::exists(intent + "/NOTES.TXT")) << "never made by the run";
  for (const auto& entry : fs::directory_iterator(base_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".blurby-gone-")) << "no tombstone is left";
  }
}

// A start ended while it removed a directory leaves it under its tombstone
// name, recorded as that start's: the next start finishes the removal.
TEST_F(PrivateDirTest, ADirectoryLeftUnderItsTombstoneNameGoesAtTheNextStart) {
  const std::string list = "tomb.txt";
  RunKilledAfter([&] {
    auto* dir = new std::optional<PrivateDir>(PrivateDir::Make());
    Write((*dir)->PathOf("MEMBER.TXT"), "half removed");
    const std::string tomb = base_ + "/.blurby-gone-" + std::to_string(getpid()) + "-a1B2c3";
    platform::RecordEntry entry;
    entry.kind = platform::RecordKind::PrivateDir;
    entry.path = tomb;
    entry.file = platform::RecordedFile::Of((*dir)->Path());
    platform::Record(entry);
    if (std::rename((*dir)->Path().c_str(), tomb.c_str()) != 0) _exit(1);
    Write(list, tomb);
  });
  std::string tomb;
  std::getline(std::ifstream(list), tomb);
  ASSERT_TRUE(fs::exists(tomb + "/MEMBER.TXT"));
  platform::RecoverEndedRuns();
  EXPECT_FALSE(fs::exists(tomb));
  EXPECT_EQ(Entries(), 0);
}

// A run killed while it removed its own directory: the next start finishes
// the removal from wherever it stopped. (The removal is stopped here by a
// tree deeper than it reaches, which the test then takes away, leaving what
// a SIGKILL midway would leave.)
TEST_F(PrivateDirTest, ADirectoryWhoseRemovalWasCutShortGoesAtTheNextStart) {
  const std::string list = "cut.txt";
  RunKilledAfter([&] {
    auto* dir = new std::optional<PrivateDir>(PrivateDir::Make());
    const std::string path = (*dir)->Path();
    for (const char* name : {"FILE_ID.DIZ", "A.TXT", "M.TXT", "Z.TXT"}) Write((*dir)->PathOf(name), "extracted");
    fs::create_directories((*dir)->PathOf("SUB/ONE/TWO"));
    Write((*dir)->PathOf("SUB/ONE/TWO/FILE"), "out of reach");
    (*dir)->Remove();
    Write(list, path);
  });
  std::string path;
  std::getline(std::ifstream(list), path);
  ASSERT_TRUE(fs::exists(path + "/SUB/ONE/TWO/FILE"));
  EXPECT_FALSE(fs::exists(path + "/FILE_ID.DIZ"));
  fs::remove_all(path + "/SUB/ONE/TWO");

  platform::RecoverEndedRuns();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Entries(), 0);
}

// Beside an archive: a hidden directory of this run in the given parent,
// which start-up removes once the run is gone, from wherever it starts;
// names of that shape no record names (a folder or a set-aside folder of the
// user's) stay.
TEST_F(PrivateDirTest, OneBesideAFileIsHiddenAndTheNextStartRemovesIt) {
  TempDir::MakeDirectory("work");
  const std::string work = fs::absolute("work").string();
  {
    auto beside = PrivateDir::MakeIn(work);
    ASSERT_TRUE(beside.has_value());
    const std::string name = fs::path(beside->Path()).filename().string();
    EXPECT_EQ(fs::path(beside->Path()).parent_path().string(), work);
    EXPECT_EQ(platform::PrivateDirOwner(name), getpid()) << name;
    EXPECT_EQ(name.front(), '.');
    struct stat info {};
    ASSERT_EQ(stat(beside->Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_TRUE(fs::is_empty(work)) << "it goes with its owner";

  std::string killedPath;
  int pathPipe[2];
  ASSERT_EQ(pipe(pathPipe), 0);
  RunKilledAfter([&] {
    auto* beside = new std::optional<PrivateDir>(PrivateDir::MakeIn(work));
    fs::create_directories((*beside)->PathOf("SUB"));
    Write((*beside)->PathOf("SUB/FILE"), "x");
    if (write(pathPipe[1], (*beside)->Path().data(), (*beside)->Path().size()) < 0) _exit(1);
  });
  close(pathPipe[1]);
  char buffer[4096];
  const ssize_t got = read(pathPipe[0], buffer, sizeof buffer);
  close(pathPipe[0]);
  ASSERT_GT(got, 0);
  killedPath.assign(buffer, static_cast<std::size_t>(got));
  ASSERT_TRUE(fs::exists(killedPath + "/SUB/FILE"));
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended);
  for (const std::string& name : {".blurby-" + dead + "-aaaaaa", "blurby-" + dead + "-bbbbbb",
                                  ".blurby-" + dead + "-0-README.TXT~cccccc"}) {
    fs::create_directories(work + "/" + name + "/SUB");
    Write(work + "/" + name + "/SUB/FILE", "x");
  }
  platform::RecoverEndedRuns();
  EXPECT_FALSE(fs::exists(killedPath));
  EXPECT_TRUE(fs::exists(work + "/.blurby-" + dead + "-aaaaaa/SUB/FILE")) << "no record names it";
  EXPECT_TRUE(fs::exists(work + "/blurby-" + dead + "-bbbbbb/SUB/FILE")) << "a folder of the user's";
  EXPECT_TRUE(fs::exists(work + "/.blurby-" + dead + "-0-README.TXT~cccccc/SUB/FILE")) << "a set-aside folder";
}

TEST(PrivateDirOwnerTest, ReadsTheRunFromTheName) {
  struct Case {
    const char* name;
    int owner;
  } cases[] = {{"blurby-123-abcdef", 123}, {"blurby-0-abc", 0},     {"blurby-123", 0},
               {"blurby--5-x", 0},         {"blurby-aside-x", 0},   {"other-123-x", 0},
               // Beside an archive: hidden, and exactly what mkdtemp makes.
               {".blurby-123-abcdef", 123}, {".blurby-123-abcdefg", 0}, {".blurby-123-abc", 0},
               // A set-aside name of that run (a user's file or folder) is never one.
               {".blurby-123-0-FILE_ID.DIZ~abcdef", 0}, {".blurby-123-ab-def", 0}};
  for (const Case& c : cases) EXPECT_EQ(platform::PrivateDirOwner(c.name), c.owner) << c.name;
}

}  // namespace
}  // namespace blurby::test
