/*
 * Exercises DOS-style file calls on a real temporary directory: opening, reading, seeking,
 * deleting and searching by names whose case need not match, with failures reported as DOS error
 * codes. Names are resolved to a spelling on disk first, then access, sharing and file type decide
 * whether a handle is given out; a handle stays taken until CloseFileHandle frees it. The tests
 * create files through TempDir and compare the results with what they wrote. A final test checks
 * the mapping from errno to DOS codes by itself.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "support/temp_dir.h"

namespace blurby::platform {
namespace {

using test::TempDir;
using DosFilesTest = test::TempDirTest;

// A read shorter than the chunk marks the end of the file. Six bytes take one read; fourteen take
// three, the last of them giving 0 bytes. The small chunk makes even short texts span several
// calls.
std::string ReadAll(int handle) {
  std::string text;
  char chunk[7];
  for (;;) {
    const ReadResult r = ReadFileHandle(handle, chunk, sizeof chunk);
    EXPECT_EQ(r.error, 0);
    text.append(chunk, r.bytes);
    if (r.bytes < sizeof chunk) return text;
  }
}

std::string OpenAndRead(const std::string& name) {
  const OpenResult opened = OpenFileHandle(name, 0, 0);
  // Failure is returned as text, so a failed comparison shows the DOS code in place of the
  // content.
  if (opened.error != 0) return "error " + std::to_string(opened.error);
  std::string text = ReadAll(opened.handle);
  CloseFileHandle(opened.handle);
  return text;
}

TEST_F(DosFilesTest, NamesResolveIgnoringCaseAndTheExactSpellingWins) {
  TempDir::WriteFile("readme.txt", "lower");
  EXPECT_EQ(OpenAndRead("README.TXT"), "lower");
  EXPECT_EQ(OpenAndRead("ReadMe.Txt"), "lower");

  // Needs a file system that keeps names apart by case: from here on three files exist whose names
  // differ in nothing else.
  TempDir::WriteFile("README.TXT", "upper");
  TempDir::WriteFile("Readme.txt", "mixed");
  EXPECT_EQ(OpenAndRead("README.TXT"), "upper");
  EXPECT_EQ(OpenAndRead("readme.txt"), "lower");
  EXPECT_EQ(OpenAndRead("Readme.txt"), "mixed");
  // No exact spelling: the first variant in byte order, every time.
  EXPECT_EQ(OpenAndRead("readme.TXT"), "upper");
  // Capitals come before small letters in byte order, so README.TXT precedes Readme.txt, which
  // precedes readme.txt. The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(ResolveFileName("readme.TXT").path, "README.TXT");
}

TEST_F(DosFilesTest, DirectoryPartsResolveIgnoringCaseToo) {
  TempDir::MakeDirectory("Docs");
  TempDir::WriteFile("Docs/File_Id.Diz", "inside");
  EXPECT_EQ(OpenAndRead("DOCS/FILE_ID.DIZ"), "inside");
  EXPECT_EQ(OpenAndRead("./docs/file_id.diz"), "inside");
  EXPECT_EQ(ResolveFileName("DOCS/FILE_ID.DIZ").path, "Docs/File_Id.Diz");
}

TEST_F(DosFilesTest, OpenFailuresGiveDosCodes) {
  TempDir::WriteFile("plain.txt", "x");
  TempDir::MakeDirectory("sub");
  struct Case {
    const char* name;
    int access;
    int share;
    int error;
  };
  // A missing last part is "file not found", while a missing directory, or a plain file where a
  // directory is needed, is "path not found". Access runs from 0 to 2 and sharing from 0 to 4, so
  // 3, -1 and 5 lie just outside.
  const Case cases[] = {
      {"missing.txt", 0, 0, dos::kFileNotFound},
      {"nodir/missing.txt", 0, 0, dos::kPathNotFound},
      {"plain.txt/x", 0, 0, dos::kPathNotFound},
      {"", 0, 0, dos::kFileNotFound},
      {"sub", 0, 0, dos::kAccessDenied},  // a directory never opens
      {"plain.txt", 3, 0, dos::kInvalidAccess},
      {"plain.txt", 0, 5, dos::kInvalidAccess},
      {"plain.txt", -1, 0, dos::kInvalidAccess},
  };
  for (const Case& c : cases) {
    const OpenResult opened = OpenFileHandle(c.name, c.access, c.share);
    EXPECT_EQ(opened.error, c.error) << c.name;
    EXPECT_EQ(opened.handle, 0) << c.name;
  }
}

// The tests run as root here; read-only must hold all the same.
TEST_F(DosFilesTest, ReadOnlyFilesRefuseWritingAndDeletingEvenForRoot) {
  TempDir::WriteFile("locked.txt", "keep");
  TempDir::SetMode("locked.txt", 0444);
  // Access 1 writes and 2 reads and writes. The kernel lets root open a 0444 file for writing, so
  // the refusal has to come from a look at the file's mode.
  for (int access : {1, 2}) {
    const OpenResult opened = OpenFileHandle("LOCKED.TXT", access, 0);
    EXPECT_EQ(opened.error, dos::kAccessDenied) << "access " << access;
  }
  const OpenResult reading = OpenFileHandle("LOCKED.TXT", 0, 0);
  EXPECT_EQ(reading.error, 0);
  CloseFileHandle(reading.handle);

  // Unix decides about deleting by the directory's permissions, not the file's, so this refusal
  // too needs a check of its own.
  EXPECT_EQ(RemoveFile("LOCKED.TXT"), dos::kAccessDenied);
  EXPECT_TRUE(TempDir::Exists("locked.txt"));
  EXPECT_EQ(GetFileAttributes("locked.txt").attributes & attr::kReadOnly, attr::kReadOnly);
}

TEST_F(DosFilesTest, PipesAreRefusedInsteadOfBlocking) {
  // A blocking open of a pipe waits for the other end, and nothing here opens one: without the
  // refusal the test would hang instead of failing.
  ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
  EXPECT_EQ(OpenFileHandle("pipe.txt", 0, 0).error, dos::kAccessDenied);
  EXPECT_EQ(OpenFileHandle("pipe.txt", 1, 0).error, dos::kAccessDenied);
}

TEST_F(DosFilesTest, RemoveFileDeletesTheCaseVariantAndRefusesDirectories) {
  TempDir::WriteFile("file_id.diz", "x");
  TempDir::MakeDirectory("FILE.DIR");
  EXPECT_EQ(RemoveFile("FILE_ID.DIZ"), 0);
  EXPECT_FALSE(TempDir::Exists("file_id.diz"));
  // The same call again proves that the file is gone and that no other spelling is left to match.
  EXPECT_EQ(RemoveFile("FILE_ID.DIZ"), dos::kFileNotFound);
  // The directory is found under its other spelling, so the answer is "access denied" and not
  // "file not found".
  EXPECT_EQ(RemoveFile("file.dir"), dos::kAccessDenied);
  EXPECT_EQ(RemoveFile("nodir/x"), dos::kPathNotFound);
}

TEST_F(DosFilesTest, HandlesStartAboveTheStandardOnesAndRunOut) {
  TempDir::WriteFile("a.txt", "x");
  std::vector<int> handles;
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    const OpenResult opened = OpenFileHandle("a.txt", 0, 0);
    ASSERT_EQ(opened.error, 0);
    EXPECT_GE(opened.handle, kFirstFileHandle);
    handles.push_back(opened.handle);
  }
  // All kMaxOpenFiles handles are in use, although they name the same file; the limit counts
  // handles, not files.
  EXPECT_EQ(OpenFileHandle("a.txt", 0, 0).error, dos::kTooManyOpenFiles);
  // Frees one from the middle, so that taking the next number in sequence and reusing the free one
  // give different results.
  EXPECT_EQ(CloseFileHandle(handles[3]), 0);
  const OpenResult again = OpenFileHandle("a.txt", 0, 0);
  EXPECT_EQ(again.error, 0);
  EXPECT_EQ(again.handle, handles[3]);  // the lowest free handle is reused
  EXPECT_EQ(CloseFileHandle(handles[3]), 0);
  // A closed handle is refused at once, as is 2, one of the standard handles that lie below
  // kFirstFileHandle.
  EXPECT_EQ(CloseFileHandle(handles[3]), dos::kInvalidHandle);
  EXPECT_EQ(CloseFileHandle(2), dos::kInvalidHandle);
}

TEST_F(DosFilesTest, SharingModesHoldAmongTheProgramsOwnHandles) {
  TempDir::WriteFile("arc.zip", "x");
  struct Case {
    int firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  // Sharing is 0 for compatibility, 1 deny all, 2 deny write, 3 deny read and 4 deny none. Both
  // directions count: the second open's access must be allowed by the first's sharing, and the
  // first's access by the second's. In {0, 4, 0, 1} the first handle denies nothing but is
  // reading, which the second's deny-all forbids, so the second fails.
  const Case cases[] = {
      {0, 2, 0, 2, true},   // two readers that deny writing
      {0, 2, 2, 4, false},  // a writer while writing is denied
      {0, 4, 2, 2, true},   // a writer that denies writing, beside a reader
      {0, 1, 0, 4, false},  // deny all
      {0, 3, 1, 4, true},   // deny read lets a writer in
      {0, 3, 0, 4, false},
      {0, 0, 2, 0, true},   // compatibility mode shares freely
      {0, 4, 0, 1, false},  // a deny-all open while another handle reads
  };
  for (const Case& c : cases) {
    const OpenResult first = OpenFileHandle("arc.zip", c.firstAccess, c.firstShare);
    ASSERT_EQ(first.error, 0);
    // Opened under another spelling, so a conflict has to be found by the file meant and not by
    // the name given.
    const OpenResult second = OpenFileHandle("ARC.ZIP", c.secondAccess, c.secondShare);
    EXPECT_EQ(second.error == 0, c.secondOpens)
        << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    if (second.error != 0) {
      EXPECT_EQ(second.error, dos::kSharingViolation);
    } else {
      CloseFileHandle(second.handle);
    }
    // Closed before the next case, which would otherwise also be judged against this handle's
    // sharing mode.
    CloseFileHandle(first.handle);
  }
}

// Reads are buffered; every result must be what plain reads at the same
// positions give.
TEST_F(DosFilesTest, BufferedReadsMatchTheFileAtEveryPosition) {
  // The fixed seed makes each run take the same steps, so a step number in a failure message can
  // be reproduced.
  std::mt19937 random(7);
  std::string content(300 * 1024, '\0');
  for (char& c : content) c = static_cast<char>(random());
  TempDir::WriteFile("big.bin", content);
  const OpenResult opened = OpenFileHandle("big.bin", 0, 2);
  ASSERT_EQ(opened.error, 0);
  std::uint64_t position = 0;
  std::string buffer;
  for (int step = 0; step < 3000; ++step) {
    // Two kinds in ten seek first, up to 100 bytes past the end; one in ten reads 60,000 to
    // 140,000 bytes and the rest at most 300, down to none. Steps without a seek continue where
    // the last read stopped.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 2) {
      position = std::uniform_int_distribution<std::uint64_t>(0, content.size() + 100)(random);
      ASSERT_EQ(SeekFileHandle(opened.handle, position), 0);
    }
    const std::size_t count = kind == 9 ? std::uniform_int_distribution<std::size_t>(60000, 140000)(random)
                                        : std::uniform_int_distribution<std::size_t>(0, 300)(random);
    // The filler makes it visible below whether a short read touched bytes beyond the count it
    // reports.
    buffer.assign(count, '#');
    const ReadResult r = ReadFileHandle(opened.handle, buffer.data(), count);
    ASSERT_EQ(r.error, 0);
    // A position past the end is caught first, because the unsigned subtraction would wrap to a
    // huge number. With 307,200 bytes in the file, a read of 300 at 307,000 has 200 available and
    // must return 200.
    const std::size_t available = position >= content.size() ? 0 : content.size() - position;
    const std::size_t expected = std::min(count, available);
    ASSERT_EQ(r.bytes, expected) << "step " << step;
    if (expected > 0) {
      ASSERT_EQ(buffer.compare(0, expected, content, position, expected), 0) << "step " << step;
    }
    ASSERT_EQ(buffer.find_first_not_of('#', expected), std::string::npos) << "undelivered bytes changed";
    // Moves by the bytes delivered, not by those asked for, so a read at or past the end leaves
    // the position where it was.
    position += expected;
    ASSERT_EQ(FileHandlePosition(opened.handle).offset, position);
  }
  CloseFileHandle(opened.handle);
}

TEST_F(DosFilesTest, WriteOnlyHandlesCannotRead) {
  TempDir::WriteFile("w.txt", "abc");
  const OpenResult opened = OpenFileHandle("w.txt", 1, 0);
  ASSERT_EQ(opened.error, 0);
  char c;
  EXPECT_EQ(ReadFileHandle(opened.handle, &c, 1).error, dos::kAccessDenied);
  EXPECT_EQ(ReadFileHandle(999, &c, 1).error, dos::kInvalidHandle);
  CloseFileHandle(opened.handle);
}

// Collects the names a search finds; the set makes the order of the directory irrelevant.
// firstError receives what First returned, also when that is 0. A search that has begun must end
// with kNoMoreFiles, so another error on the way fails the test.
std::set<std::string> Search(const std::string& pattern, std::uint8_t mask, int* firstError = nullptr) {
  std::set<std::string> names;
  FileSearch search;
  int step = search.First(pattern, mask);
  if (firstError != nullptr) *firstError = step;
  if (step != 0) return names;
  while (step == 0) {
    names.insert(search.Found().name);
    step = search.Next();
  }
  EXPECT_EQ(step, dos::kNoMoreFiles);
  return names;
}

TEST_F(DosFilesTest, SearchFindsFilesHiddenOnesOnlyByMaskAndNeverPipes) {
  TempDir::WriteFile("a.zip", "");
  TempDir::WriteFile("B.ZIP", "");
  TempDir::WriteFile(".hidden.zip", "");
  TempDir::WriteFile("ro.zip", "");
  TempDir::SetMode("ro.zip", 0444);
  TempDir::WriteFile("other.arj", "");
  TempDir::MakeDirectory("dir.zip");
  ASSERT_EQ(mkfifo("fifo.zip", 0644), 0);
  // A link to a file is listed like a file, while one that leads nowhere appears in none of the
  // expected sets, and neither does the pipe.
  ASSERT_EQ(symlink("a.zip", "link.zip"), 0);
  ASSERT_EQ(symlink("nothing", "dangling.zip"), 0);

  using Names = std::set<std::string>;
  // A leading dot counts as hidden, so .hidden.zip needs the mask; the read-only ro.zip is listed
  // even with mask 0. kDirectory adds dir.zip to the plain files instead of selecting directories
  // alone, and kAllFiles leaves directories out.
  EXPECT_EQ(Search("*.ZIP", kAllFiles), (Names{"a.zip", "B.ZIP", ".hidden.zip", "ro.zip", "link.zip"}));
  EXPECT_EQ(Search("*.ZIP", 0), (Names{"a.zip", "B.ZIP", "ro.zip", "link.zip"}));
  EXPECT_EQ(Search("*.ZIP", attr::kDirectory), (Names{"a.zip", "B.ZIP", "ro.zip", "link.zip", "dir.zip"}));
  int firstError = 0;
  EXPECT_TRUE(Search("*.LZH", kAllFiles, &firstError).empty());
  // Finding nothing is "no more files" from the very first call, which tells it apart from a
  // directory that does not exist.
  EXPECT_EQ(firstError, dos::kNoMoreFiles);
  EXPECT_TRUE(Search("nodir/*.ZIP", kAllFiles, &firstError).empty());
  EXPECT_EQ(firstError, dos::kPathNotFound);
}

TEST_F(DosFilesTest, SearchReportsAttributesAndSearchesNamedDirectories) {
  TempDir::MakeDirectory("Sub");
  TempDir::WriteFile("Sub/ro.txt", "12345");
  TempDir::SetMode("Sub/ro.txt", 0444);
  FileSearch search;
  ASSERT_EQ(search.First("SUB/*.TXT", kAllFiles), 0);
  // The name found comes without the directory part, so a caller must put the two together to open
  // the file.
  EXPECT_EQ(search.Found().name, "ro.txt");
  EXPECT_EQ(search.Found().attributes, attr::kReadOnly | attr::kArchive);
  EXPECT_EQ(search.Found().size, 5u);
  EXPECT_EQ(search.Next(), dos::kNoMoreFiles);
  // Asked again after the end, the search repeats its answer and does not start over.
  EXPECT_EQ(search.Next(), dos::kNoMoreFiles);
}

TEST(DosErrorTest, ErrnoValuesMapToDosCodes) {
  struct Case {
    int err;
    FileCall call;
    int code;
  };
  // The call matters as well as the errno: EIO gives 30 for a read, 29 for a write and 31
  // otherwise. EOVERFLOW on a read also ends up as 31.
  const Case cases[] = {
      {ENOENT, FileCall::Open, 2},  {ENOTDIR, FileCall::Open, 3}, {EMFILE, FileCall::Open, 4},
      {ENFILE, FileCall::Open, 4},  {EACCES, FileCall::Open, 5},  {EPERM, FileCall::Other, 5},
      {EBADF, FileCall::Read, 6},   {EROFS, FileCall::Open, 19},  {ENXIO, FileCall::Open, 21},
      {EIO, FileCall::Read, 30},    {EIO, FileCall::Write, 29},   {EIO, FileCall::Other, 31},
      {EOVERFLOW, FileCall::Read, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err, c.call), c.code) << c.err;
  // Callers take 0 for success, so no errno in this range, known to the mapping or not, may turn
  // into 0.
  for (int err = 1; err < 140; ++err) EXPECT_NE(DosErrorFromErrno(err, FileCall::Other), 0) << err;
}

}  // namespace
}  // namespace blurby::platform
