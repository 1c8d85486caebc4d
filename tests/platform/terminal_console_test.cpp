// The program on a pseudo-terminal: the bytes the terminal gets, modes set up
// and given back, output limited to what changed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

constexpr const char* kAltScreenOn = "\x1b[?1049h";
constexpr const char* kAltScreenOff = "\x1b[?1049l";
constexpr const char* kMetaEscSave = "\x1b[?1036s";
constexpr const char* kMetaEscOn = "\x1b[?1036h";
constexpr const char* kMetaEscOff = "\x1b[?1036l";
constexpr const char* kMetaEscRestore = "\x1b[?1036r";
constexpr const char* kCursorHidden = "\x1b[?25l";
constexpr const char* kCursorShown = "\x1b[?25h";

std::vector<std::string> Env(const char* term = "xterm-256color", const char* locale = "C.UTF-8") {
  return {std::string("TERM=") + term, std::string("LC_ALL=") + locale, "PATH=/usr/bin:/bin"};
}

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void StartProgram(const std::vector<std::string>& env = Env()) {
    ASSERT_TRUE(terminal.Start(BLURBY_BINARY, env, dir.path()));
    ASSERT_TRUE(terminal.WaitFor("Esc=Exit Program")) << terminal.Take();
    terminal.Settle();
  }
  TempDir dir;
  PtyTerminal terminal;
};

TEST_F(TerminalConsoleTest, SetsUpTheTerminalForTheFirstFrame) {
  StartProgram();
  const std::string frame = terminal.Take();
  EXPECT_NE(frame.find(kAltScreenOn), std::string::npos);
  EXPECT_NE(frame.find(kMetaEscOn), std::string::npos);
  EXPECT_NE(frame.find(kCursorHidden), std::string::npos);
  EXPECT_NE(frame.find("Selected Archive : ZIP"), std::string::npos);
  EXPECT_NE(frame.find("\u2592"), std::string::npos);  // the background, as UTF-8
  const termios running = terminal.Modes();
  EXPECT_FALSE(running.c_lflag & ICANON);
  EXPECT_FALSE(running.c_lflag & ECHO);
  EXPECT_FALSE(running.c_lflag & ISIG);  // Ctrl+C and Ctrl+Z are read as bytes
  terminal.Send("\x1b");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

TEST_F(TerminalConsoleTest, OneKeySendsOnlyTheCellsItChanged) {
  StartProgram();
  terminal.Take();
  terminal.Send("\x1b[B");  // Down: the highlight moves from item 1 to item 2
  ASSERT_TRUE(terminal.WaitFor(" Create New FILE_ID"));
  terminal.Settle();
  const std::string update = terminal.Take();
  EXPECT_NE(update.find(" View File In Zip"), std::string::npos);
  EXPECT_EQ(update.find("Edit FILE_ID"), std::string::npos) << update;
  EXPECT_EQ(update.find("Selected Archive"), std::string::npos) << update;
  EXPECT_EQ(update.find("\u2592"), std::string::npos) << update;
  EXPECT_LT(update.size(), 200u) << update;
  terminal.Send("\x1b");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

// A moved highlight is two rows of 30 cells. A dialog-style menu program
// sends 94 bytes for the same move on this terminal; this sends fewer: each
// row's colours and text, its trailing spaces as one erase, then the reset.
TEST_F(TerminalConsoleTest, MovedHighlightSendsFewerBytesThanAMenuProgram) {
  constexpr std::size_t kMenuProgramBytes = 94;
  struct Move {
    const char* key;
    const char* highlighted;  // what the update must paint in the highlight colours
    const char* restored;     // ... and back in the menu colours
  };
  const Move moves[] = {
      {"\x1b[B", "\x1b[97m\x1b[41m Create New FILE_ID", "\x1b[30m\x1b[46m View File In Zip"},
      {"\x1b[B", "\x1b[97m\x1b[41m Edit FILE_ID in archive", "\x1b[30m\x1b[46m Create New FILE_ID"},
      {"\x1b[A", "\x1b[97m\x1b[41m Create New FILE_ID", "\x1b[30m\x1b[46m Edit FILE_ID in archive"},
  };
  StartProgram();
  terminal.Take();
  for (const Move& move : moves) {
    SCOPED_TRACE(move.highlighted + 10);
    terminal.Send(move.key);
    ASSERT_TRUE(terminal.WaitFor(move.highlighted)) << terminal.Take();
    terminal.Settle();
    const std::string update = terminal.Take();
    EXPECT_NE(update.find(move.restored), std::string::npos) << update;
    EXPECT_LT(update.size(), kMenuProgramBytes) << update;
    // Ends in plain colours with the cursor home, as curses leaves it.
    EXPECT_TRUE(update.ends_with("\x1b(B\x1b[m\x1b[H")) << update;
  }
  terminal.Send("\x1b");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

TEST_F(TerminalConsoleTest, GivesTheTerminalBackOnExit) {
  StartProgram();
  terminal.Take();
  terminal.Send("\x1b");
  EXPECT_EQ(terminal.WaitExit(), 0);
  const std::string exit = terminal.Take();
  EXPECT_NE(exit.find(kMetaEscRestore), std::string::npos);
  EXPECT_NE(exit.find(kCursorShown), std::string::npos);
  EXPECT_NE(exit.find(kAltScreenOff), std::string::npos);
  const termios after = terminal.Modes();
  const termios& before = terminal.StartModes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_TRUE(after.c_lflag & ICANON);
}

// Alt-sends-Esc is saved before it is set and put back as it was found, not
// switched off, however the program ends.
TEST_F(TerminalConsoleTest, ModesItSetsArePutBackAsTheyWereFound) {
  struct Case {
    const char* how;
    const char* key;  // sent to end the program, or nullptr
    int signal;       // else this signal
    int status;
  };
  const Case cases[] = {
      {"Esc", "\x1b", 0, 0},
      {"Ctrl+C", "\x03", 0, 0},
      {"SIGTERM", nullptr, SIGTERM, -1},
      {"SIGHUP", nullptr, SIGHUP, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    PtyTerminal pty;
    ASSERT_TRUE(pty.Start(BLURBY_BINARY, Env(), dir.path()));
    ASSERT_TRUE(pty.WaitFor("Esc=Exit Program")) << pty.Take();
    pty.Settle();
    const std::string start = pty.Take();
    const auto saved = start.find(kMetaEscSave);
    ASSERT_NE(saved, std::string::npos);
    EXPECT_LT(saved, start.find(kMetaEscOn));
    if (c.key) pty.Send(c.key);
    else pty.Signal(c.signal);
    EXPECT_EQ(pty.WaitExit(), c.status);
    const std::string end = pty.Take();
    EXPECT_NE(end.find(kMetaEscRestore), std::string::npos);
    EXPECT_EQ(end.find(kMetaEscOff), std::string::npos);
    EXPECT_NE(end.find(kAltScreenOff), std::string::npos);
    EXPECT_TRUE(pty.Modes().c_lflag & ICANON);
  }
}

// Ctrl+Z under a shell with job control: the modes go back as at exit, and
// `fg` saves them again before setting them.
TEST_F(TerminalConsoleTest, SuspendGivesTheModesBackAndFgTakesThemAgain) {
  std::vector<std::string> env = Env();
  env.push_back("PS1=shell$ ");
  ASSERT_TRUE(terminal.Start("/bin/bash", env, dir.path(), 25, 80, {"--norc", "--noprofile", "-i"}));
  ASSERT_TRUE(terminal.WaitFor("shell$ "));
  terminal.Send(std::string(BLURBY_BINARY) + "\r");
  ASSERT_TRUE(terminal.WaitFor("Esc=Exit Program")) << terminal.Take();
  terminal.Settle();
  terminal.Take();
  terminal.Send("\x1a");
  ASSERT_TRUE(terminal.WaitFor("shell$ ")) << terminal.Take();
  terminal.Settle();
  const std::string suspended = terminal.Take();
  EXPECT_NE(suspended.find(kMetaEscRestore), std::string::npos);
  EXPECT_EQ(suspended.find(kMetaEscOff), std::string::npos);
  EXPECT_NE(suspended.find(kAltScreenOff), std::string::npos);
  EXPECT_NE(suspended.find(kCursorShown), std::string::npos);
  terminal.Send("fg\r");
  ASSERT_TRUE(terminal.WaitFor("Esc=Exit Program")) << terminal.Take();
  terminal.Settle();
  const std::string resumed = terminal.Take();
  const auto saved = resumed.find(kMetaEscSave);
  ASSERT_NE(saved, std::string::npos);
  EXPECT_LT(saved, resumed.find(kMetaEscOn));
  EXPECT_NE(resumed.find(kAltScreenOn), std::string::npos);
  EXPECT_NE(resumed.find("Selected Archive : ZIP"), std::string::npos);  // everything repainted
  terminal.Send("\x1b");
  ASSERT_TRUE(terminal.WaitFor("shell$ "));
  terminal.Send("exit\r");
  EXPECT_EQ(terminal.WaitExit(), 0);
}

TEST_F(TerminalConsoleTest, CursorShapeFollowsInsertModeAndIsResetAtExit) {
  StartProgram();
  terminal.Send("\x1b[B\r");  // Create New FILE_ID: the description editor
  ASSERT_TRUE(terminal.WaitFor("\x1b[3 q")) << terminal.Take();  // overwrite: underline
  terminal.Settle();
  EXPECT_NE(terminal.Take().find(kCursorShown), std::string::npos);
  terminal.Send("\x1b[2~");  // Ins
  ASSERT_TRUE(terminal.WaitFor("\x1b[1 q"));  // insert: block
  terminal.Settle();
  terminal.Take();
  terminal.Send("\x1b");  // leave the editor
  ASSERT_TRUE(terminal.WaitFor(kCursorHidden));
  terminal.Settle();
  terminal.Send("\x1b");  // leave the program
  EXPECT_EQ(terminal.WaitExit(), 0);
  EXPECT_NE(terminal.Take().find("\x1b[0 q"), std::string::npos);  // the terminal's own shape
}

// Exit status and standard error of the program started without a terminal.
struct Outcome {
  int status = -1;
  std::string errors;
};
Outcome RunWithoutTerminal(const std::string& env) {
  const std::string command = "env -i " + env + " " BLURBY_BINARY " </dev/null 2>&1 >/dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) outcome.errors += buffer;
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(TerminalConsole, RefusesToRunWithoutATerminal) {
  const Outcome outcome = RunWithoutTerminal("TERM=xterm-256color");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.errors.find("run it in a terminal"), std::string::npos) << outcome.errors;
}

TEST_F(TerminalConsoleTest, UnknownTerminalTypeIsAClearError) {
  ASSERT_TRUE(terminal.Start(BLURBY_BINARY, Env("no-such-terminal"), dir.path()));
  EXPECT_EQ(terminal.WaitExit(), 1);
  const std::string output = terminal.Take();
  EXPECT_NE(output.find("cannot use the terminal type \"no-such-terminal\""), std::string::npos) << output;
  EXPECT_EQ(output.find(kAltScreenOn), std::string::npos);
}

TEST_F(TerminalConsoleTest, TerminalTypeIsShownWithoutItsControlBytes) {
  ASSERT_TRUE(terminal.Start(BLURBY_BINARY, Env("x\x1b]2;owned\x07\x1b[2J\xc2\x9b" "5n"), dir.path()));
  EXPECT_EQ(terminal.WaitExit(), 1);
  const std::string output = terminal.Take();
  EXPECT_NE(output.find("cannot use the terminal type \"x?]2;owned??[2J??5n\""), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b]2;owned"), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b[2J"), std::string::npos) << output;
}

TEST_F(TerminalConsoleTest, TerminalWithoutCursorAddressingIsAClearError) {
  ASSERT_TRUE(terminal.Start(BLURBY_BINARY, Env("dumb"), dir.path()));
  EXPECT_EQ(terminal.WaitExit(), 1);
  const std::string output = terminal.Take();
  EXPECT_NE(output.find("\"dumb\" cannot place the cursor"), std::string::npos) << output;
  EXPECT_TRUE(terminal.Modes().c_lflag & ICANON);
}

}  // namespace
}  // namespace blurby::test
