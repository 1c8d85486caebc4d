// The formats the script modes read besides the directory reader's own:
// archives made at test time by the real archivers (7zz, bsdtar, xorriso,
// gcab) or, for RAR 4 and 5, ZOO and PAK, byte by byte and checked with lsar
// and unar as a second reader; listed and read through libarchive or unar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "batch/foreign_listing.h"
#include "batch/foreign_member.h"
#include "batch/rar_bytes.h"
#include "batch/unar_member.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

// 38 bytes, with CR LF line ends so that a reader that converts them fails the byte comparisons.
constexpr std::string_view kDiz = "Hello from the description\r\nline two\r\n";
constexpr std::string_view kReadme = "readme\n";

// Asks the shell, so the answer follows the PATH the process has at that moment, including one set
// by a ScopedEnv.
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The parentheses make the redirections cover a whole "a && b" chain, not just its last command.
// With the null device as input, a tool that asks a question gets end of file and cannot hang the
// test. The result is the raw status of system(), which callers compare with 0.
int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

// Returns standard output byte for byte, so it can be compared with member contents. A command
// that cannot be started gives "", the same as one that prints nothing. There are no parentheses
// here, so the redirections reach only the last command of a chain.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null </dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

struct Made {
  std::string name;         // the archive's file name
  BatchFormat format;
  std::string tool;         // the program that makes it; "" for our own bytes
  std::string command;      // makes `name` from FILE_ID.DIZ and DOCS/README.TXT
};

// Compressed tars all have the format Tar, whatever their compression. Each command writes to the
// file name in its own row, since ExpectBothMembers opens that name afterwards.
const std::vector<Made> kMadeByArchivers = {
    {"area.7z", BatchFormat::SevenZip, "7zz", "7zz a -bd -y area.7z FILE_ID.DIZ DOCS/README.TXT"},
    {"area.tar", BatchFormat::Tar, "bsdtar", "bsdtar -cf area.tar FILE_ID.DIZ DOCS/README.TXT"},
    {"area.tar.gz", BatchFormat::Tar, "bsdtar", "bsdtar -czf area.tar.gz FILE_ID.DIZ DOCS/README.TXT"},
    {"area.tbz2", BatchFormat::Tar, "bsdtar", "bsdtar -cjf area.tbz2 FILE_ID.DIZ DOCS/README.TXT"},
    {"area.tar.xz", BatchFormat::Tar, "bsdtar", "bsdtar -cJf area.tar.xz FILE_ID.DIZ DOCS/README.TXT"},
    {"area.tar.zst", BatchFormat::Tar, "bsdtar", "bsdtar --zstd -cf area.tar.zst FILE_ID.DIZ DOCS/README.TXT"},
    {"area.cpio", BatchFormat::Cpio, "bsdtar", "bsdtar --format=cpio -cf area.cpio FILE_ID.DIZ DOCS/README.TXT"},
    {"newc.cpio", BatchFormat::Cpio, "bsdtar", "bsdtar --format=newc -cf newc.cpio FILE_ID.DIZ DOCS/README.TXT"},
    {"area.iso", BatchFormat::Iso, "xorriso",
     "xorriso -outdev area.iso -map FILE_ID.DIZ /FILE_ID.DIZ -map DOCS/README.TXT /DOCS/README.TXT"},
    {"area.cab", BatchFormat::Cabinet, "gcab", "gcab -c area.cab FILE_ID.DIZ DOCS/README.TXT"},
};

// Puts the two source files in the test's temporary directory, under the relative paths that the
// archiver commands name. The tests use relative paths throughout and so depend on that being the
// working directory.
class ForeignFormatsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::WriteFile("FILE_ID.DIZ", kDiz);
    TempDir::MakeDirectory("DOCS");
    TempDir::WriteFile("DOCS/README.TXT", kReadme);
    // The archivers store the files' modification times, so fixing them here gives the listings a
    // known date to be checked against.
    ASSERT_EQ(Shell("touch -d '1999-12-31 12:00:00' FILE_ID.DIZ DOCS/README.TXT"), 0);
  }

  // Finds the first member whose stored name ends in `tail`, so "README.TXT" matches
  // "DOCS/README.TXT": 15 - 10 = 5, and the comparison starts at offset 5. The size check comes
  // first because the subtraction would wrap around for a shorter name. The result points into
  // `listing`, which has to outlive it, and is null when nothing matches.
  static const ListedMember* Named(const MemberListing& listing, std::string_view tail) {
    for (const ListedMember& member : listing.members) {
      const std::string& name = member.storedName;
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
        return &member;
      }
    }
    return nullptr;
  }

  // The listing has both members with their sizes, and FILE_ID.DIZ reads as
  // its bytes.
  static void ExpectBothMembers(const std::string& archive, BatchFormat format, bool timeOfDay = true) {
    SCOPED_TRACE(archive);
    const MemberListing listing = ListForeignArchive(archive, format);
    ASSERT_EQ(listing.status, ListingStatus::Complete);
    EXPECT_EQ(listing.format, format);
    const ListedMember* diz = Named(listing, "FILE_ID.DIZ");
    const ListedMember* readme = Named(listing, "README.TXT");
    // These have to be ASSERTs, as the lines below dereference both pointers.
    ASSERT_NE(diz, nullptr);
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(diz->storedName, "FILE_ID.DIZ");
    // Only the start of the name is checked, which leaves the separator after DOCS open.
    EXPECT_EQ(readme->storedName.find("DOCS"), 0u) << readme->storedName;
    EXPECT_EQ(diz->size, kDiz.size());
    EXPECT_EQ(readme->size, kReadme.size());
    EXPECT_EQ(diz->kind, MemberKind::File);
    EXPECT_TRUE(diz->time.valid);
    EXPECT_EQ(diz->time.year, 1999);
    EXPECT_EQ(diz->time.month, 12);
    EXPECT_EQ(diz->time.day, 31);
    if (timeOfDay) {
      EXPECT_EQ(diz->time.hour, 12);
    }
    const MemberRead read = ReadForeignMember(archive, format, *diz, 64 * 1024, {});
    EXPECT_EQ(read.failure, MemberFailure::None) << read.detail;
    EXPECT_EQ(read.bytes, kDiz);
    const MemberRead other = ReadForeignMember(archive, format, *readme, 64 * 1024, {});
    EXPECT_EQ(other.bytes, kReadme);
  }
};

TEST_F(ForeignFormatsTest, ArchivesOfTheRealArchiversListAndRead) {
  // The times are the user's local ones; UTC keeps the expected hour fixed.
  test::ScopedEnv zone("TZ", "UTC");
  // Changing TZ in the environment is not enough: tzset makes the C library read it again before
  // times are converted.
  tzset();
  for (const Made& made : kMadeByArchivers) {
    if (!HaveTool(made.tool)) {
      // A missing archiver fails the test but does not end it, so the remaining formats are still
      // checked.
      ADD_FAILURE() << made.tool << " is not installed (tools/install-deps.sh installs it)";
      continue;
    }
    ASSERT_EQ(Shell(made.command), 0) << made.command;
    ExpectBothMembers(made.name, made.format);
  }
  tzset();
}

TEST_F(ForeignFormatsTest, RarFourAndFiveOfStoredMembersListAndRead) {
  test::ScopedEnv zone("TZ", "UTC");
  tzset();
  // 946641600 is 1999-12-31 12:00:00 UTC, the same moment as the DOS date and time beside it. Each
  // member carries both forms because RAR 4 headers hold DOS times and RAR 5 can hold Unix times.
  // If one form is changed, the other must follow.
  const std::vector<test::RarMember> members = {
      {"FILE_ID.DIZ", std::string(kDiz), 946641600, test::DosDate(1999, 12, 31), test::DosTime(12, 0, 0)},
      {"DOCS/README.TXT", std::string(kReadme), 946641600, test::DosDate(1999, 12, 31), test::DosTime(12, 0, 0)},
  };
  TempDir::MakeDirectory("four");
  TempDir::MakeDirectory("five");
  TempDir::WriteFile("four/area.rar", test::Rar4Archive(members));
  TempDir::WriteFile("five/area.rar", test::Rar5Archive(members));
  for (const std::string archive : {"four/area.rar", "five/area.rar"}) {
    // A second reader agrees that the bytes are a sound RAR archive.
    if (HaveTool("lsar")) {
      const std::string tested = Output("lsar -t " + archive);
      // lsar -t tests every member against its checksum, so "2 passed" also covers the checksums
      // in the handmade headers.
      EXPECT_NE(tested.find("2 passed, 0 failed"), std::string::npos) << tested;
      // "-o -" makes unar write the member to standard output, where Output can collect it.
      EXPECT_EQ(Output("unar -o - " + archive + " FILE_ID.DIZ"), kDiz);
    }
    ExpectBothMembers(archive, BatchFormat::Rar);
  }
  tzset();
}

// ReadForeignMember gets the member's position among those the directory reader lists, while unar
// wants its own index. In the ZOO archive the deleted OLD.DIZ takes unar's index 0, so position 0
// has to become 1. In the PAK archive the two numbers agree.
TEST_F(ForeignFormatsTest, ZooAndPakMembersComeFromUnarAtTheRightIndex) {
  if (!HaveTool("unar") || !HaveTool("lsar")) GTEST_SKIP() << "unar is not installed";
  const std::uint16_t date = test::DosDate(1999, 12, 31);
  const std::uint16_t time = test::DosTime(12, 0, 0);
  // A deleted entry first: lsar counts it, the directory reader does not.
  std::vector<test::PlainMember> members = {
      {"OLD.DIZ", "deleted text\r\n", date, time, 0, true},
      {"FILE_ID.DIZ", std::string(kDiz), date, time},
      {"README.TXT", std::string(kReadme), date, time},
  };
  TempDir::WriteFile("area.zoo", test::ZooArchive(members));
  // Only the ZOO archive is to hold the deleted entry, so it goes after area.zoo is written and
  // before area.pak is.
  members.erase(members.begin());
  TempDir::WriteFile("area.pak", test::ArcArchive(members));
  // Three passes show that lsar counts the deleted entry, the condition the index checks below
  // rely on.
  EXPECT_NE(Output("lsar -t area.zoo").find("3 passed, 0 failed"), std::string::npos);

  // Only the first element spells out std::pair; the type of the list is deduced from it and the
  // second element is converted to it.
  for (const auto& [archive, format] : {std::pair{"area.zoo", BatchFormat::Zoo}, {"area.pak", BatchFormat::Pak}}) {
    SCOPED_TRACE(archive);
    // The member is filled in by hand, as the directory reader would give it, and does not come
    // from ListForeignArchive.
    ListedMember diz;
    diz.index = 0;  // the first member the directory reader lists
    diz.storedName = "FILE_ID.DIZ";
    diz.size = kDiz.size();
    MemberRead read = ReadForeignMember(archive, format, diz, 64 * 1024, {});
    EXPECT_EQ(read.failure, MemberFailure::None) << read.detail;
    EXPECT_EQ(read.bytes, kDiz);
    // The copy keeps the stored name FILE_ID.DIZ, yet README.TXT's bytes are expected: the index
    // chooses the member, not the name.
    ListedMember readme = diz;
    readme.index = 1;
    readme.size = kReadme.size();
    read = ReadForeignMember(archive, format, readme, 64 * 1024, {});
    EXPECT_EQ(read.bytes, kReadme);
    // A directory that says another size than unar gives is no success.
    readme.size = 99;
    EXPECT_EQ(ReadForeignMember(archive, format, readme, 64 * 1024, {}).failure, MemberFailure::Damaged);
    // Index 7 is past the end of both archives, and that too is reported as Damaged.
    readme.index = 7;
    EXPECT_EQ(ReadForeignMember(archive, format, readme, 64 * 1024, {}).failure, MemberFailure::Damaged);
  }
}

TEST_F(ForeignFormatsTest, MembersThatCannotBeReadSayWhy) {
  ASSERT_TRUE(HaveTool("bsdtar"));
  // 70000 bytes is over the 65536 limit that the reads below pass.
  TempDir::WriteFile("big.bin", std::string(70000, 'b'));
  ASSERT_EQ(Shell("ln -s FILE_ID.DIZ link.diz && bsdtar -cf odd.tar big.bin DOCS link.diz"), 0);
  const MemberListing listing = ListForeignArchive("odd.tar", BatchFormat::Tar);
  ASSERT_EQ(listing.status, ListingStatus::Complete);
  const ListedMember* big = Named(listing, "big.bin");
  // The slash matters to the suffix match: "DOCS/README.TXT" does not end in "DOCS/", so only the
  // folder's own entry can be found.
  const ListedMember* folder = Named(listing, "DOCS/");
  const ListedMember* link = Named(listing, "link.diz");
  ASSERT_TRUE(big && folder && link);
  EXPECT_EQ(folder->kind, MemberKind::Directory);
  EXPECT_EQ(link->kind, MemberKind::Other);

  const MemberRead tooLarge = ReadForeignMember("odd.tar", BatchFormat::Tar, *big, 64 * 1024, {});
  EXPECT_EQ(tooLarge.failure, MemberFailure::TooLarge);
  // The one byte past the limit, 65537 in all, is what tells a member that is too large from one
  // that fits exactly, such as edge.bin below.
  EXPECT_EQ(tooLarge.bytes.size(), 64u * 1024 + 1);  // no more than one past the limit
  EXPECT_EQ(ReadForeignMember("odd.tar", BatchFormat::Tar, *folder, 64 * 1024, {}).failure, MemberFailure::NotRegular);
  EXPECT_EQ(ReadForeignMember("odd.tar", BatchFormat::Tar, *link, 64 * 1024, {}).failure, MemberFailure::NotRegular);
  // A member of exactly the limit is read whole.
  TempDir::WriteFile("edge.bin", std::string(64 * 1024, 'e'));
  ASSERT_EQ(Shell("bsdtar -cf edge.tar edge.bin"), 0);
  const MemberListing edge = ListForeignArchive("edge.tar", BatchFormat::Tar);
  ASSERT_EQ(edge.members.size(), 1u);
  const MemberRead whole = ReadForeignMember("edge.tar", BatchFormat::Tar, edge.members[0], 64 * 1024, {});
  EXPECT_EQ(whole.failure, MemberFailure::None);
  EXPECT_EQ(whole.bytes.size(), 64u * 1024);
}

TEST_F(ForeignFormatsTest, EncryptedMembersAndDirectoriesAreReportedAsSuch) {
  ASSERT_TRUE(HaveTool("7zz"));
  // With -p alone 7zz encrypts the data but not the names, so the listing is complete and only the
  // read fails.
  ASSERT_EQ(Shell("7zz a -bd -y -pSECRET locked.7z FILE_ID.DIZ"), 0);
  const MemberListing listing = ListForeignArchive("locked.7z", BatchFormat::SevenZip);
  ASSERT_EQ(listing.status, ListingStatus::Complete);
  ASSERT_EQ(listing.members.size(), 1u);
  EXPECT_EQ(ReadForeignMember("locked.7z", BatchFormat::SevenZip, listing.members[0], 64 * 1024, {}).failure,
            MemberFailure::Encrypted);
  // Encrypted names too: nothing can be listed, and nothing hangs asking.
  ASSERT_EQ(Shell("7zz a -bd -y -pSECRET -mhe=on sealed.7z FILE_ID.DIZ"), 0);
  const MemberListing sealed = ListForeignArchive("sealed.7z", BatchFormat::SevenZip);
  EXPECT_EQ(sealed.status, ListingStatus::Unreadable);
  EXPECT_TRUE(sealed.members.empty());

  // The last field marks the member as encrypted in its header, which the listing has to pass on
  // in `encrypted`.
  TempDir::WriteFile("flagged.rar", test::Rar4Archive({{"FILE_ID.DIZ", std::string(kDiz), 0, 0, 0, true}}));
  const MemberListing flagged = ListForeignArchive("flagged.rar", BatchFormat::Rar);
  ASSERT_FALSE(flagged.members.empty());
  EXPECT_TRUE(flagged.members[0].encrypted);
  EXPECT_EQ(ReadForeignMember("flagged.rar", BatchFormat::Rar, flagged.members[0], 64 * 1024, {}).failure,
            MemberFailure::Encrypted);
}

TEST_F(ForeignFormatsTest, DamagedMissingAndForeignFilesAreToldApart) {
  ASSERT_TRUE(HaveTool("bsdtar"));
  TempDir::WriteFile("big.bin", std::string(300000, 'x'));
  ASSERT_EQ(Shell("bsdtar -cf whole.tar FILE_ID.DIZ big.bin DOCS/README.TXT"), 0);
  // Cut inside big.bin's data: the first member listed, then the damage.
  const std::string whole = TempDir::ReadFile("whole.tar");
  // FILE_ID.DIZ needs only a 512-byte header and one 512-byte data block, so byte 100000 falls
  // well inside the 300000 bytes of big.bin.
  TempDir::WriteFile("cut.tar", whole.substr(0, 100000));
  const MemberListing cut = ListForeignArchive("cut.tar", BatchFormat::Tar);
  EXPECT_EQ(cut.status, ListingStatus::Damaged);
  // A lower bound, since big.bin may be listed too: its header lies before the cut.
  ASSERT_GE(cut.members.size(), 1u);
  EXPECT_EQ(cut.members[0].storedName, "FILE_ID.DIZ");

  TempDir::WriteFile("words.7z", "these are not the bytes of an archive\n");
  // A file that opens but holds something else is NotAnArchive. One that cannot be opened is
  // Unreadable and keeps the errno value, so a caller can say why.
  EXPECT_EQ(ListForeignArchive("words.7z", BatchFormat::SevenZip).status, ListingStatus::NotAnArchive);
  const MemberListing missing = ListForeignArchive("missing.7z", BatchFormat::SevenZip);
  EXPECT_EQ(missing.status, ListingStatus::Unreadable);
  EXPECT_EQ(missing.error, ENOENT);

  // A gzip stream that holds no tar is no archive either.
  ASSERT_EQ(Shell("gzip -c FILE_ID.DIZ > plain.tar.gz"), 0);
  // The gzip layer itself is sound here, so the failure has to come from the contents. Which
  // status it gets is left open.
  EXPECT_NE(ListForeignArchive("plain.tar.gz", BatchFormat::Tar).status, ListingStatus::Complete);
}

TEST_F(ForeignFormatsTest, NamesThatAreNotUtf8AreDecodedAndMarked) {
  ASSERT_TRUE(HaveTool("bsdtar"));
  TempDir::WriteFile("caf\x82.txt", "x");  // code page 437's é
  TempDir::WriteFile("caf\xC3\xA9.txt", "y");  // UTF-8's é
  // In the C locale bsdtar treats names as plain bytes, so the invalid UTF-8 name is stored
  // unchanged.
  ASSERT_EQ(Shell("LC_ALL=C bsdtar -cf names.tar caf*.txt"), 0);
  const MemberListing listing = ListForeignArchive("names.tar", BatchFormat::Tar);
  ASSERT_EQ(listing.members.size(), 2u);
  // The loop tells the members apart by their stored bytes and so does not depend on their order.
  // Both names display alike, because byte 82 is é in code page 437, but only the decoded one is
  // marked lossy.
  for (const ListedMember& member : listing.members) {
    if (member.storedName == "caf\xC3\xA9.txt") {
      EXPECT_EQ(member.displayName, "caf\xC3\xA9.txt");
      EXPECT_FALSE(member.nameLossy);
    } else {
      EXPECT_EQ(member.storedName, "caf\x82.txt");
      EXPECT_EQ(member.displayName, "caf\xC3\xA9.txt");
      EXPECT_TRUE(member.nameLossy);
    }
  }
}

TEST_F(ForeignFormatsTest, UnarWorksInADirectoryOfItsOwnInsideTheScratchAndLeavesNothing) {
  if (!HaveTool("unar") || !HaveTool("lsar")) GTEST_SKIP() << "unar is not installed";
  TempDir::WriteFile("area.zoo", test::ZooArchive({{"FILE_ID.DIZ", std::string(kDiz), 0, 0}}));
  TempDir::MakeDirectory("scratch");
  ListedMember diz;
  diz.storedName = "FILE_ID.DIZ";
  diz.size = kDiz.size();
  const MemberRead read = ReadForeignMember("area.zoo", BatchFormat::Zoo, diz, 64 * 1024, dir().path() + "/scratch");
  EXPECT_EQ(read.bytes, kDiz);
  // -A also shows names that start with a dot, so a hidden leftover would be noticed.
  EXPECT_EQ(Output("ls -A scratch"), "");
  // The archive's directory is not written either.
  EXPECT_EQ(Output("LC_ALL=C ls -A"), "DOCS\nFILE_ID.DIZ\narea.zoo\nscratch\n");
}

TEST(UnarIndexTest, TheOrdinalSkipsDeletedEntriesAndNamesAreNoFields) {
  // Each entry holds a trap for a plain text search: a name that contains "XADIndex": 9, a nested
  // object with an index of its own, and a name with closing brackets.
  const std::string json = R"({
  "lsarFormatVersion": 2,
  "lsarContents": [
    { "XADFileName": "GONE \"XADIndex\": 9", "ZooIsDeleted": 1, "XADIndex": 0 },
    { "XADFileName": "A", "ZooIsDeleted": 0, "XADIndex": 1 },
    { "XADFileName": "B", "XADIndex": 2, "Nested": { "XADIndex": 5 } },
    { "XADFileName": "C ]}", "XADIndex": 3 }
  ],
  "lsarEncoding": "US-ASCII"
})";
  // Position 0 gives index 1 because entry 0 is deleted. A ZooIsDeleted of 0 and a missing one
  // both count as present.
  EXPECT_EQ(UnarIndexOf(json, 0), 1);
  EXPECT_EQ(UnarIndexOf(json, 1), 2);
  EXPECT_EQ(UnarIndexOf(json, 2), 3);
  // Three entries are left after the deleted one, so position 3 does not exist. Empty and cut-off
  // JSON give the same -1.
  EXPECT_EQ(UnarIndexOf(json, 3), -1);
  EXPECT_EQ(UnarIndexOf("", 0), -1);
  EXPECT_EQ(UnarIndexOf(R"({"lsarContents": [ { "XADIndex": )", 0), -1);
}

// An unar that lies, or that never stops writing, is caught by the byte
// count and the limit; it is a fake in a private bin directory first on PATH.
TEST_F(ForeignFormatsTest, AnUnarThatLiesOrFloodsIsNoSuccess) {
  if (!HaveTool("lsar")) GTEST_SKIP() << "lsar is not installed";
  TempDir::WriteFile("area.zoo", test::ZooArchive({{"FILE_ID.DIZ", std::string(kDiz), 0, 0}}));
  TempDir::MakeDirectory("bin");
  const std::string lsar = Output("command -v lsar");
  // The real lsar is linked into bin so that it is still found at the end, when PATH holds nothing
  // but bin. Output keeps the newline that ends the path, so it is cut off first.
  ASSERT_EQ(Shell("ln -s " + lsar.substr(0, lsar.find('\n')) + " bin/lsar"), 0);
  // The old PATH stays behind bin, as the fake scripts still need programs such as yes and cat.
  const std::string path = dir().path() + "/bin:" + std::getenv("PATH");
  test::ScopedEnv onPath("PATH", path);
  ListedMember diz;
  diz.storedName = "FILE_ID.DIZ";
  diz.size = kDiz.size();

  // Writes 5 bytes where the directory says 38, and exits with success: only the byte count can
  // give it away.
  TempDir::WriteFile("bin/unar", "#!/bin/sh\nprintf 'short'\n");
  TempDir::SetMode("bin/unar", 0755);
  EXPECT_EQ(ReadForeignMember("area.zoo", BatchFormat::Zoo, diz, 64 * 1024, {}).failure, MemberFailure::Damaged);

  TempDir::WriteFile("bin/unar", "#!/bin/sh\nexec yes\n");
  // yes never ends by itself, so this returns only if the reader stops at its limit. The result is
  // Damaged and not TooLarge, because the listed size of 38 was well within it.
  const MemberRead flood = ReadForeignMember("area.zoo", BatchFormat::Zoo, diz, 64 * 1024, {});
  EXPECT_EQ(flood.failure, MemberFailure::Damaged);
  EXPECT_LE(flood.bytes.size(), 64u * 1024 + 1);

  // It reads its standard input: the null device ends it at once.
  TempDir::WriteFile("bin/unar", "#!/bin/sh\ncat\n");
  EXPECT_EQ(ReadForeignMember("area.zoo", BatchFormat::Zoo, diz, 64 * 1024, {}).failure, MemberFailure::Damaged);

  // This has to come before PATH is narrowed, or the shell would no longer find rm.
  Shell("rm bin/unar");
  test::ScopedEnv only("PATH", dir().path() + "/bin");
  // lsar is still there but unar is not, and that is NoReader: a missing program is kept apart
  // from a damaged archive.
  EXPECT_EQ(ReadForeignMember("area.zoo", BatchFormat::Zoo, diz, 64 * 1024, {}).failure, MemberFailure::NoReader);
}

}  // namespace
}  // namespace blurby
