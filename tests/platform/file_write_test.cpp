#include "platform/file_write.h"

#include <sys/stat.h>

#include "platform/dos_error.h"
#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;

class FileWriteTest : public test::TempDirTest {};

TEST_F(FileWriteTest, CreatesAnOrdinaryFileWithExactlyTheBytes) {
  const std::string bytes("a\r\nb\0c\x1A", 7);
  ASSERT_EQ(WriteWholeFile("NEW.TXT", bytes), dos::kSuccess);
  EXPECT_EQ(TempDir::ReadFile("NEW.TXT"), bytes);
  struct stat st;
  ASSERT_EQ(stat("NEW.TXT", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "not read-only";
}

TEST_F(FileWriteTest, RewritesAnExistingFileUnderItsOwnSpelling) {
  TempDir::WriteFile("new.txt", "a much longer old content");
  ASSERT_EQ(WriteWholeFile("NEW.TXT", "short"), dos::kSuccess);
  EXPECT_EQ(TempDir::ReadFile("new.txt"), "short");
  EXPECT_FALSE(TempDir::Exists("NEW.TXT"));
}

TEST_F(FileWriteTest, RefusalsLeaveEverythingAlone) {
  TempDir::WriteFile("LOCKED.TXT", "old");
  TempDir::SetMode("LOCKED.TXT", 0444);
  TempDir::MakeDirectory("SUB");
  const struct {
    const char* name;
    int error;
  } cases[] = {{"locked.txt", dos::kAccessDenied},
               {"SUB", dos::kAccessDenied},
               {"NOWHERE/NEW.TXT", dos::kPathNotFound},
               {"", dos::kFileNotFound}};
  for (const auto& c : cases) EXPECT_EQ(WriteWholeFile(c.name, "new"), c.error) << c.name;
  EXPECT_EQ(TempDir::ReadFile("LOCKED.TXT"), "old");
  EXPECT_FALSE(TempDir::Exists("NOWHERE"));
}

}  // namespace
}  // namespace blurby::platform
