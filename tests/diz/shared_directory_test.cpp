// A directory shared with another user who means harm: what the program
// reads there is only ever the file it checked. These tests run as root and
// act as two users that need no account (support/other_user.h).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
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

constexpr int kLeaked = 10;
constexpr int kNeverInserted = 11;

class SharedDirectoryTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    scratch_ = dir_->path();
    chmod(scratch_.c_str(), 0755);
    if (const std::string why = WhyNoTwoUsers(scratch_); !why.empty()) GTEST_SKIP() << why;
    // The victim's own corner: home, state, temporary directory, programs.
    home_ = scratch_ + "/victim";
    for (const char* sub : {"victim", "victim/tmp", "victim/state", "victim/bin"}) TempDir::MakeDirectory(sub);
    for (const char* sub : {"", "/tmp", "/state", "/bin"}) GiveTo(home_ + sub, Victim(), 0700);
    TempDir::WriteFile("victim/secret.txt", kSecret);
    GiveTo(home_ + "/secret.txt", Victim(), 0600);
    // The shared directory: the co-user's, writable by the group, not sticky.
    shared_ = scratch_ + "/shared";
    TempDir::MakeDirectory("shared");
    GiveTo(shared_, {CoUser().uid, kSharedGroup, {}}, 0775);
    // The co-user's FILE_ID.DIZ, of the secret's size, and a link to the
    // secret beside it. Read-only: a confirmed insert leaves it, so every
    // round finds it again.
    TempDir::WriteFile("shared/FILE_ID.DIZ", std::string(kSecret.size(), 'd'));
    GiveTo(shared_ + "/FILE_ID.DIZ", CoUser(), 0444);
    EXPECT_EQ(symlink((home_ + "/secret.txt").c_str(), (shared_ + "/.swap").c_str()), 0);
    GiveTo(shared_ + "/.swap", CoUser(), 0777);
    MakeZip("shared/FILES.ZIP", {PlainMember{"README.TXT", "readme\r\n", DosDate(1996, 5, 4)}});
    GiveTo(shared_ + "/FILES.ZIP", {Victim().uid, kSharedGroup, {}}, 0664);
  }

  // The co-user swaps FILE_ID.DIZ with the link, again and again, while the
  // victim inserts it into FILES.ZIP round after round with `way` (PATH
  // holding the victim's own programs first). The victim's exit status:
  // kLeaked as soon as the archive holds the secret, kNeverInserted when no
  // insert went through, else 0.
  int InsertWhileSwapped(bool dosLine) {
    const std::string diz = shared_ + "/FILE_ID.DIZ";
    const std::string swap = shared_ + "/.swap";
    const pid_t swapper = StartAs(CoUser(), [&] {
      // A short pause after each swap, so that either state lasts as long
      // and the swaps fall between the victim's steps even when both share
      // one processor.
      const timespec pause{0, 20'000};
      for (;;) {
        renameat2(AT_FDCWD, diz.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
        nanosleep(&pause, nullptr);
      }
      return 0;
    });
    if (swapper <= 0) return -1;
    const int result = RunAs(Victim(), [&] {
      setenv("HOME", home_.c_str(), 1);
      setenv("TMPDIR", (home_ + "/tmp").c_str(), 1);
      setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
      setenv("PATH", (home_ + "/bin:" + originalPath_).c_str(), 1);
      if (chdir(shared_.c_str()) != 0) return 12;
      const ArchiverWay way = dosLine ? WorkflowWay({ArchiverOperation::Insert}) : ArchiverWay::LocalTools;
      if (way != (dosLine ? ArchiverWay::DosLine : ArchiverWay::LocalTools)) return 14;
      const std::uint32_t secretCrc = Crc32(kSecret);
      int inserted = 0;
      // Until enough inserts went through, within a bound.
      for (int round = 0; round < 3000 && inserted < 20; ++round) {
        if (InsertIntoArchive("FILES.ZIP", way)) ++inserted;
        const auto members = ReadAllMembers("FILES.ZIP");
        if (!members) return 13;
        for (const ArchiveEntry& entry : *members) {
          if (entry.Crc == secretCrc) return kLeaked;
        }
      }
      return inserted > 0 ? 0 : kNeverInserted;
    });
    StopAndWait(swapper);
    return result;
  }

  static inline const std::string kSecret = "the victim's private text\r\n";
  std::string scratch_;
  std::string home_;
  std::string shared_;
};

// The co-user owns FILE_ID.DIZ in the shared directory and keeps swapping it
// with a link to the victim's private file of the same size. However the
// swaps fall, what the victim's Insert puts in the archive is never the
// private file.
TEST_F(SharedDirectoryTest, InsertNeverPutsInAFileALinkSwappedInLeadsTo) {
  const int result = InsertWhileSwapped(false);
  EXPECT_NE(result, kLeaked) << "the private file went into the archive through the swapped link";
  EXPECT_EQ(result, 0);
}

// The same as a DOS line (the victim's own PKZIP, which runs zip on the name
// as given and so may read through the link): an archive that took in the
// private file is no success and is put back, so it never keeps it.
TEST_F(SharedDirectoryTest, ADosInsertNeverKeepsAFileALinkSwappedInLeadsTo) {
  TempDir::WriteFile("victim/bin/PKZIP", "#!/bin/sh\n[ \"$1\" = -U ] && exec zip -q \"$2\" \"$3\"\nexit 1\n");
  GiveTo(home_ + "/bin/PKZIP", Victim(), 0700);
  const int result = InsertWhileSwapped(true);
  EXPECT_NE(result, kLeaked) << "the private file stayed in the archive";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace blurby::test
