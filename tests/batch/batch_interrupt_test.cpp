// The real program changing a directory of 200 archives (ZIP, ARJ and 7z)
// with --insert and --delete, stopped by SIGKILL and by Ctrl+C at random
// moments: every archive is whole afterwards and either changed or not.
// After Ctrl+C the archives changed are exactly those the program reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_members.h"
#include "batch/library_archive.h"
#include "services/crc32.h"
#include "support/temp_dir.h"

extern char** environ;

namespace blurby {
namespace {

using test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kNew = "New description\r\nfor every archive\r\n";
constexpr std::string_view kOld = "Old description\r\n";
constexpr int kArchives = 200;

int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

std::string NameOf(int i) {
  char name[32];
  const char* ending = i % 10 == 3 ? "arj" : i % 10 == 7 ? "7z" : "zip";
  std::snprintf(name, sizeof name, "a%03d.%s", i, ending);
  return name;
}

// The pristine area: ZIPs of our own bytes, ARJs and 7zs made by arj and
// 7zz; every other archive holds an old FILE_ID.DIZ.
void MakeArea(const std::string& dir) {
  ASSERT_EQ(Shell("mkdir -p " + dir + " work"), 0);
  TempDir::WriteFile("work/FILE_ID.DIZ", kOld);
  TempDir::WriteFile("work/README.TXT", "readme\n");
  TempDir::WriteFile("work/DATA.BIN", std::string(3000, 'd'));
  const std::uint16_t date = test::DosDate(2001, 2, 3);
  for (int i = 0; i < kArchives; ++i) {
    const std::string name = NameOf(i);
    const bool described = i % 2 == 0;
    const std::string files = described ? "FILE_ID.DIZ README.TXT DATA.BIN" : "README.TXT DATA.BIN";
    if (name.ends_with(".zip")) {
      std::vector<test::PlainMember> members = {{"README.TXT", "readme\n", date, 0},
                                                {"DATA.BIN", std::string(3000, 'd'), date, 0}};
      if (described) members.insert(members.begin(), {"FILE_ID.DIZ", std::string(kOld), date, 0});
      TempDir::WriteFile(dir + "/" + name, test::ZipArchive(members));
    } else if (name.ends_with(".arj")) {
      ASSERT_EQ(Shell("cd work && arj a -y ../" + dir + "/" + name + " " + files), 0);
    } else {
      ASSERT_EQ(Shell("cd work && 7zz a -bd -y ../" + dir + "/" + name + " " + files), 0);
    }
  }
}

struct Look {
  bool whole = false;
  int descriptions = 0;
  std::uint32_t crc = 0;    // of the one FILE_ID.DIZ
  std::set<std::string> others;
};

Look LookInside(const std::string& path) {
  Look look;
  if (path.ends_with(".7z")) {
    const auto digests = DigestWithLibrary(path);
    if (!digests) return look;
    look.whole = true;
    for (const MemberDigest& digest : *digests) {
      if (digest.member.name == "FILE_ID.DIZ") {
        ++look.descriptions;
        look.crc = digest.crc;
      } else {
        look.others.insert(digest.member.name);
      }
    }
    return look;
  }
  const auto members = ReadAllMembers(path);
  if (!members) return look;
  look.whole = true;
  for (const ArchiveEntry& entry : *members) {
    if (TopLevelMember({entry}, "FILE_ID.DIZ") != nullptr) {
      ++look.descriptions;
      look.crc = entry.Crc;
    } else {
      look.others.insert(entry.StoredName);
    }
  }
  return look;
}

struct Stopped {
  int status = -1;       // exit status, or -signal
  std::string out, err;
  double seconds = 0;
};

// Runs blurby with `args` in the current directory; `signal` goes to it
// after `after` (0: it runs to its end).
Stopped RunAndStop(const std::vector<std::string>& args, int signal, std::chrono::milliseconds after) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  static std::string program = BLURBY_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Ctrl+C at its default even when this test runs where it is ignored (in
  // the background of a shell), as at a terminal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const auto start = Clock::now();
  pid_t pid = 0;
  Stopped result;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return result;
  if (signal != 0) {
    std::this_thread::sleep_for(after);
    kill(pid, signal);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  result.out = TempDir::ReadFile("run.out");
  result.err = TempDir::ReadFile("run.err");
  return result;
}

std::set<std::string> Reported(const std::string& out) {
  std::set<std::string> names;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) names.insert(line.substr(0, line.find(':')));
  return names;
}

class BatchInterruptTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MakeArea("pristine");
    TempDir::WriteFile("new.diz", kNew);
    for (int i = 0; i < kArchives; ++i) {
      const std::string name = NameOf(i);
      before_[name] = LookInside("pristine/" + name);
      ASSERT_TRUE(before_[name].whole) << name;
      bytes_[name] = TempDir::ReadFile("pristine/" + name);
    }
  }

  // A fresh copy of the area, and the arguments that change it.
  std::vector<std::string> FreshArea(bool insert) {
    EXPECT_EQ(Shell("rm -rf area && cp -a pristine area"), 0);
    std::vector<std::string> args = insert ? std::vector<std::string>{"--insert", "new.diz"}
                                           : std::vector<std::string>{"--delete"};
    for (int i = 0; i < kArchives; ++i) args.push_back("area/" + NameOf(i));
    return args;
  }

  // Every archive whole, and either exactly as it was or changed as asked.
  // Returns the names of those changed.
  std::set<std::string> CheckArea(bool insert) {
    std::set<std::string> changed;
    for (int i = 0; i < kArchives; ++i) {
      const std::string name = NameOf(i);
      const std::string path = "area/" + name;
      if (TempDir::ReadFile(path) == bytes_[name]) continue;  // untouched
      const Look now = LookInside(path);
      EXPECT_TRUE(now.whole) << name << " is not whole";
      EXPECT_EQ(now.others, before_[name].others) << name;
      if (insert) {
        EXPECT_EQ(now.descriptions, 1) << name;
        EXPECT_EQ(now.crc, Crc32(kNew)) << name;
      } else {
        EXPECT_EQ(now.descriptions, 0) << name;
      }
      changed.insert(path);
    }
    return changed;
  }

  std::map<std::string, Look> before_;
  std::map<std::string, std::string> bytes_;
};

TEST_F(BatchInterruptTest, EveryArchiveEndsWholeWhereverTheRunIsStopped) {
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert ? "--insert" : "--delete");
    // A whole run first: everything is done, and it says how long a run takes.
    const Stopped whole = RunAndStop(FreshArea(insert), 0, {});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(CheckArea(insert).size(), insert ? std::size_t{kArchives} : std::size_t{kArchives / 2});
    const auto span = static_cast<int>(whole.seconds * 1000);
    for (const int signal : {SIGKILL, SIGINT, SIGKILL, SIGINT}) {
      int ms = std::uniform_int_distribution<int>(span / 50, span * 6 / 10)(random);
      Stopped stopped;
      // A run that ended before the signal came (a machine busier during
      // the whole run than now) is run again with the signal sooner.
      for (int attempt = 0; attempt < 6; ++attempt, ms /= 2) {
        stopped = RunAndStop(FreshArea(insert), signal, std::chrono::milliseconds(ms));
        if (stopped.status != 0) break;
      }
      SCOPED_TRACE(std::string(signal == SIGKILL ? "SIGKILL" : "Ctrl+C") + " after " + std::to_string(ms) + " ms");
      const std::set<std::string> changed = CheckArea(insert);
      if (signal == SIGKILL) {
        EXPECT_EQ(stopped.status, -SIGKILL);
        continue;
      }
      // Ctrl+C: the archive in hand was finished and reported; no other
      // was touched, and the run says where it stopped.
      EXPECT_EQ(stopped.status, 1) << stopped.err;
      EXPECT_NE(stopped.err.find("stopped by Ctrl+C"), std::string::npos) << stopped.err;
      std::set<std::string> reported = Reported(stopped.out);
      if (!insert) {
        // Archives without a description are reported and left as they were.
        std::erase_if(reported, [&](const std::string& path) { return !changed.contains(path) &&
                                                                      before_[path.substr(5)].descriptions == 0; });
      }
      EXPECT_EQ(changed, reported);
    }
  }
}

}  // namespace
}  // namespace blurby
