// --insert and --delete over several archives, run in-process: the line for
// each archive, the exit status, what each archive holds afterwards (read
// back by our reader, or for 7z through libarchive), and that a failing or
// lying archiver changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_members.h"
#include "batch/batch_change.h"
#include "batch/library_archive.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

// 38 bytes against the 11 of kOld, so a size alone tells which of the two descriptions an archive
// holds.
constexpr std::string_view kNew = "The new description\r\nof this archive\r\n";
constexpr std::string_view kOld = "old words\r\n";

// The parentheses make the redirections cover the whole command list, not just its last command.
// Standard input is empty, so an archiver that asks a question gets end of file instead of
// waiting. The result is a raw wait status: compare it with 0 only.
int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

std::string Contents(std::FILE* stream) {
  std::string text;
  // The stream was just written and stands at its end; without the rewind nothing would be read
  // back.
  std::rewind(stream);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
  return text;
}

struct BatchRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Names are relative to the test's directory, where SetUp puts new.diz, the file inserted by
// default. The Delete tests pass an empty name instead.
BatchRun Change(ArchiverOperation operation, std::vector<std::string> archives, std::string file = "new.diz") {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  BatchRun run;
  run.status = RunBatchChange({operation, std::move(file), std::move(archives)}, out, err);
  // Both streams are read before they are closed, because a tmpfile is deleted on closing.
  run.out = Contents(out);
  run.err = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

// The top-level FILE_ID.DIZ of an archive (any case) and what it holds,
// through the reader that checks the archive: ours, or libarchive for 7z.
struct Held {
  int descriptions = 0;
  std::string bytes;
  std::vector<std::string> others;
};

// Compares the whole stored name without regard to case, so file_id.diz counts as a description
// while one inside a folder lands in `others`. With several descriptions, `bytes` is that of the
// last, so check `descriptions` as well.
Held HeldIn7z(const std::string& path) {
  Held held;
  const LibraryListing listing = ListWithLibrary(path);
  EXPECT_EQ(listing.end, LibraryEnd::Complete) << path;
  for (const LibraryMember& member : listing.members) {
    std::string upper = member.name;
    // toupper is undefined for negative values, which a plain char above 127 may be; hence the
    // cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "FILE_ID.DIZ") {
      ++held.descriptions;
      held.bytes = ReadWithLibrary(path, member.index, 1 << 20).bytes;
    } else {
      held.others.push_back(member.name);
    }
  }
  return held;
}

// Asks TopLevelMember about one entry at a time, so the answer concerns that entry alone. An
// archive that cannot be read fails the test here and gives an empty list.
std::vector<std::string> OthersIn(const std::string& path) {
  std::vector<std::string> names;
  const auto members = ReadAllMembers(path);
  EXPECT_TRUE(members.has_value()) << path;
  if (!members) return names;
  for (const ArchiveEntry& entry : *members) {
    if (TopLevelMember({entry}, "FILE_ID.DIZ") == nullptr) names.push_back(entry.StoredName);
  }
  return names;
}

class BatchChangeTest : public test::TempDirTest {
 protected:
  // Needs zip, arj and 7zz on the PATH; if one fails, the ASSERT ends the set-up and the test body
  // does not run.
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::WriteFile("new.diz", kNew);
    TempDir::WriteFile("file_id.diz", kOld);
    TempDir::WriteFile("README.TXT", "readme\n");
    TempDir::MakeDirectory("area");
    // A ZIP whose description is spelled in small letters, an ARJ without
    // one, a 7z with one and a 7z without.
    ASSERT_EQ(Shell("zip -q area/one.zip file_id.diz README.TXT"), 0);
    ASSERT_EQ(Shell("arj a -y area/two.arj README.TXT"), 0);
    // The capital-letter copy exists only while 7zz packs it, so three.7z holds FILE_ID.DIZ where
    // one.zip holds file_id.diz.
    ASSERT_EQ(Shell("cp file_id.diz FILE_ID.DIZ && 7zz a -bd -y area/three.7z FILE_ID.DIZ README.TXT && rm FILE_ID.DIZ"),
              0);
    ASSERT_EQ(Shell("7zz a -bd -y area/four.7z README.TXT"), 0);
  }
};

TEST_F(BatchChangeTest, InsertPutsTheFileIntoEveryArchiveAsItsOnlyDescription) {
  // Two of these archives have a description to replace and two have none; the reported line is
  // the same for both cases.
  const BatchRun run = Change(ArchiverOperation::Insert,
                         {"area/one.zip", "area/two.arj", "area/three.7z", "area/four.7z"});
  EXPECT_EQ(run.status, kBatchAllDone) << run.err;
  EXPECT_EQ(run.out,
            "area/one.zip: FILE_ID.DIZ inserted\n"
            "area/two.arj: FILE_ID.DIZ inserted\n"
            "area/three.7z: FILE_ID.DIZ inserted\n"
            "area/four.7z: FILE_ID.DIZ inserted\n");
  EXPECT_EQ(run.err, "");
  for (const std::string zip : {"area/one.zip", "area/two.arj"}) {
    const auto members = ReadAllMembers(zip);
    ASSERT_TRUE(members);
    int named = 0;
    // Counted entry by entry, since a search of the whole list returns a single pointer and would
    // hide a second description, such as an old file_id.diz left beside the new one.
    for (const ArchiveEntry& entry : *members) named += TopLevelMember({entry}, "FILE_ID.DIZ") != nullptr;
    EXPECT_EQ(named, 1) << zip;
    EXPECT_EQ(TopLevelMember(*members, "FILE_ID.DIZ")->FileSize, kNew.size());
    EXPECT_EQ(OthersIn(zip), std::vector<std::string>{"README.TXT"});
  }
  for (const std::string seven : {"area/three.7z", "area/four.7z"}) {
    const Held held = HeldIn7z(seven);
    EXPECT_EQ(held.descriptions, 1);
    EXPECT_EQ(held.bytes, kNew);
    EXPECT_EQ(held.others, std::vector<std::string>{"README.TXT"});
  }
  EXPECT_EQ(TempDir::ReadFile("new.diz"), kNew);  // the file stays
  // No private directory is left beside the archives.
  EXPECT_EQ(Shell("test -z \"$(ls -A area | grep -v '\\.\\(zip\\|arj\\|7z\\)$')\""), 0);
}

TEST_F(BatchChangeTest, DeleteTakesItOutAndAnArchiveWithoutOneIsAsAsked) {
  // An archive with nothing to delete still counts as done: it gets a line on standard output and
  // the status stays kBatchAllDone.
  const BatchRun run = Change(ArchiverOperation::Delete, {"area/one.zip", "area/two.arj", "area/three.7z", "area/four.7z"}, "");
  EXPECT_EQ(run.status, kBatchAllDone) << run.err;
  EXPECT_EQ(run.out,
            "area/one.zip: FILE_ID.DIZ deleted\n"
            "area/two.arj: no FILE_ID.DIZ to delete\n"
            "area/three.7z: FILE_ID.DIZ deleted\n"
            "area/four.7z: no FILE_ID.DIZ to delete\n");
  EXPECT_EQ(OthersIn("area/one.zip"), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(TopLevelMember(*ReadAllMembers("area/one.zip"), "FILE_ID.DIZ"), nullptr);
  const Held held = HeldIn7z("area/three.7z");
  EXPECT_EQ(held.descriptions, 0);
  EXPECT_EQ(held.others, std::vector<std::string>{"README.TXT"});
}

TEST_F(BatchChangeTest, EachArchiveThatCannotBeChangedSaysWhyAndTheRestGoOn) {
  TempDir::WriteFile("area/notes.txt", "just text\n");
  TempDir::WriteFile("area/old.lzh", test::LzhArchive({{"A.TXT", "a", 0, 0}}, 1));
  ASSERT_EQ(Shell("cp area/one.zip area/locked.zip && chmod 444 area/locked.zip"), 0);
  // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a run that
  // opened pipe.zip that way would hang the test.
  ASSERT_EQ(Shell("ln -s nowhere.zip area/dangling.zip && mkfifo area/pipe.zip"), 0);
  const std::string locked = TempDir::ReadFile("area/locked.zip");
  // The one archive that can be changed comes last, so its line on standard output shows that the
  // six failures before it did not end the run.
  const BatchRun run = Change(ArchiverOperation::Insert,
                         {"area/missing.zip", "area/notes.txt", "area/old.lzh", "area/locked.zip", "area/dangling.zip",
                          "area/pipe.zip", "area/four.7z"});
  EXPECT_EQ(run.status, kBatchNotAllDone);
  EXPECT_EQ(run.out, "area/four.7z: FILE_ID.DIZ inserted\n");
  EXPECT_EQ(run.err,
            "blurby: area/missing.zip: not changed - no such file\n"
            "blurby: area/notes.txt: not changed - not an archive BLURBY reads\n"
            "blurby: area/old.lzh: not changed - BLURBY changes ZIP, ARJ and 7z archives only\n"
            "blurby: area/locked.zip: not changed - the archive is read-only\n"
            "blurby: area/dangling.zip: not changed - a link to nothing\n"
            "blurby: area/pipe.zip: not changed - not a regular file\n");
  EXPECT_EQ(TempDir::ReadFile("area/locked.zip"), locked);
  // Inserting into a name that does not exist must not create an archive there.
  EXPECT_FALSE(TempDir::Exists("area/missing.zip"));
}

TEST_F(BatchChangeTest, AFileThatCannotBeReadChangesNothing) {
  const std::string before = TempDir::ReadFile("area/one.zip");
  // One name is missing; the other is a directory, which exists but cannot be read as a file.
  for (const std::string file : {"absent.diz", "area"}) {
    const BatchRun run = Change(ArchiverOperation::Insert, {"area/one.zip"}, file);
    EXPECT_EQ(run.status, kBatchNotAllDone);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
  }
  EXPECT_EQ(TempDir::ReadFile("area/one.zip"), before);
}

TEST_F(BatchChangeTest, ASevenZipThat7zzGetsWrongStaysAsItWas) {
  TempDir::MakeDirectory("bin");
  // bin comes first, so its 7zz is found before the real one. SetUp has already built the archives
  // with the real one.
  const std::string path = dir().path() + "/bin:" + std::getenv("PATH");
  test::ScopedEnv onPath("PATH", path);
  const std::string before = TempDir::ReadFile("area/three.7z");
  // Says it did it and did nothing; then writes a broken new archive in its
  // place, as 7zz writes a new one and renames it; then fails.
  for (const std::string script : {"#!/bin/sh\nexit 0\n",
                                   "#!/bin/sh\nfor a; do case $a in */*.7z) printf 'garbage' > \"$a.tmp\" && "
                                   "mv \"$a.tmp\" \"$a\";; esac; done\nexit 0\n",
                                   "#!/bin/sh\necho 'ERROR: no room' >&2\nexit 2\n"}) {
    TempDir::WriteFile("bin/7zz", script);
    TempDir::SetMode("bin/7zz", 0755);
    const BatchRun run = Change(ArchiverOperation::Insert, {"area/three.7z"});
    EXPECT_EQ(run.status, kBatchNotAllDone);
    // rfind from position 0 tests only the start of the text; the reason after the dash differs
    // with each script.
    EXPECT_EQ(run.err.rfind("blurby: area/three.7z: not changed - ", 0), 0u) << run.err;
    EXPECT_EQ(TempDir::ReadFile("area/three.7z"), before);
  }
  // The last script of the loop is still in place, so this shows that Delete runs 7zz too and
  // passes on its error text.
  EXPECT_NE(Change(ArchiverOperation::Delete, {"area/three.7z"}, "").err.find("ERROR: no room"), std::string::npos);
  EXPECT_EQ(TempDir::ReadFile("area/three.7z"), before);
}

TEST_F(BatchChangeTest, A7zDescriptionInSmallLettersIsReplacedNotDoubled) {
  // 7zz stores the name as given, in small letters. Simply adding FILE_ID.DIZ would leave two
  // members, and HeldIn7z would count 2.
  ASSERT_EQ(Shell("7zz a -bd -y area/small.7z file_id.diz README.TXT"), 0);
  const BatchRun run = Change(ArchiverOperation::Insert, {"area/small.7z"});
  EXPECT_EQ(run.status, kBatchAllDone) << run.err;
  const Held held = HeldIn7z("area/small.7z");
  EXPECT_EQ(held.descriptions, 1);
  EXPECT_EQ(held.bytes, kNew);
  // HeldIn7z ignores case, so the exact spelling of the new member is checked in the listing.
  const LibraryListing listing = ListWithLibrary("area/small.7z");
  bool upper = false;
  for (const LibraryMember& member : listing.members) upper = upper || member.name == "FILE_ID.DIZ";
  EXPECT_TRUE(upper);
  EXPECT_EQ(Change(ArchiverOperation::Delete, {"area/small.7z"}, "").out, "area/small.7z: FILE_ID.DIZ deleted\n");
  EXPECT_EQ(HeldIn7z("area/small.7z").descriptions, 0);
}

TEST_F(BatchChangeTest, WhatAKilledRunLeftBesideTheArchivesGoesAtTheNextRun) {
  // A 7zz that takes its time, so that the program is killed while it runs,
  // with its private directory beside the archive.
  TempDir::MakeDirectory("bin");
  // exec turns the shell into sleep itself, so the process list shows "sleep 987", which the pgrep
  // patterns below match from start to end. Change the number in all of them together.
  TempDir::WriteFile("bin/7zz", "#!/bin/sh\nexec sleep 987\n");
  TempDir::SetMode("bin/7zz", 0755);
  const std::string before = TempDir::ReadFile("area/four.7z");
  // The PATH set here holds for this one process, so the later in-process run does not see the
  // slow 7zz. The & lets system return at once, and $! gives the process to kill.
  ASSERT_EQ(std::system(("PATH=\"$PWD/bin:$PATH\" " + std::string(BLURBY_BINARY) +
                         " --insert new.diz area/four.7z </dev/null >/dev/null 2>&1 & echo $! > run.pid")
                            .c_str()),
            0);
  bool inHand = false;
  // Polls for at most 200 x 50 ms = 10 s until both the private directory and the sleeping 7zz are
  // there; a kill before that would leave nothing to clean up.
  for (int i = 0; i < 200 && !inHand; ++i) {
    usleep(50 * 1000);
    inHand = Shell("ls -d area/.blurby-* && pgrep -f '^sleep 987$' >/dev/null") == 0;
  }
  ASSERT_TRUE(inHand) << "the program never reached 7zz";
  // SIGKILL cannot be caught, so the program has no chance to tidy up, and its 7zz child is not
  // killed with it.
  ASSERT_EQ(Shell("kill -KILL $(cat run.pid)"), 0);
  usleep(100 * 1000);
  EXPECT_EQ(TempDir::ReadFile("area/four.7z"), before);
  EXPECT_EQ(Shell("ls -d area/.blurby-*"), 0);  // left by the killed run

  // Works on another archive in the same directory, so the clean-up cannot depend on naming
  // four.7z again.
  const BatchRun run = Change(ArchiverOperation::Delete, {"area/one.zip"}, "");
  EXPECT_EQ(run.status, kBatchAllDone) << run.err;
  // With no match the shell hands ls the pattern itself, and ls fails; nonzero therefore means the
  // directory is gone.
  EXPECT_NE(Shell("ls -d area/.blurby-*"), 0) << "the killed run's directory is still there";
  EXPECT_NE(Shell("pgrep -f '^sleep 987$'"), 0) << "the killed run's 7zz still runs";
  EXPECT_EQ(TempDir::ReadFile("area/four.7z"), before);
}

TEST_F(BatchChangeTest, ASymlinkedArchiveIsChangedAtItsTarget) {
  ASSERT_EQ(Shell("ln -s area/four.7z link.7z && ln -s area/one.zip link.zip"), 0);
  const BatchRun run = Change(ArchiverOperation::Insert, {"link.7z", "link.zip"});
  EXPECT_EQ(run.status, kBatchAllDone) << run.err;
  EXPECT_EQ(HeldIn7z("area/four.7z").bytes, kNew);
  // Renaming a new archive over the link's own name would have turned the link into a regular
  // file.
  EXPECT_EQ(Shell("test -L link.7z && test -L link.zip"), 0);
}

}  // namespace
}  // namespace blurby
