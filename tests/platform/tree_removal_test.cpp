#include "platform/tree_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class TreeRemovalTest : public test::TempDirTest {};

// Removed at a name only while the name leads to the very directory meant:
// another directory, or a link to the very one, stays.
TEST_F(TreeRemovalTest, RemoveTreeAtRemovesOnlyTheDirectoryItWasGiven) {
  fs::create_directories("meant/SUB");
  std::ofstream("meant/SUB/FILE") << "x";
  struct stat meant {};
  ASSERT_EQ(lstat("meant", &meant), 0);
  fs::create_directories("other");
  std::ofstream("other/KEEP") << "kept";
  struct stat other {};
  ASSERT_EQ(lstat("other", &other), 0);

  EXPECT_EQ(RemoveTreeAt(AT_FDCWD, "other", meant.st_dev, meant.st_ino), ESTALE);
  EXPECT_TRUE(fs::exists("other/KEEP"));
  fs::create_directory_symlink("meant", "link");
  EXPECT_EQ(RemoveTreeAt(AT_FDCWD, "link", meant.st_dev, meant.st_ino), ESTALE);
  EXPECT_TRUE(fs::exists("meant/SUB/FILE")) << "a link is never followed";

  EXPECT_EQ(RemoveTreeAt(AT_FDCWD, "meant", meant.st_dev, meant.st_ino), 0);
  EXPECT_FALSE(fs::exists("meant"));
  EXPECT_TRUE(fs::is_symlink("link"));
}

// A run's mark goes last of all, and only once nothing else is left: a
// removal that stops short (here at a tree deeper than it reaches, as a
// SIGKILL midway would stop it) leaves the directory marked, with only what
// it could not remove yet; a directory without a mark goes as before.
TEST_F(TreeRemovalTest, ARunsMarkGoesOnlyOnceEverythingElseHasGone) {
  for (const bool viaName : {true, false}) {
    SCOPED_TRACE(viaName ? "RemoveTreeNow" : "RemoveTreeAt");
    fs::create_directories("run/DEEP/ONE/TWO");
    std::ofstream("run/DEEP/ONE/TWO/FILE") << "out of reach";
    for (const char* name : {"A.TXT", "B.TXT", "FILE_ID.DIZ", "Z.TXT"}) std::ofstream(std::string("run/") + name) << "x";
    std::ofstream(std::string("run/") + kRunDirectoryMark).close();
    struct stat run {};
    ASSERT_EQ(lstat("run", &run), 0);
    const auto remove = [&] {
      return viaName ? RemoveTreeNow("run") : RemoveTreeAt(AT_FDCWD, "run", run.st_dev, run.st_ino);
    };

    EXPECT_EQ(remove(), ENOTEMPTY);
    EXPECT_TRUE(fs::exists(std::string("run/") + kRunDirectoryMark)) << "kept while the directory holds more";
    EXPECT_FALSE(fs::exists("run/A.TXT"));
    EXPECT_FALSE(fs::exists("run/Z.TXT"));
    EXPECT_TRUE(fs::exists("run/DEEP/ONE/TWO/FILE"));

    fs::remove_all("run/DEEP/ONE/TWO");
    EXPECT_EQ(remove(), 0);
    EXPECT_FALSE(fs::exists("run"));
  }
  fs::create_directories("plain/SUB");
  std::ofstream("plain/SUB/FILE") << "x";
  EXPECT_EQ(RemoveTreeNow("plain"), 0);
  EXPECT_FALSE(fs::exists("plain"));
}

}  // namespace
}  // namespace blurby::platform
