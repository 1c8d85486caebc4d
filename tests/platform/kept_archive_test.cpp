/*
 * Keeps a copy of an archive in a run directory, alters the archive as an archiver would, and
 * checks whether the old bytes return to its name. Within one process the result of
 * KeepArchiveCopy goes to RestoreArchiveIfNeeded, along with whether the new state was confirmed.
 * After a killed run, RecoverEndedRuns has to decide from what was left on disk. Either way the
 * run directory must end up empty.
 */
#include "platform/kept_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/own_files.h"
#include "platform/run_recovery.h"
#include "support/ended_run.h"
#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;

class KeptArchiveTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::WriteFile("A.ZIP", "the archive as it was");
    TempDir::MakeDirectory("run");
    chmod("run", 0700);
  }
  static bool RunDirectoryEmpty() { return NamesIn("run").empty(); }
};

// What a DOS archiver does to the archive under its own name.
void ReplaceArchive(const char* bytes) {
  // Removing the name first means the new bytes go into a new file, so another link to the old one
  // keeps its contents.
  ASSERT_EQ(unlink("A.ZIP"), 0);
  if (bytes != nullptr) TempDir::WriteFile("A.ZIP", bytes);
}

TEST_F(KeptArchiveTest, AnArchiveMissingOrChangedUnconfirmedIsPutBack) {
  struct Case {
    const char* name;
    const char* after;  // nullptr: the archive is gone
    bool confirmed;
    KeptArchiveEnd end;
    const char* bytes;  // what A.ZIP then holds; nullptr: missing
  } cases[] = {
      {"deleted and never written", nullptr, false, KeptArchiveEnd::PutBack, "the archive as it was"},
      {"changed, not confirmed", "a cut archive", false, KeptArchiveEnd::PutBack, "the archive as it was"},
      {"changed and confirmed", "the checked new archive", true, KeptArchiveEnd::Kept, "the checked new archive"},
      {"confirmed gone (its only member deleted)", nullptr, true, KeptArchiveEnd::Kept, nullptr},
      {"left as it was", "", false, KeptArchiveEnd::Kept, "the archive as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left other bytes or no archive at all.
    TempDir::WriteFile("A.ZIP", "the archive as it was");
    // Starts at a value other than 0, so the 0 expected below proves that the call set it.
    int error = -1;
    const auto kept = KeepArchiveCopy("A.ZIP", "run", error);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(error, 0);
    // An empty string means the archive is not touched; nullptr is tested first because it must
    // not be dereferenced.
    if (c.after == nullptr || *c.after != '\0') ReplaceArchive(c.after);
    EXPECT_EQ(RestoreArchiveIfNeeded(*kept, c.confirmed), c.end);
    if (c.bytes == nullptr) {
      EXPECT_FALSE(TempDir::Exists("A.ZIP"));
    } else {
      EXPECT_EQ(TempDir::ReadFile("A.ZIP"), c.bytes);
    }
    EXPECT_TRUE(RunDirectoryEmpty()) << "the copy goes in every case";
  }
}

// An archiver that rewrites the archive in place rather than renaming a new
// one over it (zip does so when the archive has other links): the kept copy
// still holds the old bytes.
TEST_F(KeptArchiveTest, AnArchiveRewrittenInPlaceIsPutBackToo) {
  int error = -1;
  const auto kept = KeepArchiveCopy("A.ZIP", "run", error);
  ASSERT_TRUE(kept.has_value());
  {
    // "r+b" neither truncates nor makes a new file, so a mere hard link would change along with
    // the archive. Old and new text are both 21 bytes long, so the size does not give the change
    // away.
    FILE* archive = std::fopen("A.ZIP", "r+b");
    ASSERT_NE(archive, nullptr);
    std::fputs("written over in place", archive);
    std::fclose(archive);
  }
  EXPECT_EQ(RestoreArchiveIfNeeded(*kept, false), KeptArchiveEnd::PutBack);
  EXPECT_EQ(TempDir::ReadFile("A.ZIP"), "the archive as it was");
  EXPECT_TRUE(RunDirectoryEmpty());
}

TEST_F(KeptArchiveTest, NoArchiveNoCopy) {
  int error = -1;
  EXPECT_FALSE(KeepArchiveCopy("NONE.ZIP", "run", error).has_value());
  // Tells "there was nothing to keep" apart from a copy that failed.
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(RunDirectoryEmpty());
}

TEST_F(KeptArchiveTest, TheNextStartPutsBackTheArchiveOfARunKilledWhileTheLineRan) {
  test::RunKilledAfter([] {
    int error = 0;
    KeepArchiveCopy("A.ZIP", "run", error);
    ReplaceArchive(nullptr);  // killed between the archiver's delete and its rename
  });
  EXPECT_FALSE(TempDir::Exists("A.ZIP"));
  const Recovery recovery = RecoverEndedRuns();
  ASSERT_EQ(recovery.archivesRestored.size(), 1u);
  EXPECT_EQ(recovery.archivesRestored[0], AbsoluteRealPath("A.ZIP"));
  EXPECT_EQ(TempDir::ReadFile("A.ZIP"), "the archive as it was");
  EXPECT_TRUE(RunDirectoryEmpty());
}

TEST_F(KeptArchiveTest, TheNextStartLeavesAnUnchangedArchiveAndDropsTheCopy) {
  // Equal bytes could also come from a copy put back; the same inode shows that the file itself
  // stayed.
  const ino_t inode = LookAt("A.ZIP").inode;
  test::RunKilledAfter([] {
    int error = 0;
    KeepArchiveCopy("A.ZIP", "run", error);
  });
  // The copy outlived the killed run, so finding the directory empty below is the work of the
  // recovery.
  EXPECT_FALSE(RunDirectoryEmpty());
  EXPECT_TRUE(RecoverEndedRuns().archivesRestored.empty());
  EXPECT_EQ(LookAt("A.ZIP").inode, inode);
  EXPECT_EQ(TempDir::ReadFile("A.ZIP"), "the archive as it was");
  EXPECT_TRUE(RunDirectoryEmpty());
}

}  // namespace
}  // namespace blurby::platform
