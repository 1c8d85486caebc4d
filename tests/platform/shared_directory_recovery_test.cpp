// Start-up recovery in a sticky directory shared with another user who means
// harm: only what the victim's own record names goes back, and only while it
// is the very file recorded with its one link. Runs as root, acting as two
// users that need no account (support/other_user.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/own_files.h"
#include "platform/run_recovery.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

class SharedDirectoryRecoveryTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    scratch_ = dir().path();
    chmod(scratch_.c_str(), 0755);
    if (const std::string why = WhyNoTwoUsers(scratch_); !why.empty()) GTEST_SKIP() << why;
    home_ = scratch_ + "/victim";
    TempDir::MakeDirectory("victim");
    TempDir::MakeDirectory("victim/state");
    GiveTo(home_, Victim(), 0700);
    GiveTo(home_ + "/state", Victim(), 0700);
    // Like /tmp: anyone may add names, only owners remove theirs.
    shared_ = scratch_ + "/shared";
    TempDir::MakeDirectory("shared");
    chmod(shared_.c_str(), 01777);
    TempDir::WriteFile("shared/report.txt", "the victim's report\n");
    TempDir::WriteFile("shared/other.txt", "the victim's other file\n");
    // Writable by the group, which the co-user shares.
    for (const char* name : {"/report.txt", "/other.txt"}) GiveTo(shared_ + name, {Victim().uid, kSharedGroup, {}}, 0664);
  }

  // Runs `body` as the victim in the shared directory, with the victim's
  // own state directory; its exit status.
  int AsVictim(const std::function<int()>& body) {
    return RunAs(Victim(), [&] {
      setenv("HOME", home_.c_str(), 1);
      setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
      if (chdir(shared_.c_str()) != 0) return 100;
      return body();
    });
  }
  int AsCoUser(const std::function<int()>& body) {
    return RunAs(CoUser(), [&] { return chdir(shared_.c_str()) == 0 ? body() : 100; });
  }

  std::string scratch_;
  std::string home_;
  std::string shared_;
};

// The co-user plants a hard link of another of the victim's files (holding
// the co-user's text) under a set-aside name of a dead run that names
// report.txt's inode as that run's own copy: the victim's next start never
// puts it over report.txt.
TEST_F(SharedDirectoryRecoveryTest, AForgedSetAsideNameIsNeverPutBack) {
  const platform::FileLook report = platform::LookAt(shared_ + "/report.txt");
  const std::string forged = ".blurby-999999-" + std::to_string(report.inode) + "-report.txt~AAAAAA";
  ASSERT_EQ(AsCoUser([&] {
              if (link("other.txt", forged.c_str()) != 0) return 1;
              std::ofstream(forged) << "the co-user's text\n";
              return 0;
            }),
            0);
  EXPECT_EQ(AsVictim([] { return static_cast<int>(platform::RecoverEndedRuns().leftovers.size()); }), 0);
  EXPECT_EQ(TempDir::ReadFile(shared_ + "/report.txt"), "the victim's report\n");
  EXPECT_TRUE(TempDir::Exists(shared_ + "/" + forged)) << "not the victim's to remove";
}

// A run of the victim set report.txt aside and was killed; the co-user then
// hard-links the set-aside file. The next start leaves it where it is (with
// two links it is no longer only the victim's) and names it.
TEST_F(SharedDirectoryRecoveryTest, ASetAsideFileWithASecondLinkStaysAndIsNamed) {
  const std::string asideList = home_ + "/aside.txt";
  ASSERT_EQ(AsVictim([&] {
              const auto aside = platform::MoveToHiddenName("report.txt");
              if (!aside) return 1;
              std::ofstream(asideList) << *aside;
              return 0;  // ends without putting anything back, as a SIGKILL would
            }),
            0);
  std::string aside;
  std::getline(std::ifstream(asideList), aside);
  ASSERT_FALSE(aside.empty());
  ASSERT_EQ(AsCoUser([&] { return link(aside.c_str(), "co-user's link") == 0 ? 0 : 1; }), 0);

  const std::string result = home_ + "/result.txt";
  ASSERT_EQ(AsVictim([&] {
              std::ofstream out(result);
              for (const platform::Leftover& leftover : platform::RecoverEndedRuns().leftovers) {
                out << leftover.asideName << " " << leftover.realName << "\n";
              }
              return 0;
            }),
            0);
  EXPECT_EQ(TempDir::ReadFile(result), aside + " report.txt\n");
  EXPECT_FALSE(TempDir::Exists(shared_ + "/report.txt"));
  EXPECT_EQ(TempDir::ReadFile(shared_ + "/" + aside), "the victim's report\n");
}

}  // namespace
}  // namespace blurby::test
