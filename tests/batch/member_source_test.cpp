// Members read for the script modes: each way of reading gives the same
// bytes, never more than the limit + 1, and a typed failure.
#include "batch/member_source.h"

#include <gtest/gtest.h>

#include "archives/archive_bytes.h"
#include "batch/archive_listing.h"
#include "batch/script_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

MemberRead ReadNamed(const std::string& archive, const std::string& name, std::size_t limit = kMemberLimit) {
  const BatchFormat format = DetectFormat(archive);
  const MemberListing listing = ListArchive(archive, format);
  for (const ListedMember& member : listing.members)
    if (member.storedName == name) return ReadMember(archive, format, member, limit);
  ADD_FAILURE() << name << " is not listed in " << archive;
  return {};
}

class MemberSourceTest : public test::TempDirTest {};

// At the limit a member is whole; one byte more and it is too large, with
// exactly limit + 1 bytes read, whichever way it is read.
TEST_F(MemberSourceTest, TheLimitHoldsForEveryReader) {
  const std::string exact(1000, 'a'), over(1001, 'b');
  TempDir::WriteFile("EXACT", exact);
  TempDir::WriteFile("OVER", over);
  std::vector<std::string> archives;
  if (test::HaveTool("zip") && test::Shell("zip -q t.zip EXACT OVER") == 0) archives.push_back("t.zip");
  if (test::HaveTool("arj") && test::Shell("arj a -y t.arj EXACT OVER") == 0) archives.push_back("t.arj");
  if (test::HaveTool("nomarch")) {
    TempDir::WriteFile("t.arc", test::ArcArchive({{"EXACT", exact, 0, 0}, {"OVER", over, 0, 0}}));
    archives.push_back("t.arc");
  }
  for (int level : {0, 1, 2}) {
    const std::string name = "t" + std::to_string(level) + ".lzh";
    TempDir::WriteFile(name, test::LzhArchive({{"EXACT", exact, 0, 0}, {"OVER", over, 0, 0}}, level));
    archives.push_back(name);
  }
  for (const std::string& archive : archives) {
    const MemberRead whole = ReadNamed(archive, "EXACT", 1000);
    EXPECT_EQ(whole.failure, MemberFailure::None) << archive << ": " << whole.detail;
    EXPECT_EQ(whole.bytes, exact) << archive;
    const MemberRead large = ReadNamed(archive, "OVER", 1000);
    EXPECT_EQ(large.failure, MemberFailure::TooLarge) << archive;
    EXPECT_LE(large.bytes.size(), 1001u) << archive;
  }
}

// A method libarchive does not unpack goes to lhasa: "-lz4-" is LArc's
// stored method, in a level 0 header of a DOS name.
TEST_F(MemberSourceTest, OtherLzhMethodsAreReadByLhasa) {
  if (!test::HaveTool("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  std::string bytes = test::LzhArchive({{"FILE_ID.DIZ", "hello lz4\r\n", test::DosDate(1993, 7, 4), 0}}, 0);
  ASSERT_EQ(bytes.substr(2, 5), "-lh0-");
  bytes.replace(2, 5, "-lz4-");
  const auto headerSize = static_cast<unsigned char>(bytes[0]);
  unsigned sum = 0;
  for (std::size_t i = 2; i < 2u + headerSize; ++i) sum += static_cast<unsigned char>(bytes[i]);
  bytes[1] = static_cast<char>(sum & 0xFF);
  TempDir::WriteFile("t.lzh", bytes);
  const MemberRead read = ReadNamed("t.lzh", "FILE_ID.DIZ");
  EXPECT_EQ(read.failure, MemberFailure::None) << read.detail;
  EXPECT_EQ(read.bytes, "hello lz4\r\n");
}

TEST_F(MemberSourceTest, FailuresAreTyped) {
  if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
  TempDir::WriteFile("FILE_ID.DIZ", "text\r\n");
  ASSERT_EQ(test::Shell("zip -q -P pw locked.zip FILE_ID.DIZ"), 0);
  ASSERT_EQ(test::Shell("zip -q plain.zip FILE_ID.DIZ"), 0);
  EXPECT_EQ(ReadNamed("locked.zip", "FILE_ID.DIZ").failure, MemberFailure::Encrypted);
  // A flipped byte in the packed data: the CRC no longer agrees.
  std::string bytes = TempDir::ReadFile("plain.zip");
  const std::size_t data = 30 + std::string("FILE_ID.DIZ").size();
  bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
  TempDir::WriteFile("bad.zip", bytes);
  EXPECT_EQ(ReadNamed("bad.zip", "FILE_ID.DIZ").failure, MemberFailure::Damaged);
  // arj is missing from PATH: the reader program cannot be run.
  if (test::HaveTool("arj") && test::Shell("arj a -y t.arj FILE_ID.DIZ") == 0) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", (dir().path() + "/nobin").c_str(), 1);
    const MemberRead read = ReadNamed("t.arj", "FILE_ID.DIZ");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(read.failure, MemberFailure::NoReader);
  }
}

}  // namespace
}  // namespace blurby
