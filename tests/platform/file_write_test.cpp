/*
 * Checks that WriteWholeFile either puts the complete new content in place or leaves what was
 * there alone. The tests call it with a name relative to the fixture's directory, then compare the
 * DOS error code and the bytes left on disk. Where a write is stopped, they also list the whole
 * directory, since a temporary file left behind would not show from reading the target alone.
 */
#include "platform/file_write.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/dos_error.h"
#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;

class FileWriteTest : public test::TempDirTest {};

TEST_F(FileWriteTest, CreatesAnOrdinaryFileWithExactlyTheBytes) {
  // The explicit length 7 keeps the bytes after the embedded NUL; built from the literal alone,
  // the string would end after "b" with 4 bytes.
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

// Every name in the directory, hidden ones too.
std::vector<std::string> AllNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileWriteTest, AReadOnlyDirectoryIsRefusedEvenForRootAndTheOldFileStays) {
  TempDir::WriteFile("FILE_ID.DIZ", "old");
  TempDir::SetMode(".", 0555);
  // An EXPECT rather than an ASSERT, so that the test goes on to restore mode 0755 even when this
  // check fails.
  EXPECT_EQ(WriteWholeFile("FILE_ID.DIZ", "new"), dos::kAccessDenied);
  TempDir::SetMode(".", 0755);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "old");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILE_ID.DIZ"});
}

TEST_F(FileWriteTest, AFullDiskLeavesTheOldFileAsItWasAndNothingBeside) {
  TempDir::WriteFile("FILE_ID.DIZ", "the old description");
  TempDir::SetMode("FILE_ID.DIZ", 0640);
  // A file size limit stands in for a full disk: the write stops part-way.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // Only the soft limit drops to 8 bytes: an unprivileged process could not raise a lowered hard
  // limit again. Of the 100 bytes written below, at most 8 fit in a file.
  const rlimit tiny{8, previous.rlim_max};
  // The default action of SIGXFSZ ends the process; with the signal ignored, the write fails with
  // an error instead.
  auto* const oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  const int error = WriteWholeFile("FILE_ID.DIZ", std::string(100, 'x'));
  // The limit holds for the whole process, so it is lifted before the checks write or read
  // anything.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error, dos::kDiskFull);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the old description");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILE_ID.DIZ"});

  ASSERT_EQ(WriteWholeFile("FILE_ID.DIZ", "new"), dos::kSuccess);
  struct stat st {};
  ASSERT_EQ(stat("FILE_ID.DIZ", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
}

TEST_F(FileWriteTest, ALinkIsNeverWrittenThrough) {
  TempDir::WriteFile("target.txt", "outside");
  ASSERT_EQ(symlink("target.txt", "FILE_ID.DIZ"), 0);
  EXPECT_EQ(WriteWholeFile("FILE_ID.DIZ", "new"), dos::kAccessDenied);
  EXPECT_EQ(TempDir::ReadFile("target.txt"), "outside");
}

}  // namespace
}  // namespace blurby::platform
