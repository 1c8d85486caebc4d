// Archives of more than 2 and 4 GiB, written with holes so that they cost a
// few kilobytes of disk: member sizes of 2 to 4 GiB are unsigned, Zip64 sizes
// are read, and a FILE_ID.DIZ that lies far into the file is still found.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/list_command.h"
#include "shell/entry_table.h"
#include "shell/find_description.h"
#include "shell/program_reader.h"
#include "support/archive_workspace.h"
#include "viewer/archive_contents.h"

namespace blurby::test {
namespace {

// Builds archives as lists of offset and bytes, writes them to disk and checks that three readers
// agree with the expected contents. SparseZip lays out whole ZIP files, while WithHugeFirstMember
// stretches a small ARC or LZH archive. Either result goes into a LargeCase and then through
// WriteSparse. The one test lists each archive, compares the ZIP ones with Python's reading as
// well, looks for the description, and checks the first line that the list command prints.
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
// Serves both as the largest value a 32-bit field holds and as the marker that sends a reader to
// the Zip64 data for the real value.
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;
const std::string kDescription = "A description\r\n";

// Low half first, so 5 GiB (0x140000000) goes out as 0x40000000 followed by 1.
void PutLe64(std::string& out, std::uint64_t value) {
  PutLe32(out, static_cast<std::uint32_t>(value));
  PutLe32(out, static_cast<std::uint32_t>(value >> 32));
}

// Bytes at given offsets of a file; what lies between is a hole.
struct Piece {
  std::uint64_t at;
  std::string bytes;
};

// Seeking past the end and writing there leaves the gap unwritten. A seek alone does not lengthen
// the file, so the last piece must hold bytes to fix its length. It returns void because
// ASSERT_TRUE needs that.
void WriteSparse(const std::string& name, const std::vector<Piece>& pieces) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (const Piece& piece : pieces) {
    out.seekp(static_cast<std::streamoff>(piece.at));
    out.write(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
  }
  // Stream errors stick, so this one check also notices a seek or write that failed for an earlier
  // piece.
  ASSERT_TRUE(out.good()) << name;
}

struct SparseMember {
  std::string name;
  std::uint64_t size;  // stored: packed size = size; data is a hole but for FILE_ID.DIZ
  // Must be set for sizes above 32 bits: without it 5 GiB would be cut to 1 GiB by the cast in
  // SparseZip.
  bool zip64 = false;  // sizes in the Zip64 extra block
};

// A stored ZIP whose members' data are holes (FILE_ID.DIZ gets its text), with
// its central directory and end records, the Zip64 ones when an offset needs
// them. Layout from the format's definition; Python's zipfile lists it.
std::vector<Piece> SparseZip(const std::vector<SparseMember>& members) {
  std::vector<Piece> pieces;
  std::string directory;
  std::uint64_t at = 0;
  const std::uint16_t date = DosDate(2024, 5, 17);
  for (const SparseMember& m : members) {
    // Depends on where the member starts, not on its own size. In ZIP64.ZIP the 15-byte
    // description starts at 5 GiB + 58, so it needs a Zip64 offset though its sizes fit.
    const bool bigOffset = at > kAllOnes;
    std::string local = "PK\x03\x04";
    PutLe16(local, m.zip64 ? 45 : 10);
    PutLe16(local, 0);  // flags
    PutLe16(local, 0);  // stored
    PutLe16(local, 0);
    PutLe16(local, date);
    PutLe32(local, 0);  // CRC, not read by a listing
    PutLe32(local, m.zip64 ? kAllOnes : static_cast<std::uint32_t>(m.size));
    PutLe32(local, m.zip64 ? kAllOnes : static_cast<std::uint32_t>(m.size));
    PutLe16(local, static_cast<std::uint32_t>(m.name.size()));
    // 20 is the whole extra block: a 2-byte tag, a 2-byte length and two 8-byte sizes.
    PutLe16(local, m.zip64 ? 20 : 0);
    local += m.name;
    if (m.zip64) {
      PutLe16(local, 1);
      PutLe16(local, 16);
      PutLe64(local, m.size);
      PutLe64(local, m.size);
    }
    pieces.push_back({at, local});
    // The text starts right after the local header. The member's size must equal
    // kDescription.size(), because the next offset is reckoned from the size and not from the
    // text.
    if (m.name == "FILE_ID.DIZ") pieces.push_back({at + local.size(), kDescription});

    std::string extra;
    // Holds only the values whose 32-bit fields are all ones, with the sizes ahead of the offset.
    // The payload is therefore 16, 8 or 24 bytes; a reader tells which values are there from the
    // fields marked in the entry.
    if (m.zip64 || bigOffset) {
      PutLe16(extra, 1);
      PutLe16(extra, (m.zip64 ? 16 : 0) + (bigOffset ? 8 : 0));
      if (m.zip64) {
        PutLe64(extra, m.size);
        PutLe64(extra, m.size);
      }
      if (bigOffset) PutLe64(extra, at);
    }
    directory += "PK\x01\x02";
    PutLe16(directory, 45);
    PutLe16(directory, m.zip64 ? 45 : 10);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, date);
    PutLe32(directory, 0);
    PutLe32(directory, m.zip64 ? kAllOnes : static_cast<std::uint32_t>(m.size));
    PutLe32(directory, m.zip64 ? kAllOnes : static_cast<std::uint32_t>(m.size));
    PutLe16(directory, static_cast<std::uint32_t>(m.name.size()));
    PutLe16(directory, static_cast<std::uint32_t>(extra.size()));
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe32(directory, 0);
    PutLe32(directory, bigOffset ? kAllOnes : static_cast<std::uint32_t>(at));
    directory += m.name + extra;
    // Skips the data without storing it; this is where the hole comes from.
    at += local.size() + m.size;
  }
  const std::uint64_t directoryAt = at;
  pieces.push_back({directoryAt, directory});
  at += directory.size();
  std::string end;
  const bool zip64End = directoryAt > kAllOnes;
  if (zip64End) {
    end += "PK\x06\x06";
    // Counts what follows this field: two 2-byte versions, two 4-byte disk numbers and four 8-byte
    // values make 44.
    PutLe64(end, 44);
    PutLe16(end, 45);
    PutLe16(end, 45);
    PutLe32(end, 0);
    PutLe32(end, 0);
    PutLe64(end, members.size());
    PutLe64(end, members.size());
    PutLe64(end, directory.size());
    PutLe64(end, directoryAt);
    end += "PK\x06\x07";
    PutLe32(end, 0);
    // Still the offset where the end records begin, since `at` has not moved since the directory
    // was added. The locator must point at the Zip64 end record, which comes first in `end`.
    PutLe64(end, at);
    PutLe32(end, 1);
  }
  end += "PK\x05\x06";
  PutLe16(end, 0);
  PutLe16(end, 0);
  PutLe16(end, static_cast<std::uint32_t>(members.size()));
  PutLe16(end, static_cast<std::uint32_t>(members.size()));
  PutLe32(end, static_cast<std::uint32_t>(directory.size()));
  // Only the directory's offset can outgrow its field here, so the counts and directory size above
  // keep their real values.
  PutLe32(end, zip64End ? kAllOnes : static_cast<std::uint32_t>(directoryAt));
  PutLe16(end, 0);
  pieces.push_back({at, end});
  return pieces;
}

// An archive of a byte builder whose first member, made empty, is given
// `size` bytes of hole: its header's packed size and size fields are set.
std::vector<Piece> WithHugeFirstMember(const std::string& bytes, std::size_t headerLength,
                                       std::size_t packedAt, std::size_t sizeAt, std::uint64_t size,
                                       bool lzh = false) {
  std::string header = bytes.substr(0, headerLength);
  std::string value;
  // The field has 32 bits, so `size` must stay below 4 GiB; 3 GiB fits only when read as unsigned.
  PutLe32(value, static_cast<std::uint32_t>(size));
  header.replace(packedAt, 4, value);
  header.replace(sizeAt, 4, value);
  // Has to come after both replacements, as the checksum covers the size fields.
  if (lzh) test::SetLzhChecksum(header);
  // The first member had no data, so the rest of the archive begins at headerLength and moves up
  // by `size` as it is.
  return {{0, header}, {headerLength + size, bytes.substr(headerLength)}};
}

// HUGE.BIN has to be empty and come first, because WithHugeFirstMember inserts the hole directly
// behind the first header.
std::vector<PlainMember> HugeAndDescription() {
  return {{"HUGE.BIN", "", DosDate(2024, 5, 17)}, {"FILE_ID.DIZ", kDescription, DosDate(2024, 5, 17)}};
}

struct LargeCase {
  const char* what;
  const char* archive;
  std::vector<Piece> pieces;
  std::vector<MemberInfo> members;  // in header order
  std::string firstLine;            // as --list prints it
};

// Names and sizes as Python's zipfile reads them from the central directory.
std::vector<MemberInfo> PythonMembers(const std::string& archive) {
  // Prints one name and size per line, parted by a space, so the scan below works only for names
  // without blanks.
  TempDir::WriteFile("members.py",
                     "import sys, zipfile\n"
                     "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                     "    print(i.filename, i.file_size)\n");
  std::vector<MemberInfo> members;
  // The archive name goes into the shell command unquoted, so it must be a plain word. If the
  // script fails, its messages are dropped and the list stays short or empty, which the caller's
  // comparison reports.
  std::FILE* pipe = popen(("python3 members.py " + archive + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return members;
  char name[256];
  unsigned long long size = 0;
  while (std::fscanf(pipe, "%255s %llu", name, &size) == 2) members.push_back({name, size});
  pclose(pipe);
  return members;
}

// The shell's `command -v` exits with 0 when it finds the tool; its output is discarded.
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class LargeArchiveTest : public ArchiveWorkspace {};

TEST_F(LargeArchiveTest, MembersFarInAndOfMoreThan2GiBList) {
  // Sizes too wide for the list column are expected as a percent sign and their last six digits:
  // 1073741824 gives %741824, 3221225472 gives %225472 and 5368709120 gives %709120.
  const LargeCase cases[] = {
      {"FILE_ID.DIZ more than 2 GiB in", "FAR.ZIP",
       SparseZip({{"BIG1.BIN", kGiB}, {"BIG2.BIN", kGiB}, {"FILE_ID.DIZ", kDescription.size()}}),
       {{"BIG1.BIN", kGiB}, {"BIG2.BIN", kGiB}, {"FILE_ID.DIZ", kDescription.size()}},
       "BIG1.BIN      %741824 05/17/24"},
      {"a 3 GiB member needs no Zip64", "HUGE.ZIP",
       SparseZip({{"HUGE.BIN", 3 * kGiB}, {"FILE_ID.DIZ", kDescription.size()}}),
       {{"HUGE.BIN", 3 * kGiB}, {"FILE_ID.DIZ", kDescription.size()}},
       "HUGE.BIN      %225472 05/17/24"},
      {"a Zip64 member of 5 GiB", "ZIP64.ZIP",
       SparseZip({{"HUGE.BIN", 5 * kGiB, true}, {"FILE_ID.DIZ", kDescription.size()}}),
       {{"HUGE.BIN", 5 * kGiB}, {"FILE_ID.DIZ", kDescription.size()}},
       "HUGE.BIN      %709120 05/17/24"},
      {"ARC member of 3 GiB", "HUGE.ARC",
       WithHugeFirstMember(ArcArchive(HugeAndDescription()), 29, 15, 25, 3 * kGiB),
       {{"HUGE.BIN", 3 * kGiB}, {"FILE_ID.DIZ", kDescription.size()}},
       "HUGE.BIN      %225472 05/17/24"},
      {"LZH member of 3 GiB", "HUGE.LZH",
       WithHugeFirstMember(LzhArchive(HugeAndDescription(), 0),
                           static_cast<unsigned char>(LzhArchive(HugeAndDescription(), 0)[0]) + 2u, 7,
                           11, 3 * kGiB, true),
       {{"HUGE.BIN", 3 * kGiB}, {"FILE_ID.DIZ", kDescription.size()}},
       "HUGE.BIN      %225472 05/17/24"},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSparse(c.archive, c.pieces);
    const ArchiveListing listing = ListArchiveEntries(c.archive);
    EXPECT_EQ(listing.result.end, ListingEnd::Complete);
    std::vector<MemberInfo> members;
    for (const ArchiveEntry& entry : listing.entries) members.push_back({entry.StoredName, entry.FileSize});
    EXPECT_EQ(members, c.members);
    // Python's zipfile reads only the ZIP cases, and where python3 is not installed this
    // comparison is skipped rather than failed.
    if (std::string(c.archive).ends_with(".ZIP") && HaveTool("python3")) {
      EXPECT_EQ(PythonMembers(c.archive), c.members) << "the second reader";
    }

    // Starts again from the file name, so the search has to get past the huge member by itself.
    const ContentsResult found = FindDescriptionIn(c.archive);
    EXPECT_FALSE(found.failed);
    EXPECT_TRUE(found.hasDescription);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunListCommand(c.archive, out, err, NameCharset::Utf8), 0);
    // Needed between writing and reading the same stream, and it puts fgets at the first line.
    std::rewind(out);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_EQ(std::string(line), c.firstLine + "\n");
    std::fclose(out);
    std::fclose(err);
    // Each archive goes before the next is written, so no two of them are on disk together.
    std::remove(c.archive);
  }
}

}  // namespace
}  // namespace blurby::test
