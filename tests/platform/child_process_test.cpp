#include "platform/child_process.h"

#include <gtest/gtest.h>

#include "support/archive_workspace.h"

namespace blurby::test {
namespace {

class ChildProcessTest : public ArchiveWorkspace {};

TEST_F(ChildProcessTest, ReturnsTheExitStatusAndTheErrorOutput) {
  const std::string script = PutOnPath("tool", "echo \"complaint $1\" >&2; exit 3");
  const platform::ChildResult result = platform::RunChild(script, {"one"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.errorOutput, "complaint one\n");
}

TEST_F(ChildProcessTest, InputAndOutputAreTheNullDevice) {
  const std::string script = PutOnPath("tool", "read line; echo \"[$line]\" >&2; out=$(readlink /proc/$$/fd/1); echo \"$out\" >&2");
  const platform::ChildResult result = platform::RunChild(script, {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errorOutput, "[]\n/dev/null\n");
}

TEST_F(ChildProcessTest, ArgumentsArriveAsTheyAreWithoutAShell) {
  const std::string script = PutOnPath("tool", "for a in \"$@\"; do printf '<%s>' \"$a\" >&2; done");
  const platform::ChildResult result =
      platform::RunChild(script, {"a b", "$(touch pwned)", "x;touch pwned", "`touch pwned`", "-d", "\"'"});
  EXPECT_EQ(result.errorOutput, "<a b><$(touch pwned)><x;touch pwned><`touch pwned`><-d><\"'>");
  EXPECT_TRUE(FilesHere().empty());
}

TEST_F(ChildProcessTest, AProgramThatCannotRunIsNotStarted) {
  EXPECT_FALSE(platform::RunChild("/nonexistent/program", {}).started);
  EXPECT_FALSE(platform::RunChild("no-such-program-here", {}).started);
  TempDir::WriteFile("plain.txt", "not a program");
  EXPECT_FALSE(platform::RunChild("./plain.txt", {}).started);
}

TEST_F(ChildProcessTest, LongErrorOutputNeitherHangsNorGrowsWithoutBound) {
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
  TempDir::SetMode(notExecutable, 0644);
  EXPECT_FALSE(platform::FindOnPath("ARJ").has_value());
  EXPECT_FALSE(platform::FindOnPath("").has_value());
}

TEST_F(ChildProcessTest, OnlyTheUpperCaseComspecNamesTheInterpreter) {
  EXPECT_FALSE(platform::CommandInterpreter().has_value());
  {
    ScopedEnv lower("comspec", "/bin/sh");
    EXPECT_FALSE(platform::CommandInterpreter().has_value());
  }
  ScopedEnv upper("COMSPEC", "C:\\COMMAND.COM");
  EXPECT_EQ(platform::CommandInterpreter(), "C:\\COMMAND.COM");
}

}  // namespace
}  // namespace blurby::test
