/*
 * Starts small shell scripts as real processes through RunChild and StreamingChild and checks the
 * exit status, the captured output, the limits, and which processes are left afterwards. Scripts
 * hand pids back through files under scripts_, since the result of a run does not carry those of
 * helpers, and Running() looks them up in /proc. The later tests also read the run record, which
 * names a child's process group while it lives, and let the recovery end a group that a killed run
 * left behind. Helpers that the code under test must leave alone are killed by the test itself.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_stream.h"
#include "platform/run_record.h"
#include "platform/run_recovery.h"
#include "support/archive_workspace.h"
#include "support/ended_run.h"
#include "support/scoped_env.h"

namespace blurby::test {
namespace {

class ChildProcessTest : public ArchiveWorkspace {};

// A process that is there and not merely waiting to be reaped; a killed one
// is given a moment to finish dying.
bool Running(int pid) {
  // Looks up to 100 times, 10 ms apart. A process that has ended gives false at once, while a live
  // one costs about a second before the answer is true.
  for (int i = 0; i < 100; ++i) {
    const std::string stat = TempDir::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself contain this pair, so the search runs
    // from the back. In "42 (sh) S 1" it finds index 6, and the state letter is at 8.
    const std::size_t end = stat.rfind(") ");
    // Text without the pair, such as an empty one, counts as gone. Z is a zombie and X a dead
    // process.
    if (end == std::string::npos || stat[end + 2] == 'Z' || stat[end + 2] == 'X') return false;
    usleep(10'000);
  }
  return true;
}

TEST_F(ChildProcessTest, ReturnsTheExitStatusAndTheErrorOutput) {
  const std::string script = PutOnPath("tool", "echo \"complaint $1\" >&2; exit 3");
  const platform::ChildResult result = platform::RunChild(script, {"one"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.errorOutput, "complaint one\n");
}

TEST_F(ChildProcessTest, InputIsTheNullDeviceAndBothOutputsAreCaptured) {
  // arj writes its complaints to standard output, zip to standard error.
  const std::string script =
      PutOnPath("tool", "read line; echo \"[$line]\"; readlink /proc/$$/fd/0 >&2; echo out; echo err >&2");
  const platform::ChildResult result = platform::RunChild(script, {});
  EXPECT_EQ(result.exitStatus, 0);
  // On the null device read meets the end of input at once, so the brackets stay empty. Both
  // outputs go into one capture, which keeps the four lines in the order they were written.
  EXPECT_EQ(result.errorOutput, "[]\n/dev/null\nout\nerr\n");
}

TEST_F(ChildProcessTest, RunsInASessionOfItsOwnWithoutATerminal) {
  // A program asking for a password opens /dev/tty; without a controlling
  // terminal that fails at once instead of waiting for ever.
  const std::string script = PutOnPath(
      "tool", "set -- $(sed 's/^.*) //' /proc/$$/stat); [ \"$4\" = $$ ] && echo own-session; "
              "[ \"$5\" = 0 ] && echo no-terminal; ( : </dev/tty ) 2>/dev/null || echo tty-refused");
  // sed cuts everything through the command name, so the words left begin with the state: $4 is
  // the session and $5 the terminal number. A session equal to the pid means the child leads it,
  // and 0 means no terminal.
  const platform::ChildResult result = platform::RunChild(script, {});
  EXPECT_EQ(result.errorOutput, "own-session\nno-terminal\ntty-refused\n");
}

TEST_F(ChildProcessTest, StartsInTheWorkingDirectoryAskedFor) {
  const std::string script = PutOnPath("tool", "pwd");
  const platform::ChildResult result = platform::RunChild(script, {}, {scripts_});
  EXPECT_EQ(result.errorOutput, scripts_ + "\n");
  // Without options the child starts in the caller's own directory.
  EXPECT_EQ(platform::RunChild(script, {}).errorOutput, dir_->path() + "\n");
}

TEST_F(ChildProcessTest, AStopEndsTheChildAndWhatItStarted) {
  const std::string pidFile = scripts_ + "/grandchild.pid";
  struct Case {
    const char* name;
    std::string body;
  };
  // An ignored signal stays ignored across exec, so in the second case sleep is deaf to SIGTERM as
  // well, and that signal alone would leave both processes running.
  const Case cases[] = {
      {"one that ends on SIGTERM", "sleep 1000 & echo $! > '" + pidFile + "'; echo started; wait"},
      {"one that ignores SIGTERM", "trap '' TERM; sleep 1000 & echo $! > '" + pidFile + "'; echo started; wait; wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = PutOnPath("tool", c.body);
    int asked = 0;
    // RunChild asks the callback again and again during the run. The first answer is always no, so
    // the stop has to come from a later look, when the child is already running.
    platform::ChildOptions options;
    // Stops once the grandchild is there.
    options.stopRequested = [&] { return ++asked > 1 && TempDir::Exists(pidFile); };
    const platform::ChildResult result = platform::RunChild(script, {}, options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.exitStatus, -1) << "ended by a signal";
    EXPECT_EQ(result.errorOutput, "started\n");
    const std::string grandchild = TempDir::ReadFile(pidFile);
    EXPECT_FALSE(Running(std::stoi(grandchild))) << "the whole process group is gone";
    // A file left over from this case would let the next one stop before its own grandchild
    // exists.
    std::remove(pidFile.c_str());
  }
  // Never asked to stop: it runs to its end.
  const std::string script = PutOnPath("tool", "exit 4");
  platform::ChildOptions options;
  // Having a callback is not a cancellation in itself; the result depends on what it answers.
  options.stopRequested = [] { return false; };
  const platform::ChildResult result = platform::RunChild(script, {}, options);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.exitStatus, 4);
}

// Its own end is what counts: a process it left in a session of its own that
// holds the output pipe open is not waited for, whether it ended by itself or
// was stopped.
TEST_F(ChildProcessTest, TheRunEndsWithTheChildNotWithWhatItLeftBehind) {
  const std::string pidFile = scripts_ + "/left-behind";
  // The sleeper leaves the child's process group by setsid but inherits the output pipe. The loop
  // delays "started" until the pid is written, so neither case can end before the sleeper is
  // there.
  const std::string leave = "setsid sh -c 'echo $$ > \"$0\"; exec sleep 20' '" + pidFile + "' &"
                            " while [ ! -s '" + pidFile + "' ]; do sleep 0.01; done; echo started; ";
  struct Case {
    const char* name;
    std::string body;
    bool stop;
    int status;
  } cases[] = {
      {"it ends by itself", leave + "exit 5", false, 5},
      {"it is stopped", leave + "exec sleep 1000", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An old pid file would end the script's loop at once and, in the second case, ask for the
    // stop too early.
    std::remove(pidFile.c_str());
    const std::string script = PutOnPath("tool", c.body);
    platform::ChildOptions options;
    options.stopRequested = [&] { return c.stop && TempDir::Exists(pidFile); };
    const platform::ChildResult result = platform::RunChild(script, {}, options);
    EXPECT_EQ(result.cancelled, c.stop);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.errorOutput, "started\n");
    const std::string left = TempDir::ReadFile(pidFile);
    // std::stoi throws on empty text, so the test ends here if no pid was written.
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(Running(std::stoi(left))) << "still holds the pipe";
    // The run leaves the sleeper alone, so the test has to end it.
    kill(std::stoi(left), SIGKILL);
  }
}

// The cap is the child's own: the program's limit stays as it was, and the
// child is ended at the cap even though the program ignores SIGXFSZ.
TEST_F(ChildProcessTest, AFileSizeCapIsTheChildsAlone) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // Ignoring is inherited through exec. If it reached the child, the write past the cap would fail
  // with an error instead of a signal, and the exit status would be head's own and not -1.
  sigaction(SIGXFSZ, &ignore, &previous);
  TempDir::MakeDirectory("work");
  // grep inherits the shell's limit, so its own entry shows the cap, and tr squeezes the column
  // padding to single blanks. exec makes head the child itself, so the signal ends the very
  // process whose status is reported.
  const std::string script =
      PutOnPath("tool", "grep 'Max file size' /proc/self/limits | tr -s ' '; exec head -c 100000 /dev/zero > big");
  platform::ChildOptions options;
  options.workingDirectory = dir_->path() + "/work";
  options.maxFileBytes = 4096;
  const platform::ChildResult result = platform::RunChild(script, {}, options);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.hitFileLimit);
  EXPECT_EQ(result.exitStatus, -1);
  EXPECT_TRUE(result.errorOutput.starts_with("Max file size 4096 ")) << result.errorOutput;
  // Of the 100,000 bytes asked for, exactly those under the cap reach the file.
  EXPECT_EQ(TempDir::ReadFile("work/big").size(), 4096u);
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);
  EXPECT_EQ(after.rlim_max, before.rlim_max);

  // Without a cap it writes what it writes.
  const platform::ChildResult free = platform::RunChild(PutOnPath("tool", "head -c 100000 /dev/zero > big"), {},
                                                          {dir_->path() + "/work", nullptr, 0});
  // A maxFileBytes of 0 stands for no cap, and a null callback for a run nobody stops.
  EXPECT_EQ(free.exitStatus, 0);
  EXPECT_FALSE(free.hitFileLimit);
  EXPECT_EQ(TempDir::ReadFile("work/big").size(), 100000u);
}

TEST_F(ChildProcessTest, RelativePathEntriesAreNeverSearched) {
  // A PKZIP lying in the directory the user works in must not run through
  // an empty or '.' entry of PATH.
  TempDir::WriteFile("PKZIP", "#!/bin/sh\nexit 0\n");
  // With the execute bits set, the search rule is what keeps this file from being found, not its
  // mode.
  TempDir::SetMode("PKZIP", 0755);
  // By convention an empty entry in PATH means the current directory, and it arises from an empty
  // value as well as from a leading, trailing or doubled colon. Each form is tried, along with the
  // spelled-out "." and "./".
  for (const char* path : {"", ":", ".", "/nonexistent:", ":/nonexistent", "/nonexistent::/x", "./"}) {
    ScopedEnv onlyRelative("PATH", path);
    EXPECT_FALSE(platform::FindOnPath("PKZIP").has_value()) << "PATH=" << path;
    EXPECT_FALSE(platform::RunChild("PKZIP", {}).started) << "PATH=" << path;
  }
}

TEST_F(ChildProcessTest, ArgumentsArriveAsTheyAreWithoutAShell) {
  const std::string script = PutOnPath("tool", "for a in \"$@\"; do printf '<%s>' \"$a\" >&2; done");
  const platform::ChildResult result =
      platform::RunChild(script, {"a b", "$(touch pwned)", "x;touch pwned", "`touch pwned`", "-d", "\"'"});
  EXPECT_EQ(result.errorOutput, "<a b><$(touch pwned)><x;touch pwned><`touch pwned`><-d><\"'>");
  // A shell would have run one of the touch commands and left a file named pwned here.
  EXPECT_TRUE(FilesHere().empty());
}

TEST_F(ChildProcessTest, AProgramThatCannotRunIsNotStarted) {
  EXPECT_FALSE(platform::RunChild("/nonexistent/program", {}).started);
  EXPECT_FALSE(platform::RunChild("no-such-program-here", {}).started);
  TempDir::WriteFile("plain.txt", "not a program");
  // This file exists, so started must also be false when the program is found but cannot be
  // executed.
  EXPECT_FALSE(platform::RunChild("./plain.txt", {}).started);
}

TEST_F(ChildProcessTest, LongErrorOutputNeitherHangsNorGrowsWithoutBound) {
  // The loop writes 2,000 lines of 41 bytes, 82,000 in all, which is more than the 65,536 a Linux
  // pipe holds by default. The parent must go on reading after its 4,096 bytes are full, or the
  // child would block and never exit.
  const std::string script = PutOnPath("tool", "i=0; while [ $i -lt 2000 ]; do echo 0123456789012345678901234567890123456789 >&2; i=$((i+1)); done");
  const platform::ChildResult result = platform::RunChild(script, {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errorOutput.size(), 4096u);
}

TEST_F(ChildProcessTest, PathSearchWantsTheExactNameOfAnExecutable) {
  PutOnPath("PKZIP", "exit 0");
  TempDir::WriteFile("unused", "");
  OnlyScriptsOnPath();
  EXPECT_TRUE(platform::FindOnPath("PKZIP").has_value());
  EXPECT_FALSE(platform::FindOnPath("pkzip").has_value());
  const std::string notExecutable = PutOnPath("ARJ", "exit 0");
  // The name matches exactly and the file stays in place; the missing execute bits alone rule it
  // out.
  TempDir::SetMode(notExecutable, 0644);
  EXPECT_FALSE(platform::FindOnPath("ARJ").has_value());
  // An empty name joined to an entry of PATH would name the directory itself.
  EXPECT_FALSE(platform::FindOnPath("").has_value());
}

TEST_F(ChildProcessTest, OnlyTheUpperCaseComspecNamesTheInterpreter) {
  // Holds only while COMSPEC is unset in the environment the test starts with.
  EXPECT_FALSE(platform::CommandInterpreter().has_value());
  {
    ScopedEnv lower("comspec", "/bin/sh");
    EXPECT_FALSE(platform::CommandInterpreter().has_value());
  }
  ScopedEnv upper("COMSPEC", "C:\\COMMAND.COM");
  // The value comes back as it stands, even though no such program exists here.
  EXPECT_EQ(platform::CommandInterpreter(), "C:\\COMMAND.COM");
}

}  // namespace
}  // namespace blurby::test

namespace blurby::test {
namespace {

// A pid written by a script, once it is there.
int WaitForPid(const std::string& file) {
  // Waits for about five seconds at most. The closing newline marks a complete number, so a
  // half-written "12" of "1234" is not taken for a pid.
  for (int i = 0; i < 500; ++i) {
    const std::string text = TempDir::ReadFile(file);
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    usleep(10'000);
  }
  // No process has pid 0 as its own, so callers check for a value above 0 before they use it.
  return 0;
}

TEST_F(ChildProcessTest, NothingItStartedOutlivesTheProgramKilledOutright) {
  // Through either way of running a child, with the program SIGKILLed while
  // the child and a helper it started (in the child's own group) still run.
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streaming" : "waited for");
    const std::string pids = scripts_ + "/pids";
    std::remove(pids.c_str());
    // The line is written under another name and then moved into place, so the test never reads
    // half of it. TERM and HUP are ignored by the shell and, by inheritance, by its helper, so
    // these two signals cannot end the group.
    const std::string script =
        PutOnPath("tool", "trap '' TERM HUP; sleep 1000 & echo \"$$ $!\" > '" + pids + ".new'; mv '" + pids +
                              ".new' '" + pids + "'; echo >> '" + pids + "'; wait");
    // The fork plays the program that gets killed, while the test itself survives to look at what
    // is left.
    const pid_t program = fork();
    if (program == 0) {
      if (streaming) {
        auto child = platform::StreamingChild::Start({script, {}, {}, 0});
        if (child) child->Wait();
      } else {
        platform::RunChild(script, {});
      }
      // Leaves without returning into the copied test run and without its exit handlers, should
      // the child end early.
      _exit(0);
    }
    std::string text;
    for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i) {
      text = TempDir::ReadFile(pids);
      usleep(10'000);
    }
    int child = 0, helper = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %d", &child, &helper), 2) << text;
    // If the helper were not alive before the kill, its absence afterwards would prove nothing.
    ASSERT_TRUE(Running(helper));
    // SIGKILL cannot be caught, so ending the group cannot rest on clean-up code in the program.
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    EXPECT_FALSE(Running(child)) << "the child ends with the program";
    EXPECT_FALSE(Running(helper)) << "and so does all of its group";
  }
}

TEST_F(ChildProcessTest, ItStartsWithPipeAndFileSizeSignalsAtTheirDefaults) {
  // The program ignores both; the child must not inherit that.
  struct sigaction ignore {};
  struct sigaction oldPipe {};
  struct sigaction oldSize {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGXFSZ, &ignore, &oldSize);
  const std::string script = PutOnPath("tool", "grep SigIgn /proc/$$/status");
  const platform::ChildResult result = platform::RunChild(script, {});
  // Restored before the ASSERT below, which could leave the test early with both signals still
  // ignored.
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGXFSZ, &oldSize, nullptr);
  ASSERT_TRUE(result.started);
  // SigIgn is a hexadecimal mask in which signal n has bit n - 1. SIGPIPE is 13 on Linux, so its
  // bit is 0x1000.
  const unsigned long long ignored = std::stoull(result.errorOutput.substr(result.errorOutput.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << result.errorOutput;
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << result.errorOutput;
}

TEST_F(ChildProcessTest, TheRunRecordNamesItsGroupWhileItRuns) {
  const std::string pidFile = scripts_ + "/pid";
  const std::string script = PutOnPath("tool", "echo $$ > '" + pidFile + ".new'; mv '" + pidFile + ".new' '" +
                                                   pidFile + "'; echo >> '" + pidFile + "'; sleep 1000");
  auto child = platform::StreamingChild::Start({script, {}, {}, 0});
  ASSERT_TRUE(child.has_value());
  const int pid = WaitForPid(pidFile);
  ASSERT_GT(pid, 0);
  bool named = false;
  for (const platform::RecordEntry& entry : platform::OpenEntriesOf(platform::RunRecordPath())) {
    // Pids are used again, so the start time has to match too. The test against 0 keeps two
    // unknown times from counting as equal.
    named = named || (entry.kind == platform::RecordKind::ChildGroup && entry.number == pid &&
                      entry.start == platform::ProcessStartTime(pid) && entry.start != 0);
  }
  EXPECT_TRUE(named);
  // The script would sleep for 1,000 seconds, so the entry can only go because Stop() ended the
  // child.
  child->Stop();
  for (const platform::RecordEntry& entry : platform::OpenEntriesOf(platform::RunRecordPath())) {
    EXPECT_NE(entry.kind, platform::RecordKind::ChildGroup) << "gone once it is reaped";
  }
}

TEST_F(ChildProcessTest, StartUpEndsARecordedGroupStillAliveAndNothingElse) {
  // A group the dead run recorded (as if its guard had been killed too), and
  // a process of the same number that started at another time.
  ScopedEnv state("XDG_STATE_HOME", dir_->path() + "/state");
  const std::string pidFile = scripts_ + "/pid";
  RunKilledAfter([&] {
    const pid_t leader = fork();
    if (leader == 0) {
      // The new session makes this process the leader of its own group, so its pid is also the
      // group number recorded below.
      setsid();
      execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
      _exit(127);
    }
    platform::RecordEntry group;
    group.kind = platform::RecordKind::ChildGroup;
    group.number = leader;
    // Asks again while the time is still 0, because an entry without a start time could not be
    // matched to its process.
    for (int i = 0; i < 100 && group.start == 0; ++i) group.start = platform::ProcessStartTime(leader);
    platform::Record(group);
    platform::RecordEntry other = group;
    other.number = getppid();  // the test itself: alive, but started at another time
    // The number belongs to a live process but the time does not. A recovery that went by number
    // alone would end the test run.
    other.start = group.start + 12345;
    platform::Record(other);
    // Written last, so once the test can read the pid, both entries are already in the record.
    TempDir::WriteFile(pidFile, std::to_string(leader) + "\n");
  });
  const int leader = WaitForPid(pidFile);
  ASSERT_GT(leader, 0);
  ASSERT_TRUE(Running(leader));
  // Two groups were recorded and one is counted: the entry with the wrong start time is passed
  // over.
  EXPECT_EQ(platform::RecoverEndedRuns().groupsEnded, 1);
  EXPECT_FALSE(Running(leader));
}

}  // namespace
}  // namespace blurby::test

namespace blurby::test {
namespace {

TEST_F(ChildProcessTest, ChildrenStartedFromSeveralThreadsAtOnceAreEachRecordedAndForgotten) {
  // Each thread waits for its own child, so it outlives it.
  const std::string script = PutOnPath("tool", "exit 3");
  // Sized before the first thread starts and not resized later, so the reference each thread holds
  // stays valid. Each thread writes its own element, which needs no lock.
  std::vector<platform::ChildResult> results(8);
  std::vector<std::thread> threads;
  for (platform::ChildResult& result : results) {
    threads.emplace_back([&result, &script] { result = platform::RunChild(script, {}); });
  }
  // The results may be read only after the join, since the threads write them without a lock.
  for (std::thread& thread : threads) thread.join();
  for (const platform::ChildResult& result : results) {
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 3);
  }
  // Eight runs add and remove their entries side by side. A removal lost to another thread's write
  // would leave a group here.
  for (const platform::RecordEntry& entry : platform::OpenEntriesOf(platform::RunRecordPath())) {
    EXPECT_NE(entry.kind, platform::RecordKind::ChildGroup) << "every group is gone from the record";
  }
}

}  // namespace
}  // namespace blurby::test
