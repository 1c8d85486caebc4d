/*
 * Checks that a file is read only if it is still the one an earlier look recorded. The tests take
 * a FileLook with LookAt, may alter what the name holds, then pass both to ReadLookedAtFile. They
 * expect the full bytes with Read, or no bytes with NotTheFile or Changed.
 */
#include "platform/looked_at_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;

class LookedAtFileTest : public test::TempDirTest {};

TEST_F(LookedAtFileTest, TheFileLookedAtIsReadWhole) {
  const std::string text(40000, 'x');
  TempDir::WriteFile("FILE_ID.DIZ", text);
  const LookedAtBytes read = ReadLookedAtFile("FILE_ID.DIZ", LookAt("FILE_ID.DIZ"));
  EXPECT_EQ(read.end, LookedAtRead::Read);
  EXPECT_EQ(read.bytes, text);
}

// Whatever took the name after the look gives nothing: a link (even to the
// very file looked at), another file, a directory; and a look that was no
// regular file gives nothing either.
TEST_F(LookedAtFileTest, AnythingButTheVeryFileLookedAtGivesNothing) {
  TempDir::WriteFile("other.txt", "private");
  struct Case {
    const char* what;
    void (*replace)();
  };
  const Case cases[] = {
      {"a link to another file", [] { ASSERT_EQ(symlink("other.txt", "FILE_ID.DIZ"), 0); }},
      {"a link to the file itself", [] { ASSERT_EQ(symlink("kept.diz", "FILE_ID.DIZ"), 0); }},
      {"another file", [] { TempDir::WriteFile("FILE_ID.DIZ", "mine"); }},
      {"a directory", [] { TempDir::MakeDirectory("FILE_ID.DIZ"); }},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile("FILE_ID.DIZ", "mine");
    const FileLook looked = LookAt("FILE_ID.DIZ");
    // Renaming keeps the inode alive under kept.diz, so a new file at the old name cannot be given
    // the same inode, and the second case's link leads to the very file looked at.
    ASSERT_EQ(std::rename("FILE_ID.DIZ", "kept.diz"), 0);
    c.replace();
    const LookedAtBytes read = ReadLookedAtFile("FILE_ID.DIZ", looked);
    EXPECT_EQ(read.end, LookedAtRead::NotTheFile) << c.what;
    EXPECT_TRUE(read.bytes.empty()) << c.what;
    // The name must be free before the next round writes its regular file there.
    std::remove("FILE_ID.DIZ");
    rmdir("FILE_ID.DIZ");
  }
  ASSERT_EQ(symlink("other.txt", "link.diz"), 0);
  EXPECT_EQ(ReadLookedAtFile("link.diz", LookAt("link.diz")).end, LookedAtRead::NotTheFile);
  EXPECT_EQ(ReadLookedAtFile("missing.diz", LookAt("missing.diz")).end, LookedAtRead::NotTheFile);
}

TEST_F(LookedAtFileTest, AFileWrittenSinceTheLookIsChanged) {
  TempDir::WriteFile("FILE_ID.DIZ", "first");
  const FileLook looked = LookAt("FILE_ID.DIZ");
  // Appending keeps the inode, so the result is Changed, not NotTheFile. The size grows from 5 to
  // 14 bytes, a difference that doesn't depend on clock resolution.
  FILE* file = std::fopen("FILE_ID.DIZ", "ab");
  ASSERT_NE(file, nullptr);
  std::fputs(" and more", file);
  std::fclose(file);
  const LookedAtBytes read = ReadLookedAtFile("FILE_ID.DIZ", looked);
  EXPECT_EQ(read.end, LookedAtRead::Changed);
  EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace blurby::platform
