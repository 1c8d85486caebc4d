/*
 * Runs small shell scripts as child processes and checks what their output pipe, exit code, kept
 * messages and stop flags report. A test hands a script body to the fixture, which puts it on the
 * path as a program and starts it. The test then drains the pipe with reads and asks Wait for the
 * exit code, or goes straight to Wait and lets that take in the output. What the child object
 * cannot vouch for itself, such as whether a grandchild still lives, comes from /proc and from pid
 * files the scripts write.
 */
#include "platform/child_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/archive_workspace.h"

namespace blurby::test {
namespace {

class ChildStreamTest : public ArchiveWorkspace {
 protected:
  platform::StreamingChild Start(const std::string& body, platform::StreamChildSettings settings = {}) {
    // Overwrites whatever program the caller's settings name, which is why the tests leave that
    // first field "".
    settings.program = PutOnPath("tool", body);
    std::optional<platform::StreamingChild> child = platform::StreamingChild::Start(settings);
    EXPECT_TRUE(child.has_value());
    return std::move(*child);
  }

  static std::string ReadAll(platform::StreamingChild& child) {
    std::string all;
    // A read of 0 bytes ends the loop, so output longer than 100 bytes is put together from
    // several reads.
    char buffer[100];
    while (const std::size_t got = child.ReadOutput(buffer, sizeof buffer)) all.append(buffer, got);
    return all;
  }

  // Whether a process is still running (a zombie counts as ended).
  static bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The name in parentheses may itself hold spaces or a ')', so the search runs from the end. In
    // "12 (sh) S 1" the last ')' is at 6 and the state letter at 8.
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && line.size() > end + 2 && line[end + 2] != 'Z';
  }
  std::string ReadFile(const std::string& path) const {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ChildStreamTest, OutputArrivesThroughThePipeAndErrorsAreKept) {
  platform::StreamingChild child = Start("echo out; echo \"err $1\" >&2; echo more; exit 4", {"", {"one"}, {}, 0});
  EXPECT_EQ(ReadAll(child), "out\nmore\n");
  EXPECT_EQ(child.Wait(), 4);
  EXPECT_EQ(child.Messages(), "err one\n");
  EXPECT_FALSE(child.Running());
}

TEST_F(ChildStreamTest, ItHasNoTerminalNoInputAndASessionOfItsOwn) {
  // Field 6 of /proc/PID/stat is the session; a session leader's is its own pid.
  platform::StreamingChild child = Start(
      "read line; echo \"[$line]\"; read -r p c s pp pg sid rest </proc/$$/stat;"
      " [ \"$sid\" = $$ ] && echo own-session; (exec 3</dev/tty) 2>/dev/null || echo no-terminal");
  // "[]" shows that the read met the end of input at once; the last line is printed only when
  // opening /dev/tty fails.
  EXPECT_EQ(ReadAll(child), "[]\nown-session\nno-terminal\n");
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(ChildStreamTest, StopEndsItAndEverythingItStarted) {
  const std::string pids = scripts_ + "/pids";
  // The endless echo keeps the pipe full, so Stop has to work on a child that may be blocked in a
  // write.
  platform::StreamingChild child =
      Start("sleep 1000 & echo \"$$ $!\" > '" + pids + "'; echo ready; while :; do echo more; done");
  // Exactly the length of "ready\n", so the read cannot run on into the "more" lines.
  char buffer[6];
  ASSERT_EQ(child.ReadOutput(buffer, sizeof buffer), 6u);  // "ready\n": its pids are written
  pid_t shell = 0, sleeper = 0;
  std::ifstream(pids) >> shell >> sleeper;
  ASSERT_GT(sleeper, 0);
  child.Stop();
  EXPECT_FALSE(child.Running());
  EXPECT_FALSE(Running(shell));
  // The orphaned sleeper is reaped by init; it is killed at once.
  for (int i = 0; i < 500 && Running(sleeper); ++i) usleep(10'000);
  EXPECT_FALSE(Running(sleeper));
  // Lines still in the pipe when the child was stopped are not handed out afterwards.
  EXPECT_EQ(child.ReadOutput(buffer, sizeof buffer), 0u);
}

TEST_F(ChildStreamTest, ItRunsInTheDirectoryAskedForAndCannotWritePastTheLimit) {
  TempDir::MakeDirectory("work");
  // With exec, head takes the shell's place, so the way head ends is the way the child ends; a
  // shell in between would turn it into an exit code of its own.
  platform::StreamingChild child = Start("pwd; exec head -c 100000 /dev/zero > big",
                                         {"", {}, dir_->path() + "/work", 4096});
  EXPECT_EQ(ReadAll(child), dir_->path() + "/work\n");
  EXPECT_EQ(child.Wait(), -1);
  EXPECT_TRUE(child.HitFileLimit());
  struct stat info {};
  ASSERT_EQ(stat("work/big", &info), 0);
  EXPECT_EQ(info.st_size, 4096);
}

TEST_F(ChildStreamTest, WaitKeepsTheStartOfItsOutputAsMessages) {
  platform::StreamingChild child = Start("echo 'it says this'; head -c 1000000 /dev/zero; exit 2");
  // The script writes over a million bytes, far more than a pipe holds, so it reaches its exit 2
  // only if Wait goes on reading past the part it keeps.
  EXPECT_EQ(child.Wait(/*keepOutput=*/true), 2);
  EXPECT_EQ(child.Messages().substr(0, 12), "it says this");
  EXPECT_LE(child.Messages().size(), 4096u);
  EXPECT_FALSE(child.HitFileLimit());
}

// A child that hangs (a stalled file system) is stopped as soon as the
// StopCheck says so, in a read and in a wait alike.
TEST_F(ChildStreamTest, AStopCheckEndsAWaitOnAChildThatHangs) {
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "ReadOutput" : "Wait");
    platform::StreamingChild child = Start("echo $$ > '" + scripts_ + "/pid'; exec sleep 1000");
    int asked = 0;
    // True on the third call only. Together with the count checked below, this shows that the
    // check is not asked again once it has said yes.
    const auto stop = [&] { return ++asked == 3; };
    if (reading) {
      char buffer[16];
      EXPECT_EQ(child.ReadOutput(buffer, sizeof buffer, stop), 0u);
    } else {
      EXPECT_EQ(child.Wait(/*keepOutput=*/true, stop), -1);
    }
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(child.Cancelled());
    EXPECT_FALSE(child.Running());
    pid_t pid = 0;
    std::ifstream(scripts_ + "/pid") >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(Running(pid));
  }
  // Never asked to stop: it runs to its end.
  platform::StreamingChild child = Start("sleep 0.3; echo done; exit 3");
  EXPECT_EQ(child.Wait(/*keepOutput=*/true, [] { return false; }), 3);
  EXPECT_FALSE(child.Cancelled());
  EXPECT_EQ(child.Messages(), "done\n");
}

// Its own end is what counts: a process it left in a session of its own that
// holds the output pipe open is not waited for.
TEST_F(ChildStreamTest, OutputEndsWithTheChildNotWithWhatItLeftBehind) {
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "ReadOutput" : "Wait");
    const std::string pidFile = scripts_ + "/left-behind";
    // A pid file left from the first round would end the script's wait loop before the new process
    // has written its own pid.
    std::remove(pidFile.c_str());
    platform::StreamingChild child =
        Start("setsid sh -c 'echo $$ > \"$0\"; exec sleep 1000' '" + pidFile + "' &"
              " while [ ! -s '" + pidFile + "' ]; do sleep 0.01; done; echo hello; echo oops >&2; exit 5");
    if (reading) {
      EXPECT_EQ(ReadAll(child), "hello\n");
      EXPECT_EQ(child.Wait(), 5);
      EXPECT_EQ(child.Messages(), "oops\n");
    } else {
      EXPECT_EQ(child.Wait(/*keepOutput=*/true), 5);
      // "hello\n" is 6 bytes and "oops\n" 5. Only the sum is compared, so the order in which the
      // two streams were kept does not matter.
      EXPECT_EQ(child.Messages().size(), 11u);
    }
    EXPECT_FALSE(child.Cancelled());
    pid_t left = 0;
    std::ifstream(pidFile) >> left;
    ASSERT_GT(left, 0);
    EXPECT_TRUE(Running(left)) << "still holds the pipe";
    // Nothing else ends this process before its 1000 seconds are over.
    kill(left, SIGKILL);
  }
}

TEST_F(ChildStreamTest, AProgramThatCannotRunIsNotStarted) {
  EXPECT_FALSE(platform::StreamingChild::Start({"/nonexistent/program", {}, {}, 0}).has_value());
}

}  // namespace
}  // namespace blurby::test
