#include "platform/tree_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace blurby::platform
