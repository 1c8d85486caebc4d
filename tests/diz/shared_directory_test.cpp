// A directory shared with another user who means harm: what the program
// reads or puts back there is only ever what it checked. These tests run as
// root and act as two users that need no account (support/other_user.h).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "archives/archive_members.h"
#include "diz/archive_change.h"
#include "services/crc32.h"
#include "shell/default_archive.h"
#include "support/archive_workspace.h"
#include "support/other_user.h"

namespace blurby::test {
namespace {

class SharedDirectoryTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    scratch_ = dir_->path();
    chmod(scratch_.c_str(), 0755);
    if (const std::string why = WhyNoTwoUsers(scratch_); !why.empty()) GTEST_SKIP() << why;
    // The victim's own corner: home, state and temporary directory.
    home_ = scratch_ + "/victim";
    TempDir::MakeDirectory("victim");
    TempDir::MakeDirectory("victim/tmp");
    TempDir::MakeDirectory("victim/state");
    for (const char* sub : {"", "/tmp", "/state"}) GiveTo(home_ + sub, Victim(), 0700);
    // The shared directory: the co-user's, writable by the group, not sticky.
    shared_ = scratch_ + "/shared";
    TempDir::MakeDirectory("shared");
    GiveTo(shared_, {CoUser().uid, kSharedGroup, {}}, 0775);
  }

  // The victim's environment, set in its own process.
  void VictimEnvironment() const {
    setenv("HOME", home_.c_str(), 1);
    setenv("TMPDIR", (home_ + "/tmp").c_str(), 1);
    setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
  }

  std::string scratch_;
  std::string home_;
  std::string shared_;
};

// The co-user owns FILE_ID.DIZ in the shared directory and keeps swapping it
// with a link to the victim's private file of the same size. However the
// swaps fall, what the victim's Insert puts in the archive is never the
// private file.
TEST_F(SharedDirectoryTest, InsertNeverPutsInAFileALinkSwappedInLeadsTo) {
  const std::string secret = "the victim's private text\r\n";
  const std::string decoy(secret.size(), 'd');
  TempDir::WriteFile("victim/secret.txt", secret);
  GiveTo(home_ + "/secret.txt", Victim(), 0600);
  TempDir::WriteFile("shared/FILE_ID.DIZ", decoy);
  // Read-only: a confirmed insert leaves it, so every round finds it again.
  GiveTo(shared_ + "/FILE_ID.DIZ", CoUser(), 0444);
  ASSERT_EQ(symlink((home_ + "/secret.txt").c_str(), (shared_ + "/.swap").c_str()), 0);
  GiveTo(shared_ + "/.swap", CoUser(), 0777);
  MakeZip("shared/FILES.ZIP", {PlainMember{"README.TXT", "readme\r\n", DosDate(1996, 5, 4)}});
  GiveTo(shared_ + "/FILES.ZIP", {Victim().uid, kSharedGroup, {}}, 0664);

  const std::string diz = shared_ + "/FILE_ID.DIZ";
  const std::string swap = shared_ + "/.swap";
  const pid_t swapper = StartAs(CoUser(), [&] {
    for (;;) renameat2(AT_FDCWD, diz.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
    return 0;
  });
  ASSERT_GT(swapper, 0);
  constexpr int kLeaked = 10;
  constexpr int kNeverInserted = 11;
  const int result = RunAs(Victim(), [&] {
    VictimEnvironment();
    if (chdir(shared_.c_str()) != 0) return 12;
    const std::uint32_t secretCrc = Crc32(secret);
    int inserted = 0;
    for (int round = 0; round < 400; ++round) {
      if (!InsertIntoArchive("FILES.ZIP", ArchiverWay::LocalTools)) continue;
      ++inserted;
      const auto members = ReadAllMembers("FILES.ZIP");
      if (!members) return 13;
      for (const ArchiveEntry& entry : *members) {
        if (entry.Crc == secretCrc) return kLeaked;
      }
    }
    return inserted > 0 ? 0 : kNeverInserted;
  });
  StopAndWait(swapper);
  EXPECT_NE(result, kLeaked) << "the private file went into the archive through the swapped link";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace blurby::test
