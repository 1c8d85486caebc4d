/*
 * Checks how a prepared file is swapped into an archive's name, where an earlier look at that name
 * decides whether the swap may happen. Each swap test takes the look first, then changes the
 * target or leaves it, and passes the look to SwapIntoPlace: a match exchanges the two files, a
 * mismatch moves neither. The last test covers linking a file and giving one file's mode and owner
 * to another.
 */
#include "platform/file_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace blurby::test {
namespace {

using platform::SwapEnd;

class FileSwapTest : public TempDirTest {};

TEST_F(FileSwapTest, TheReplacementTakesTheNameAndTheOldFileComesOut) {
  TempDir::WriteFile("A.ZIP", "old");
  TempDir::WriteFile("new", "new");
  const platform::FileLook read = platform::LookAt("A.ZIP");
  EXPECT_EQ(platform::SwapIntoPlace("new", "A.ZIP", read).end, SwapEnd::Swapped);
  EXPECT_EQ(TempDir::ReadFile("A.ZIP"), "new");
  // The swap is an exchange: the old bytes are now under the replacement's name, not lost as with
  // a plain rename.
  EXPECT_EQ(TempDir::ReadFile("new"), "old");
}

// Another program's file at the name (a new file, or the same one written
// since it was read) is never replaced: nothing moves.
TEST_F(FileSwapTest, ATargetThatIsNotTheOneReadStaysAndNothingMoves) {
  TempDir::WriteFile("A.ZIP", "old");
  TempDir::WriteFile("new", "new");
  const platform::FileLook read = platform::LookAt("A.ZIP");
  TempDir::WriteFile("other", "theirs");
  ASSERT_EQ(std::rename("other", "A.ZIP"), 0);
  EXPECT_EQ(platform::SwapIntoPlace("new", "A.ZIP", read).end, SwapEnd::TargetMoved);
  EXPECT_EQ(TempDir::ReadFile("A.ZIP"), "theirs");
  EXPECT_EQ(TempDir::ReadFile("new"), "new");

  // The look still describes a file that existed, so a name that is now empty is a mismatch too
  // and is not filled.
  std::remove("A.ZIP");
  EXPECT_EQ(platform::SwapIntoPlace("new", "A.ZIP", read).end, SwapEnd::TargetMoved) << "gone meanwhile";
  EXPECT_FALSE(platform::LookAt("A.ZIP").exists);
}

TEST_F(FileSwapTest, ANameThatWasFreeIsTakenOnlyWhileItStaysFree) {
  TempDir::WriteFile("new", "new");
  const platform::FileLook none = platform::LookAt("B.ZIP");
  ASSERT_FALSE(none.exists);
  TempDir::WriteFile("B.ZIP", "theirs");
  EXPECT_EQ(platform::SwapIntoPlace("new", "B.ZIP", none).end, SwapEnd::TargetMoved);
  EXPECT_EQ(TempDir::ReadFile("B.ZIP"), "theirs");
  std::remove("B.ZIP");
  // The same look is refused and then accepted; only the state of the name has changed in between.
  EXPECT_EQ(platform::SwapIntoPlace("new", "B.ZIP", none).end, SwapEnd::Swapped);
  EXPECT_EQ(TempDir::ReadFile("B.ZIP"), "new");
}

TEST_F(FileSwapTest, ALinkSharesTheFileAndOwnershipIsGiven) {
  TempDir::WriteFile("A.ARJ", "archive");
  TempDir::SetMode("A.ARJ", 0640);
  ASSERT_EQ(platform::LinkOrCopy("A.ARJ", "link"), 0);
  EXPECT_TRUE(platform::LookAt("link").sameFile(platform::LookAt("A.ARJ")));
  EXPECT_NE(platform::LinkOrCopy("A.ARJ", "link"), 0) << "never over an existing name";
  TempDir::WriteFile("made", "new");
  const auto ownership = platform::OwnershipOf("A.ARJ");
  ASSERT_TRUE(ownership.has_value());
  EXPECT_EQ(platform::GiveOwnership("made", *ownership), 0);
  // The mask drops the file type bits that st_mode also carries: 0100640 becomes 0640.
  struct stat info {};
  ASSERT_EQ(stat("made", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, ownership->owner);
  EXPECT_EQ(info.st_gid, ownership->group);
}

}  // namespace
}  // namespace blurby::test
