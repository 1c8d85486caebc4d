#include "platform/signal_cleanup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "diz/set_aside.h"
#include "platform/child_process.h"
#include "platform/terminal_safety.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

using platform::CleanUpForSignal;
using platform::ForgetMove;
using platform::RememberMove;

class SignalCleanupTest : public TempDirTest {};

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(SignalCleanupTest, RemembersMovesUntilForgottenAndUndoesThem) {
  TempDir::WriteFile(".aside-1", "the user's");
  TempDir::WriteFile("FILE_ID.DIZ", "half extracted");
  TempDir::WriteFile(".aside-2", "kept aside");
  ASSERT_TRUE(RememberMove(".aside-1", "FILE_ID.DIZ"));
  ASSERT_TRUE(RememberMove(".aside-2", "README.TXT"));
  ForgetMove(".aside-2");  // put back or dropped by the program itself

  CleanUpForSignal();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the user's");
  EXPECT_FALSE(TempDir::Exists(".aside-1"));
  EXPECT_EQ(TempDir::ReadFile(".aside-2"), "kept aside");
  EXPECT_FALSE(TempDir::Exists("README.TXT"));

  TempDir::WriteFile(".aside-1", "again");
  CleanUpForSignal();  // nothing remembered any more
  EXPECT_EQ(TempDir::ReadFile(".aside-1"), "again");
}

TEST_F(SignalCleanupTest, RoomForAFewMovesOfNamesThatFit) {
  EXPECT_FALSE(RememberMove("", "A"));
  EXPECT_FALSE(RememberMove(".aside", std::string(5000, 'A')));
  int remembered = 0;
  while (remembered < 100 && RememberMove(".aside-" + std::to_string(remembered), "A")) ++remembered;
  EXPECT_GE(remembered, 3) << "a set-aside within a set-aside and a new spelling at once";
  EXPECT_LT(remembered, 100);
  ForgetMove(".aside-0");
  EXPECT_TRUE(RememberMove(".aside-new", "A")) << "a forgotten move frees its room";
}

TEST_F(SignalCleanupTest, EndsAndReapsTheWatchedChild) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  platform::WatchChild(child);
  CleanUpForSignal();
  EXPECT_LT(waitpid(child, nullptr, WNOHANG), 0) << "already reaped";
  EXPECT_TRUE(ProcessGone(child));
}

// The real thing in a process of its own: SIGTERM comes while an archiver
// runs and a file is set aside; the program ends by that signal, the file is
// back and the archiver does not outlive it.
TEST(SignalCleanupDeathTest, SigtermWhileAnArchiverRunsPutsTheSetAsideFileBack) {
  TempDir dir;
  TempDir::WriteFile("FILE_ID.DIZ", "the user's own");
  EXPECT_EXIT(
      {
        platform::ResetSignalCleanup();
        const int devNull = open("/dev/null", O_WRONLY);
        platform::ArmTerminalRestore(devNull, devNull, termios{});
        const SetAsideFile aside = SetAside("FILE_ID.DIZ");
        if (!aside.holdsFile()) _exit(1);
        // The archiver writes its half file, says where it is, and asks
        // for the program to be ended.
        platform::RunChild("/bin/sh", {"-c", "printf half > FILE_ID.DIZ; echo $$ > child.pid;"
                                             " kill -TERM $PPID; exec sleep 30"});
        _exit(2);  // not reached: the signal ends the program
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the user's own");
  const std::string pid = TempDir::ReadFile("child.pid");
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ProcessGone(static_cast<pid_t>(std::stol(pid)))) << "the archiver was left running";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"FILE_ID.DIZ", "child.pid"})) << "no set-aside copy left behind";
}

}  // namespace
}  // namespace blurby::test
