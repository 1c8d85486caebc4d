// How the front finds the screen program: only from its own real directory,
// and help and version without it.
#include "app/screen_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace blurby {
namespace {

// Checks two pure path rules, where the front takes its own directory from and where it then looks
// for the screen program, and afterwards runs the real binary to see them at work. The path tests
// call the functions directly with links and names made in a temporary directory. The last test
// copies the front into a directory without its companion and reads its output and exit status
// through a shell, so it depends on BLURBY_BINARY naming a built front.
class ScreenProgram : public test::TempDirTest {};

TEST_F(ScreenProgram, OwnDirectoryComesFromTheSelfLinkOrAnAbsoluteExecPath) {
  test::TempDir::MakeDirectory("pkg");
  test::TempDir::MakeDirectory("pkg/bin");
  test::TempDir::WriteFile("pkg/bin/blurby", "#!/bin/sh\n");
  test::TempDir::MakeDirectory("links");
  ASSERT_EQ(symlink((dir().path() + "/pkg/bin/blurby").c_str(), "links/blurby"), 0);
  // The expected answer for this link is /opt/tools/bin, the directory part of its text, so the
  // target need not exist on the machine.
  ASSERT_EQ(symlink("/opt/tools/bin/blurby", "self-exe"), 0);
  ASSERT_EQ(symlink("relative/blurby", "relative-self"), 0);
  const std::string missing = dir().path() + "/no-such-link";
  const std::string viaLink = dir().path() + "/links/blurby";
  // The directory that links/blurby leads to. Expecting it and not links shows that a symlink in
  // the exec path is followed before the name is cut off.
  const std::string real = dir().path() + "/pkg/bin";
  struct Case {
    const char* what;
    std::string selfLink;
    const char* execPath;
    std::optional<std::string> directory;
  } cases[] = {
      {"the self link decides", dir().path() + "/self-exe", viaLink.c_str(), "/opt/tools/bin"},
      {"unreadable self link: the exec path's real directory", missing, viaLink.c_str(), real},
      {"a relative self link is no answer", dir().path() + "/relative-self", viaLink.c_str(), real},
      {"relative exec path: nothing, never the current directory", missing, "./blurby", std::nullopt},
      {"bare exec path: nothing", missing, "blurby", std::nullopt},
      {"exec path that does not resolve: nothing", missing, "/no/such/dir/blurby", std::nullopt},
      {"no exec path: nothing", missing, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OwnRealDirectory(c.selfLink.c_str(), c.execPath), c.directory);
  }
}

TEST_F(ScreenProgram, LooksBesideItselfThenUnderLibexec) {
  EXPECT_EQ(ScreenProgramPaths("/usr/local/bin"),
            (std::vector<std::string>{"/usr/local/bin/blurby-screen",
                                      "/usr/local/bin/../libexec/blurby/blurby-screen"}));
  // The root already ends in a slash, so joining must not give "//blurby-screen".
  EXPECT_EQ(ScreenProgramPaths("/"),
            (std::vector<std::string>{"/blurby-screen", "/../libexec/blurby/blurby-screen"}));
}

// The front copied alone into a directory: help and version need no screen
// program, and a screen program planted in the current directory never runs.
TEST_F(ScreenProgram, FrontAnswersHelpAndVersionAndNeverRunsThePlantedOne) {
  test::TempDir::MakeDirectory("bin");
  test::TempDir::MakeDirectory("work");
  std::filesystem::copy_file(BLURBY_BINARY, "bin/blurby");
  // If it were started from work, this script would leave work/ran behind, which each case looks
  // for.
  test::TempDir::WriteFile("work/blurby-screen", "#!/bin/sh\necho planted > ran\n");
  test::TempDir::SetMode("work/blurby-screen", 0755);
  const std::string front = dir().path() + "/bin/blurby";
  struct Case {
    const char* args;
    int status;
    const char* start;
  } cases[] = {
      {"-V", 0, "blurby "},
      {"--help", 0, "Usage: blurby"},
      {"-h", 0, "Usage: blurby"},
      {"--bogus", 2, "blurby: unknown option"},
      {"", 127, "blurby: cannot start blurby-screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The shell enters work first, so the planted script lies in the front's current directory.
    // Standard error is merged because refusals are matched as well, and the empty input keeps the
    // front from waiting for a terminal.
    const std::string command = "cd work && " + front + " " + c.args + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit, so a front killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_TRUE(out.starts_with(c.start)) << out;
    EXPECT_FALSE(test::TempDir::Exists("work/ran"));
  }
}

}  // namespace
}  // namespace blurby
