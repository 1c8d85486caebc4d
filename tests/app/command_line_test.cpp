// The program's arguments: what each asks for, and the exit status and
// messages of the program run with them (output to a full device, to a pipe
// nobody reads, a directory that cannot be entered).
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using Action = CommandLine::Action;

// `archive` holds all expected archive names joined with '|', so that a whole list compares as one
// string. The views in `args` point at string literals, which outlive the table.
struct ParseCase {
  std::vector<std::string_view> args;
  Action action;
  std::string directory, archive, error;
};

// The static front lists the six formats of its own reader itself and hands
// every other listing, and every script mode, to the screen program.
TEST(CommandLine, FrontAnswersOnlyListingsOfItsOwnFormats) {
  const auto answers = [](std::vector<std::string_view> args) { return FrontAnswers(ParseCommandLine(args)); };
  // The extension counts in either case, and every name in the list has to pass.
  EXPECT_TRUE(answers({"--list", "A.ZIP", "b.arj", "C.lzh", "d.ARC", "e.pak", "f.zoo"}));
  // A name without an extension stays with the front, as do help and a usage error.
  EXPECT_TRUE(answers({"--list", "FILES"}));
  EXPECT_TRUE(answers({"--help"}));
  EXPECT_TRUE(answers({"--bogus"}));
  // One name of another format hands over the whole command, not just that archive. Adding --json
  // does the same even when each archive is one the front could list.
  EXPECT_FALSE(answers({"--list", "A.ZIP", "b.7z"}));
  EXPECT_FALSE(answers({"--list", "A.ZIP", "--json"}));
  EXPECT_FALSE(answers({"--diz", "A.ZIP"}));
  EXPECT_FALSE(answers({"--check", "dir"}));
  // No arguments means an interactive run.
  EXPECT_FALSE(answers({}));
}

// The rows pin down the order of reading. The first argument that settles the outcome wins:
// `--help --bogus` is help, `--bogus --help` an error. After `--` everything is an operand, and
// the name right after --list may begin with a dash. Script modes leave later operands unread, so
// their archive column is empty unless --list took a name first. An escape byte in an unknown
// option appears as '?' in the message, so that echoing it does not drive the terminal.
TEST(CommandLine, ParsesEachForm) {
  const ParseCase cases[] = {
      {{}, Action::kInteractive, "", "", ""},
      {{"games"}, Action::kInteractive, "games", "", ""},
      {{"-"}, Action::kInteractive, "-", "", ""},
      {{"--", "-dir"}, Action::kInteractive, "-dir", "", ""},
      {{"--", "--help"}, Action::kInteractive, "--help", "", ""},
      {{"-h"}, Action::kHelp, "", "", ""},
      {{"--help"}, Action::kHelp, "", "", ""},
      {{"games", "--help"}, Action::kHelp, "", "", ""},
      {{"--help", "--bogus"}, Action::kHelp, "", "", ""},
      {{"-V"}, Action::kVersion, "", "", ""},
      {{"--version"}, Action::kVersion, "", "", ""},
      {{"--list", "A.ZIP"}, Action::kList, "", "A.ZIP", ""},
      {{"--list", "-x.zip"}, Action::kList, "", "-x.zip", ""},
      {{"--", "a", "b"}, Action::kUsageError, "", "", "unexpected argument 'b'"},
      {{"--bogus"}, Action::kUsageError, "", "", "unknown option '--bogus'"},
      {{"--bogus", "--help"}, Action::kUsageError, "", "", "unknown option '--bogus'"},
      {{"-x"}, Action::kUsageError, "", "", "unknown option '-x'"},
      {{"-hV"}, Action::kUsageError, "", "", "unknown option '-hV'"},
      {{"--bo\x1b[2Jgus"}, Action::kUsageError, "", "", "unknown option '--bo?[2Jgus'"},
      {{"--list"}, Action::kUsageError, "", "", "option '--list' needs an archive name"},
      {{"--list", "A.ZIP", "B.ZIP"}, Action::kList, "", "A.ZIP|B.ZIP", ""},
      {{"--list", "A.ZIP", "--", "-B.ZIP"}, Action::kList, "", "A.ZIP|-B.ZIP", ""},
      {{"--diz", "A.ZIP"}, Action::kScript, "", "", ""},
      {{"--check"}, Action::kScript, "", "", ""},
      {{"--export", "files.bbs", "-o", "F", "dir"}, Action::kScript, "", "", ""},
      {{"--json", "--list", "A.ZIP"}, Action::kScript, "", "A.ZIP", ""},
      // The order the usage gives: the script modes read the operands.
      {{"--list", "--json", "A.ZIP"}, Action::kScript, "", "", ""},
      {{"--list", "--", "-B.ZIP"}, Action::kList, "", "-B.ZIP", ""},
      {{"--list", "A.ZIP", "--list", "B.ZIP"}, Action::kUsageError, "", "", "option '--list' given twice"},
      {{"one", "two"}, Action::kUsageError, "", "", "unexpected argument 'two'"},
  };
  for (const ParseCase& c : cases) {
    // The joined arguments name the failing row, since all rows share the same expectations.
    std::string shown;
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.directory, c.directory);
    std::string archives;
    // The separator goes in only once something is there: A.ZIP and B.ZIP give "A.ZIP|B.ZIP", a
    // single name stays as it is.
    for (const std::string& archive : line.archives) archives += (archives.empty() ? "" : "|") + archive;
    EXPECT_EQ(archives, c.archive);
    EXPECT_EQ(line.error, c.error);
  }
}

// Where the program's standard output goes.
enum class Output {
  kFile,             // a file, read back
  kFullDevice,       // /dev/full: every write fails
  kClosedPipe,       // a pipe whose reader has gone, SIGPIPE as inherited by default
  kClosedPipeNoSig,  // the same with SIGPIPE ignored: writes fail with EPIPE
};

// The defaults also stand for a run that never took place, when the pipe, the fork or the wait
// fails. Status -1 matches none of the expected exit statuses.
struct Outcome {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

// Runs the real program in a child process with its three standard streams redirected, waits for
// it and reads back what it wrote. Output goes to files rather than to a pipe the parent would
// have to drain, so the child cannot block while the parent waits.
Outcome RunBlurby(const std::vector<std::string>& args, Output output) {
  test::TempDir scratch;
  const std::string outName = scratch.path() + "/out", errName = scratch.path() + "/err";
  int pipeFds[2] = {-1, -1};
  if (output == Output::kClosedPipe || output == Output::kClosedPipeNoSig) {
    if (pipe(pipeFds) != 0) return {};
    // Closed before the fork, so neither process holds a read end. With one still open, the
    // program's writes would succeed instead of failing.
    close(pipeFds[0]);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Set explicitly both ways, because an ignored signal stays ignored across exec and the test
    // runner may itself have been started with SIGPIPE ignored.
    signal(SIGPIPE, output == Output::kClosedPipeNoSig ? SIG_IGN : SIG_DFL);
    // For the two pipe cases this stays the write end; otherwise it is -1 until one of the opens
    // below replaces it.
    int outFd = pipeFds[1];
    if (output == Output::kFile) outFd = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output == Output::kFullDevice) outFd = open("/dev/full", O_WRONLY);
    const int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int inFd = open("/dev/null", O_RDONLY);
    // _exit skips the exit handlers and the stdio buffers copied from the test process, which
    // would otherwise run or be written twice. 127 lies outside the statuses the tests expect.
    if (outFd < 0 || errFd < 0 || inFd < 0) _exit(127);
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    std::vector<std::string> argv = {BLURBY_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // Pointers are taken only after the last insertion, since a growing vector moves its strings
    // and would leave them dangling. execv needs the null pointer at the end.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    execv(BLURBY_BINARY, pointers.data());
    _exit(127);
  }
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  Outcome run;
  int status = 0;
  // A failed fork must be caught first: waitpid with -1 would wait for any child.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.out = test::TempDir::ReadFile(outName);
  run.err = test::TempDir::ReadFile(errName);
  return run;
}

struct ExitCase {
  const char* what;
  std::vector<std::string> args;
  Output output;
  int status;
  std::string out;  // the beginning of standard output
  std::string err;  // all of standard error
};

class CommandLineExit : public test::TempDirTest {};

// The statuses fall into three groups: 0 for success, 1 when standard output cannot be written, 2
// for a usage error or a directory that cannot be entered. A full device is reported on standard
// error, but a reader that has gone gives status 1 without a message.
TEST_F(CommandLineExit, StatusAndMessages) {
  test::TempDir::WriteFile("T.ZIP", test::ZipArchive({{"README.TXT", "hello\r\n", test::DosDate(1993, 7, 4)}}));
  test::TempDir::WriteFile("plain-file", "x");
  const std::string zip = dir().path() + "/T.ZIP";
  const std::string file = dir().path() + "/plain-file";
  // Writes to /dev/full fail with ENOSPC, whose system text ends this message.
  const std::string full = "blurby: cannot write to standard output: No space left on device\n";
  const std::string hint = "Try 'blurby --help' for more information.\n";
  const ExitCase cases[] = {
      {"help", {"--help"}, Output::kFile, 0, "Usage: blurby [DIR]\n", ""},
      {"-h", {"-h"}, Output::kFile, 0, "Usage: blurby [DIR]\n", ""},
      {"-V", {"-V"}, Output::kFile, 0, "blurby " BLURBY_VERSION "\n", ""},
      {"list", {"--list", zip}, Output::kFile, 0, "README.TXT", ""},
      {"help to a full device", {"--help"}, Output::kFullDevice, 1, "", full},
      {"version to a full device", {"--version"}, Output::kFullDevice, 1, "", full},
      {"list to a full device", {"--list", zip}, Output::kFullDevice, 1, "", full},
      {"help to a closed pipe, SIGPIPE ignored", {"--help"}, Output::kClosedPipeNoSig, 1, "", ""},
      {"list to a closed pipe, SIGPIPE ignored", {"--list", zip}, Output::kClosedPipeNoSig, 1, "", ""},
      {"unknown option", {"--bogus"}, Output::kFile, 2, "", "blurby: unknown option '--bogus'\n" + hint},
      {"two directories", {"a", "b"}, Output::kFile, 2, "", "blurby: unexpected argument 'b'\n" + hint},
      {"missing directory", {"no-such-dir"}, Output::kFile, 2, "",
       "blurby: cannot start in 'no-such-dir': No such file or directory\n"},
      {"file as directory", {file}, Output::kFile, 2, "",
       "blurby: cannot start in '" + file + "': Not a directory\n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunBlurby(c.args, c.output);
    EXPECT_EQ(run.status, c.status);
    // Compares only as many characters as the case gives, so the version or listing may go on
    // after them. An empty `out` therefore checks nothing, while standard error must match in
    // full.
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLineExitPipe, AClosedPipeEndsTheProgramQuietly) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--version"}}) {
    const Outcome run = RunBlurby(args, Output::kClosedPipe);
    // With the default action the signal itself ends the program at its first write, before it
    // could report an error.
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.err, "");
  }
}

// A directory that cannot be entered is reported before the terminal is
// touched: one line, the terminal's screen and modes as they were.
TEST(CommandLineDirectory, BadDirectoryLeavesTheTerminalAlone) {
  test::TempDir dir;
  test::PtyTerminal terminal;
  // A fatal check, since the rest would be meaningless without a started program.
  ASSERT_TRUE(terminal.Start(BLURBY_BINARY, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}, dir.path(), 25, 80,
                             {"missing"}));
  EXPECT_EQ(terminal.WaitExit(), 2);
  const std::string output = terminal.Take();
  // The terminal turns the newline into "\r\n". Comparing the entire output also proves that no
  // escape sequence was sent before the message.
  EXPECT_EQ(output, "blurby: cannot start in 'missing': No such file or directory\r\n");
  // Line-by-line input is still on; a full-screen program reading single keys would have switched
  // it off.
  EXPECT_TRUE(terminal.Modes().c_lflag & ICANON);
}

}  // namespace
}  // namespace blurby
